#include "indicators/rotinas_firebird_dao.h"

#include <mutex>

#include "data/factory_dao.h"
#include "platform/text.h"

namespace qv {

namespace {

// The active panel of the code: its key and SQL text.
std::unique_ptr<TSQLQuery> ConsultaPainel(const TQor_FirebirdDAO& dao,
                                          const TQor_PainelIndicadorDto& dto) {
    auto q = dao.PrepararQuery();
    q->SQL().Add(
        "SELECT QOR_PAINELINDICADOR.PKPAINELINDICADOR, QOR_PAINELINDICADOR.SQL_PAINEL "
        "FROM QOR_PAINELINDICADOR");
    q->SQL().Add("WHERE QOR_PAINELINDICADOR.CDPAINELINDICADOR = :CDPAINELINDICADOR");
    q->SQL().Add("AND QOR_PAINELINDICADOR.STATUS = 'A'");
    q->ParamByName("CDPAINELINDICADOR").AsString(dto.CdPainelIndicador());
    return q;
}

}  // namespace

bool TQor_RotinasFirebirdDAO::BuscarImagemGrVendas(TQor_RotinasDTO* dto) {
    return Guard("BuscarImagemGrVendas", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(
            "SELECT QOR_USUARIOIMAGEM.IMAGEM, QOR_USUARIOIMAGEM.EXTENSAO FROM QOR_USUARIOIMAGEM");
        q->SQL().Add("WHERE QOR_USUARIOIMAGEM.FKUSUARIO = :FKUSUARIO");
        q->SQL().Add("AND QOR_USUARIOIMAGEM.STATUS = 'A'");
        q->ParamByName("FKUSUARIO").AsInteger(dto->PkUsuarioLogado());
        q->Open();
        if (q->Eof() || q->FieldByName("IMAGEM").IsNull()) return false;
        dto->Logo() = q->FieldByName("IMAGEM").AsBytes();
        dto->SetExtensao_Logo(Trim(q->FieldByName("EXTENSAO").AsString()));
        return true;
    });
}

std::unique_ptr<TSQLQuery> TQor_RotinasFirebirdDAO::BuscarSqlPainelIndicador(
    TQor_PainelIndicadorDto* dto) {
    return Guard("BuscarSqlPainelIndicador", [&] {
        auto painel = ConsultaPainel(*this, *dto);
        painel->Open();
        if (painel->Eof()) {
            // no such panel: its own (empty) row is all the data there is
            painel->Close();
            return painel;
        }
        const std::string sql = painel->FieldByName("SQL_PAINEL").AsString();
        if (Trim(sql).empty())
            throw Exception("O painel de indicadores \"" + dto->CdPainelIndicador() +
                            "\" não tem SQL");
        auto q = PrepararQuery();
        q->SQL().SetText(sql);
        return q;
    });
}

bool TQor_RotinasFirebirdDAO::BuscarPkPainelIndicador(TQor_PainelIndicadorDto* dto) {
    return Guard("BuscarPkPainelIndicador", [&] {
        auto q = ConsultaPainel(*this, *dto);
        q->Open();
        if (q->Eof()) return false;
        dto->SetPkPainelIndicador(q->FieldByName("PKPAINELINDICADOR").AsInteger());
        return true;
    });
}

void RegistrarRotinasFirebirdDAO() {
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQor_RotinasFirebirdDAO;
        TQor_DAORegistry::Registrar(TQor_DAOClass::Of<C>(
            "TQor_RotinasFirebirdDAO", {{"BuscarImagemGrVendas", &C::BuscarImagemGrVendas},
                                        {"BuscarSqlPainelIndicador", &C::BuscarSqlPainelIndicador},
                                        {"BuscarPkPainelIndicador", &C::BuscarPkPainelIndicador}}));
    });
}

}  // namespace qv
