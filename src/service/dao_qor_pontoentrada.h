#pragma once
// Module DAOs of the autonomous programs and their schedule rows: they name the operation and
// the given factory runs the Firebird DAO's SQL. Both return an unopened query that the
// caller owns (nullptr for a null record).
#include <memory>

#include "data/factory_dao.h"
#include "service/dto_qor_pontoentrada.h"

namespace qv {

class TQor_PontoEntradaDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_PontoEntradaDAO)
    explicit TQor_PontoEntradaDAO(TQor_FactoryDAO* factoryDAO);
    std::unique_ptr<TSQLQuery> BuscarLista(TQor_PontoEntradaDTO* dto);

private:
    TQor_FactoryDAO* FFactoryDAO;  // not owned
};

}  // namespace qv
