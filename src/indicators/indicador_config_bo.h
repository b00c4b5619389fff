#pragma once
// Business object of indicator configuration entries; forwards to its DAO.
//   Gravar   stores a new entry (PkIndicador_Config 0) and sets its key
//   Excluir  deletes every entry of the indicator FkIndicador
#include <memory>

#include "indicators/indicador_config_dao.h"

namespace qv {

class TQOR_Indicador_ConfigBO : public TQor_GenericBO {
public:
    QV_CLASS_NAME(TQOR_Indicador_ConfigBO)
    TQOR_Indicador_ConfigBO()
        : FQorIndicadorConfigDAO(std::make_unique<TQOR_Indicador_ConfigDAO>()) {}

    bool BuscarDtoPk(TQOR_Indicador_ConfigDTO* d) { return FQorIndicadorConfigDAO->BuscarDtoPk(d); }
    std::unique_ptr<TSQLQuery> BuscarLista(TQOR_Indicador_ConfigDTO* d) {
        return FQorIndicadorConfigDAO->BuscarLista(d);
    }
    bool Gravar(TQOR_Indicador_ConfigDTO* d) { return FQorIndicadorConfigDAO->Gravar(d); }
    bool Excluir(TQOR_Indicador_ConfigDTO* d) { return FQorIndicadorConfigDAO->Excluir(d); }

private:
    std::unique_ptr<TQOR_Indicador_ConfigDAO> FQorIndicadorConfigDAO;
};

}  // namespace qv
