#pragma once
// Module DAO of indicator configuration entries: each operation goes to the calling thread's
// DAO factory, which runs the Firebird DAO's SQL on that thread's connection.
#include <memory>

#include "data/generic_layers.h"
#include "indicators/indicador_config_dto.h"

namespace qv {

class TQOR_Indicador_ConfigDAO : public TQor_GenericDAO {
public:
    QV_CLASS_NAME(TQOR_Indicador_ConfigDAO)
    TQOR_Indicador_ConfigDAO();

    bool BuscarDtoPk(TQOR_Indicador_ConfigDTO* QorIndicadorConfigDTO);
    std::unique_ptr<TSQLQuery> BuscarLista(TQOR_Indicador_ConfigDTO* QorIndicadorConfigDTO);
    bool Gravar(TQOR_Indicador_ConfigDTO* QorIndicadorConfigDTO);
    bool Excluir(TQOR_Indicador_ConfigDTO* QorIndicadorConfigDTO);
};

}  // namespace qv
