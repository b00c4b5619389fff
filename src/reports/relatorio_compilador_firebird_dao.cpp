#include "reports/relatorio_compilador_firebird_dao.h"

#include <mutex>

#include "data/factory_dao.h"

namespace qv {

bool TQor_RelatorioCompiladorFirebirdDAO::AtualizarRelatorio(TQor_RelatorioCompiladorDTO* dto) {
    return Guard("AtualizarRelatorio", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("UPDATE QOR_RELATORIO SET");
        q->SQL().Add("REPORT = :REPORT");
        q->SQL().Add("WHERE PKRELATORIO = :PKRELATORIO");
        q->ParamByName("PKRELATORIO").AsInteger(dto->PkRelatorio());
        q->ParamByName("REPORT").AsBlob(dto->Report());
        q->ExecSQL();
        return true;
    });
}

bool TQor_RelatorioCompiladorFirebirdDAO::BuscarPkCodigo(TQor_RelatorioCompiladorDTO* dto) {
    return Guard("BuscarPkCodigo", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("SELECT QOR_RELATORIO.PKRELATORIO");
        q->SQL().Add("FROM QOR_RELATORIO");
        q->SQL().Add("WHERE QOR_RELATORIO.CDRELATORIO = :CDRELATORIO");
        q->ParamByName("CDRELATORIO").AsString(dto->CdRelatorio());
        q->Open();
        if (q->Eof()) return false;
        dto->SetPkRelatorio(q->FieldByName("PKRELATORIO").AsInteger());
        return true;
    });
}

bool TQor_RelatorioCompiladorFirebirdDAO::BuscarDtoPk(TQor_RelatorioCompiladorDTO* dto) {
    return Guard("BuscarDtoPk", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("SELECT QOR_RELATORIO.PKRELATORIO, QOR_RELATORIO.CDRELATORIO,");
        q->SQL().Add("QOR_RELATORIO.DSRELATORIO, QOR_RELATORIO.REPORT, QOR_RELATORIO.STATUS,");
        q->SQL().Add("QOR_RELATORIO.SEQ_COUNT, QOR_RELATORIO.CDEMPRESA,");
        q->SQL().Add("QOR_RELATORIO.CDEMPRESA_FISICA");
        q->SQL().Add("FROM QOR_RELATORIO");
        q->SQL().Add("WHERE QOR_RELATORIO.PKRELATORIO = :PKRELATORIO");
        q->ParamByName("PKRELATORIO").AsInteger(dto->PkRelatorio());
        q->Open();
        if (q->Eof()) return false;
        dto->SetPkRelatorio(q->FieldByName("PKRELATORIO").AsInteger());
        dto->SetCdRelatorio(q->FieldByName("CDRELATORIO").AsString());
        dto->SetDsRelatorio(q->FieldByName("DSRELATORIO").AsString());
        dto->SetStatus(q->FieldByName("STATUS").AsString());
        dto->SetSeq_Count(q->FieldByName("SEQ_COUNT").AsInteger());
        dto->SetCdEmpresa(q->FieldByName("CDEMPRESA").AsInteger());
        dto->SetCdEmpresa_Fisica(q->FieldByName("CDEMPRESA_FISICA").AsInteger());
        // A new stream with the whole blob (an empty one for a null or empty blob).
        dto->Report().clear();
        TField& report = q->FieldByName("REPORT");
        if (!report.IsNull()) dto->Report() = report.AsBytes();
        return true;
    });
}

std::unique_ptr<TSQLQuery> TQor_RelatorioCompiladorFirebirdDAO::BuscarListaItens(
    TQor_RelatorioCompiladorDTO* dto) {
    return Guard("BuscarListaItens", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("SELECT QOR_RELATORIOREPORT.CODIGO_FONTE, QOR_RELATORIOREPORT.TIPO");
        q->SQL().Add("FROM QOR_RELATORIOREPORT");
        q->SQL().Add("WHERE QOR_RELATORIOREPORT.FKRELATORIO = :FKRELATORIO");
        q->ParamByName("FKRELATORIO").AsInteger(dto->PkRelatorio());
        return q;
    });
}

std::unique_ptr<TSQLQuery> TQor_RelatorioCompiladorFirebirdDAO::BuscarListaParametros(
    TQor_RelatorioCompiladorDTO* dto) {
    return Guard("BuscarListaParametros", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("SELECT QOR_RELATORIOPARAMETROS.CHAVE, QOR_RELATORIOPARAMETROS.TIPO");
        q->SQL().Add("FROM QOR_RELATORIOPARAMETROS");
        q->SQL().Add("WHERE QOR_RELATORIOPARAMETROS.FKRELATORIO = :FKRELATORIO");
        q->SQL().Add("AND QOR_RELATORIOPARAMETROS.STATUS = 'A'");
        q->ParamByName("FKRELATORIO").AsInteger(dto->PkRelatorio());
        return q;
    });
}

void RegistrarRelatorioCompiladorFirebirdDAO() {
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQor_RelatorioCompiladorFirebirdDAO;
        TQor_DAORegistry::Registrar(
            TQor_DAOClass::Of<C>("TQor_RelatorioCompiladorFirebirdDAO",
                                 {{"AtualizarRelatorio", &C::AtualizarRelatorio},
                                  {"BuscarPkCodigo", &C::BuscarPkCodigo},
                                  {"BuscarDtoPk", &C::BuscarDtoPk},
                                  {"BuscarListaItens", &C::BuscarListaItens},
                                  {"BuscarListaParametros", &C::BuscarListaParametros}}));
    });
}

}  // namespace qv
