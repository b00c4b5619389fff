#include "indicators/indicador_firebird_dao.h"

#include <mutex>

#include "data/compilador_bo.h"
#include "data/factory_dao.h"
#include "dataset/client_dataset.h"
#include "utils/cds_utils.h"

namespace qv {

namespace {

const char* const kColunas =
    "SELECT QOR_INDICADOR.PKINDICADOR, QOR_INDICADOR.INDICADOR_NOME, QOR_INDICADOR.TPORIGEM, "
    "QOR_INDICADOR.PKORIGEM, QOR_INDICADOR.DTSISTEMA, QOR_INDICADOR.INDICADOR_EMPRESA, "
    "QOR_INDICADOR.STATUS, QOR_INDICADOR.CDEMPRESA FROM QOR_INDICADOR";

}  // namespace

int ProximaChaveGenerator(const std::string& generator) {
    TQor_CompiladorDTO dto;
    dto.SetTexto1(generator);
    TQor_CompiladorBO().BuscarValorGenerator(&dto);
    return dto.Inteiro1();
}

bool TQOR_IndicadorFirebirdDAO::BuscarDtoPk(TQOR_IndicadorDTO* dto) {
    return Guard("BuscarDtoPk", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(kColunas);
        q->SQL().Add("WHERE QOR_INDICADOR.PKINDICADOR = :PKINDICADOR");
        q->ParamByName("PKINDICADOR").AsInteger(dto->PkIndicador());
        TClientDataSet linha;
        TQor_CDSUtils().UnirQueryCDS(&linha, q.release(), true, false);
        if (linha.IsEmpty()) return false;
        dto->Carregar(&linha);
        return true;
    });
}

std::unique_ptr<TSQLQuery> TQOR_IndicadorFirebirdDAO::BuscarLista(TQOR_IndicadorDTO* dto) {
    return Guard("BuscarLista", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(kColunas);
        q->SQL().Add("WHERE QOR_INDICADOR.TPORIGEM = :TPORIGEM");
        q->SQL().Add("AND QOR_INDICADOR.PKORIGEM = :PKORIGEM");
        q->SQL().Add("ORDER BY QOR_INDICADOR.PKINDICADOR");
        q->ParamByName("TPORIGEM").AsInteger(static_cast<int>(dto->TpOrigem()));
        q->ParamByName("PKORIGEM").AsInteger(dto->PkOrigem());
        return q;
    });
}

bool TQOR_IndicadorFirebirdDAO::Gravar(TQOR_IndicadorDTO* dto) {
    return Guard("Gravar", [&] {
        if (dto->PkIndicador() == 0)
            dto->SetPkIndicador(ProximaChaveGenerator("GEN_QOR_INDICADOR"));
        auto q = PrepararQuery();
        q->SQL().Add(
            "UPDATE OR INSERT INTO QOR_INDICADOR (PKINDICADOR, INDICADOR_NOME, TPORIGEM, "
            "PKORIGEM, DTSISTEMA, INDICADOR_EMPRESA, STATUS, CDEMPRESA)");
        // a record without a date is stamped by the database
        const bool semData = dto->DtSistema() == 0;
        q->SQL().Add(std::string("VALUES (:PKINDICADOR, :INDICADOR_NOME, :TPORIGEM, :PKORIGEM, ") +
                     (semData ? "CURRENT_TIMESTAMP" : ":DTSISTEMA") +
                     ", :INDICADOR_EMPRESA, :STATUS, :CDEMPRESA)");
        q->SQL().Add("MATCHING (PKINDICADOR)");
        q->ParamByName("PKINDICADOR").AsInteger(dto->PkIndicador());
        q->ParamByName("INDICADOR_NOME").AsString(dto->Indicador_Nome());
        q->ParamByName("TPORIGEM").AsInteger(static_cast<int>(dto->TpOrigem()));
        q->ParamByName("PKORIGEM").AsInteger(dto->PkOrigem());
        if (!semData) q->ParamByName("DTSISTEMA").AsDateTime(dto->DtSistema());
        q->ParamByName("INDICADOR_EMPRESA").AsInteger(dto->Indicador_Empresa());
        q->ParamByName("STATUS").AsString(dto->Status());
        q->ParamByName("CDEMPRESA").AsInteger(dto->CdEmpresa());
        q->ExecSQL();
        return true;
    });
}

bool TQOR_IndicadorFirebirdDAO::Excluir(TQOR_IndicadorDTO* dto) {
    return Guard("Excluir", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("DELETE FROM QOR_INDICADOR WHERE QOR_INDICADOR.PKINDICADOR = :PKINDICADOR");
        q->ParamByName("PKINDICADOR").AsInteger(dto->PkIndicador());
        q->ExecSQL();
        return true;
    });
}

bool TQOR_IndicadorFirebirdDAO::BuscarPkOrigem(TQOR_IndicadorDTO* dto) {
    return Guard("BuscarPkOrigem", [&] {
        auto q = PrepararQuery();
        q->SQL().Add("SELECT QOR_INDICADOR.PKINDICADOR FROM QOR_INDICADOR");
        q->SQL().Add("WHERE QOR_INDICADOR.TPORIGEM = :TPORIGEM");
        q->SQL().Add("AND QOR_INDICADOR.PKORIGEM = :PKORIGEM");
        q->SQL().Add("AND QOR_INDICADOR.INDICADOR_EMPRESA = :INDICADOR_EMPRESA");
        q->SQL().Add("AND QOR_INDICADOR.CDEMPRESA = :CDEMPRESA");
        q->SQL().Add("ORDER BY QOR_INDICADOR.PKINDICADOR DESC ROWS 1");
        q->ParamByName("TPORIGEM").AsInteger(static_cast<int>(dto->TpOrigem()));
        q->ParamByName("PKORIGEM").AsInteger(dto->PkOrigem());
        q->ParamByName("INDICADOR_EMPRESA").AsInteger(dto->Indicador_Empresa());
        q->ParamByName("CDEMPRESA").AsInteger(dto->CdEmpresa());
        q->Open();
        if (q->Eof()) return false;
        dto->SetPkIndicador(q->FieldByName("PKINDICADOR").AsInteger());
        return true;
    });
}

void RegistrarIndicadorFirebirdDAO() {
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQOR_IndicadorFirebirdDAO;
        TQor_DAORegistry::Registrar(TQor_DAOClass::Of<C>("TQOR_IndicadorFirebirdDAO",
                                                         {{"BuscarDtoPk", &C::BuscarDtoPk},
                                                          {"BuscarLista", &C::BuscarLista},
                                                          {"Gravar", &C::Gravar},
                                                          {"Excluir", &C::Excluir},
                                                          {"BuscarPkOrigem", &C::BuscarPkOrigem}}));
    });
}

}  // namespace qv
