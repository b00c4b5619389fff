#pragma once
// The SQL that reads the active autonomous programs. Reached through the DAO factory only.
#include <memory>

#include "data/firebird_dao.h"

namespace qv {

class TQor_PontoEntradaFirebirdDAO : public TQor_FirebirdDAO {
public:
    QV_CLASS_NAME(TQor_PontoEntradaFirebirdDAO)
    // Unopened query: PKPONTOENTRADA, PONTOENTRADA ("code - description"), CODIGO_FONTE of
    // every program with STATUS 'A' and TPPONTOENTRADA 1. The record is not consulted.
    std::unique_ptr<TSQLQuery> BuscarLista(TQor_GenericDTO* dto);
};

// Makes the class known to the DAO factory; safe to call any number of times.
void RegistrarPontoEntradaFirebirdDAO();

}  // namespace qv
