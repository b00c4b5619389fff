#include "indicators/indicador_dao.h"

#include "data/factory_dao.h"
#include "indicators/indicador_firebird_dao.h"

namespace qv {

namespace {
TQor_FactoryDAO* Fabrica() { return TQor_FactoryDAO::GetInstancia(); }
}  // namespace

TQOR_IndicadorDAO::TQOR_IndicadorDAO() { RegistrarIndicadorFirebirdDAO(); }

bool TQOR_IndicadorDAO::BuscarDtoPk(TQOR_IndicadorDTO* dto) {
    return Fabrica()->BuscarRegistro(dto, "BuscarDtoPk");
}
std::unique_ptr<TSQLQuery> TQOR_IndicadorDAO::BuscarLista(TQOR_IndicadorDTO* dto) {
    return Fabrica()->BuscaQuery(dto, "BuscarLista");
}
bool TQOR_IndicadorDAO::Gravar(TQOR_IndicadorDTO* dto) {
    return Fabrica()->ExecuteMetodo("Gravar", dto);
}
bool TQOR_IndicadorDAO::Excluir(TQOR_IndicadorDTO* dto) {
    return Fabrica()->ExecuteMetodo("Excluir", dto);
}
bool TQOR_IndicadorDAO::BuscarPkOrigem(TQOR_IndicadorDTO* dto) {
    return Fabrica()->BuscarRegistro(dto, "BuscarPkOrigem");
}

}  // namespace qv
