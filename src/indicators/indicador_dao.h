#pragma once
// Module DAO of indicators: each operation goes to the calling thread's DAO factory, which
// runs the Firebird DAO's SQL on that thread's connection.
#include <memory>

#include "data/generic_layers.h"
#include "indicators/indicador_dto.h"

namespace qv {

class TQOR_IndicadorDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQOR_IndicadorDAO)
    TQOR_IndicadorDAO();

    bool BuscarDtoPk(TQOR_IndicadorDTO* QorIndicadorDTO);
    std::unique_ptr<TSQLQuery> BuscarLista(TQOR_IndicadorDTO* QorIndicadorDTO);
    bool Gravar(TQOR_IndicadorDTO* QorIndicadorDTO);
    bool Excluir(TQOR_IndicadorDTO* QorIndicadorDTO);
    bool BuscarPkOrigem(TQOR_IndicadorDTO* QorIndicadorDTO);
};

}  // namespace qv
