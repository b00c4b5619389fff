#pragma once
// Module DAO of the schedule rows (see dao_qor_pontoentrada.h).
#include <memory>

#include "data/factory_dao.h"
#include "service/dto_qor_pontoentrada_agenda.h"

namespace qv {

class TQor_PontoEntrada_AgendaDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQor_PontoEntrada_AgendaDAO)
    explicit TQor_PontoEntrada_AgendaDAO(TQor_FactoryDAO* factoryDAO);
    // Rows of the program dto->FkPontoEntrada().
    std::unique_ptr<TSQLQuery> BuscarLista(TQor_PontoEntrada_AgendaDTO* dto);

private:
    TQor_FactoryDAO* FFactoryDAO;  // not owned
};

}  // namespace qv
