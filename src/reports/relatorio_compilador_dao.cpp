#include "reports/relatorio_compilador_dao.h"

#include "data/factory_dao.h"
#include "reports/relatorio_compilador_firebird_dao.h"

namespace qv {

TQor_RelatorioCompiladorDAO::TQor_RelatorioCompiladorDAO() {
    RegistrarRelatorioCompiladorFirebirdDAO();
}

bool TQor_RelatorioCompiladorDAO::AtualizarRelatorio(TQor_RelatorioCompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->ExecuteMetodo("AtualizarRelatorio", dto);
}

bool TQor_RelatorioCompiladorDAO::BuscarPkCodigo(TQor_RelatorioCompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarPkCodigo");
}

bool TQor_RelatorioCompiladorDAO::BuscarDtoPk(TQor_RelatorioCompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscarRegistro(dto, "BuscarDtoPk");
}

std::unique_ptr<TSQLQuery> TQor_RelatorioCompiladorDAO::BuscarListaItens(
    TQor_RelatorioCompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscaQuery(dto, "BuscarListaItens");
}

std::unique_ptr<TSQLQuery> TQor_RelatorioCompiladorDAO::BuscarListaParametros(
    TQor_RelatorioCompiladorDTO* dto) {
    return TQor_FactoryDAO::GetInstancia()->BuscaQuery(dto, "BuscarListaParametros");
}

}  // namespace qv
