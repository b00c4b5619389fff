#include "indicators/indicador_config_dao.h"

#include "data/factory_dao.h"
#include "indicators/indicador_config_firebird_dao.h"

namespace qv {

namespace {
TQor_FactoryDAO* Fabrica() { return TQor_FactoryDAO::GetInstancia(); }
}  // namespace

TQOR_Indicador_ConfigDAO::TQOR_Indicador_ConfigDAO() { RegistrarIndicadorConfigFirebirdDAO(); }

bool TQOR_Indicador_ConfigDAO::BuscarDtoPk(TQOR_Indicador_ConfigDTO* dto) {
    return Fabrica()->BuscarRegistro(dto, "BuscarDtoPk");
}
std::unique_ptr<TSQLQuery> TQOR_Indicador_ConfigDAO::BuscarLista(TQOR_Indicador_ConfigDTO* dto) {
    return Fabrica()->BuscaQuery(dto, "BuscarLista");
}
bool TQOR_Indicador_ConfigDAO::Gravar(TQOR_Indicador_ConfigDTO* dto) {
    return Fabrica()->ExecuteMetodo("Gravar", dto);
}
bool TQOR_Indicador_ConfigDAO::Excluir(TQOR_Indicador_ConfigDTO* dto) {
    return Fabrica()->ExecuteMetodo("Excluir", dto);
}

}  // namespace qv
