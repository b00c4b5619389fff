#include "indicators/indicador_config_firebird_dao.h"

#include <mutex>

#include "data/factory_dao.h"
#include "dataset/client_dataset.h"
#include "indicators/indicador_firebird_dao.h"
#include "utils/cds_utils.h"

namespace qv {

namespace {

const char* const kColunas =
    "SELECT QOR_INDICADOR_CONFIG.PKINDICADOR_CONFIG, QOR_INDICADOR_CONFIG.FKINDICADOR, "
    "QOR_INDICADOR_CONFIG.PROPRIEDADE, QOR_INDICADOR_CONFIG.VALOR, QOR_INDICADOR_CONFIG.STATUS, "
    "QOR_INDICADOR_CONFIG.CDEMPRESA FROM QOR_INDICADOR_CONFIG";

}  // namespace

bool TQOR_Indicador_ConfigFirebirdDAO::BuscarDtoPk(TQOR_Indicador_ConfigDTO* dto) {
    return Guard("BuscarDtoPk", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(kColunas);
        q->SQL().Add("WHERE QOR_INDICADOR_CONFIG.PKINDICADOR_CONFIG = :PKINDICADOR_CONFIG");
        q->ParamByName("PKINDICADOR_CONFIG").AsInteger(dto->PkIndicador_Config());
        TClientDataSet linha;
        TQor_CDSUtils().UnirQueryCDS(&linha, q.release(), true, false);
        if (linha.IsEmpty()) return false;
        dto->Carregar(&linha);
        return true;
    });
}

std::unique_ptr<TSQLQuery> TQOR_Indicador_ConfigFirebirdDAO::BuscarLista(
    TQOR_Indicador_ConfigDTO* dto) {
    return Guard("BuscarLista", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(kColunas);
        q->SQL().Add("WHERE QOR_INDICADOR_CONFIG.FKINDICADOR = :FKINDICADOR");
        q->SQL().Add("ORDER BY QOR_INDICADOR_CONFIG.PKINDICADOR_CONFIG");
        q->ParamByName("FKINDICADOR").AsInteger(dto->FkIndicador());
        return q;
    });
}

bool TQOR_Indicador_ConfigFirebirdDAO::Gravar(TQOR_Indicador_ConfigDTO* dto) {
    return Guard("Gravar", [&] {
        if (dto->PkIndicador_Config() == 0)
            dto->SetPkIndicador_Config(ProximaChaveGenerator("GEN_QOR_INDICADOR_CONFIG"));
        auto q = PrepararQuery();
        q->SQL().Add(
            "UPDATE OR INSERT INTO QOR_INDICADOR_CONFIG (PKINDICADOR_CONFIG, FKINDICADOR, "
            "PROPRIEDADE, VALOR, STATUS, CDEMPRESA)");
        q->SQL().Add(
            "VALUES (:PKINDICADOR_CONFIG, :FKINDICADOR, :PROPRIEDADE, :VALOR, :STATUS, "
            ":CDEMPRESA)");
        q->SQL().Add("MATCHING (PKINDICADOR_CONFIG)");
        q->ParamByName("PKINDICADOR_CONFIG").AsInteger(dto->PkIndicador_Config());
        q->ParamByName("FKINDICADOR").AsInteger(dto->FkIndicador());
        q->ParamByName("PROPRIEDADE").AsString(dto->Propriedade());
        q->ParamByName("VALOR").AsString(dto->Valor());
        q->ParamByName("STATUS").AsString(dto->Status());
        q->ParamByName("CDEMPRESA").AsInteger(dto->CdEmpresa());
        q->ExecSQL();
        return true;
    });
}

bool TQOR_Indicador_ConfigFirebirdDAO::Excluir(TQOR_Indicador_ConfigDTO* dto) {
    return Guard("Excluir", [&] {
        auto q = PrepararQuery();
        q->SQL().Add(
            "DELETE FROM QOR_INDICADOR_CONFIG WHERE QOR_INDICADOR_CONFIG.FKINDICADOR = "
            ":FKINDICADOR");
        q->ParamByName("FKINDICADOR").AsInteger(dto->FkIndicador());
        q->ExecSQL();
        return true;
    });
}

void RegistrarIndicadorConfigFirebirdDAO() {
    static std::once_flag once;
    std::call_once(once, [] {
        using C = TQOR_Indicador_ConfigFirebirdDAO;
        TQor_DAORegistry::Registrar(TQor_DAOClass::Of<C>("TQOR_Indicador_ConfigFirebirdDAO",
                                                         {{"BuscarDtoPk", &C::BuscarDtoPk},
                                                          {"BuscarLista", &C::BuscarLista},
                                                          {"Gravar", &C::Gravar},
                                                          {"Excluir", &C::Excluir}}));
    });
}

}  // namespace qv
