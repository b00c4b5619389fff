// Publishing indicators and their configuration entries on a real embedded database.
#include "indicators/indicador.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/factory_dao.h"
#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "indicators/indicador_bo.h"
#include "indicators/indicador_config_bo.h"
#include "support/firebird_db.h"

namespace qv {
namespace {

const char* kPaineis =
    "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR, SQL_PAINEL) "
    "VALUES (10, 'VENDAS', 'SELECT 1 AS X FROM RDB$DATABASE');"
    "INSERT INTO QOR_PAINELINDICADOR (PKPAINELINDICADOR, CDPAINELINDICADOR, SQL_PAINEL) "
    "VALUES (20, 'ESTOQUE', 'SELECT 2 AS X FROM RDB$DATABASE');";

// The thread's factory on a fresh ERP database with two panels, as a program's run has it.
class IndicadorTest : public ::testing::Test {
protected:
    void Abrir(const std::string& preparo = "") {
        db.Isql(kPaineis + preparo);
        conn.Params = db.ConnectionParams();
        conn.Open();
        TQor_FactoryDAO::GetInstancia()->SetConnection(&conn);
    }
    void TearDown() override { TQor_FactoryDAO::DestruirInstancia(); }

    // The rows of a query: fields joined by '|', rows by ';'.
    std::string Linhas(const std::string& sql) {
        TSQLQuery q(&conn);
        q.SQL().Add(sql);
        std::string r;
        for (q.Open(); !q.Eof(); q.Next()) {
            if (!r.empty()) r += ';';
            for (int i = 0; i < q.FieldCount(); ++i) r += (i ? "|" : "") + q.Fields(i).AsString();
        }
        return r;
    }
    std::string Indicadores() {
        return Linhas(
            "SELECT PKINDICADOR, INDICADOR_NOME, TPORIGEM, PKORIGEM, INDICADOR_EMPRESA, STATUS, "
            "CDEMPRESA FROM QOR_INDICADOR ORDER BY PKINDICADOR");
    }
    std::string Entradas() {
        return Linhas(
            "SELECT FKINDICADOR, PROPRIEDADE, VALOR, STATUS, CDEMPRESA FROM QOR_INDICADOR_CONFIG "
            "ORDER BY PKINDICADOR_CONFIG");
    }

    test::FirebirdDb db;
    TSQLConnection conn;
};

std::string Pk(const std::unique_ptr<TQor_Indicador>& i) {
    return std::to_string(i->PkQorIndicador());
}

TEST_F(IndicadorTest, RepublishingReplacesOnlyTheIndicatorOfThatPanelAndThoseCompanies) {
    Abrir();
    auto primeiro = TQor_Indicador::GravarQorIndicador("Vendas do dia", "VENDAS", 3, 1);
    ASSERT_GT(primeiro->PkQorIndicador(), 0);
    EXPECT_EQ(primeiro->CdEmpresaLogada(), 1);
    // chained, and the same property twice gives two entries
    primeiro->GravarQorIndicadorConfig("Cor", "verde")->GravarQorIndicadorConfig("Cor", "azul");
    EXPECT_EQ(Entradas(), Pk(primeiro) + "|Cor|verde|A|1;" + Pk(primeiro) + "|Cor|azul|A|1");

    auto outraEmpresa = TQor_Indicador::GravarQorIndicador("Vendas do dia", "VENDAS", 4, 1);
    auto outroPublicador = TQor_Indicador::GravarQorIndicador("Vendas do dia", "VENDAS", 3, 2);
    auto outroPainel = TQor_Indicador::GravarQorIndicador("Estoque", "ESTOQUE", 3, 1);
    auto semPainel = TQor_Indicador::GravarQorIndicador("Avulso", "NAOEXISTE", 3, 1);
    outraEmpresa->GravarQorIndicadorConfig("Cor", "cinza");

    auto segundo = TQor_Indicador::GravarQorIndicador("Vendas de hoje", "VENDAS", 3, 1);
    EXPECT_GT(segundo->PkQorIndicador(), semPainel->PkQorIndicador());  // a new key
    segundo->GravarQorIndicadorConfig("Meta", "1.000,00 çã");

    EXPECT_EQ(Indicadores(), Pk(outraEmpresa) + "|Vendas do dia|0|10|4|A|1;" + Pk(outroPublicador) +
                                 "|Vendas do dia|0|10|3|A|2;" + Pk(outroPainel) +
                                 "|Estoque|0|20|3|A|1;" + Pk(semPainel) + "|Avulso|0|0|3|A|1;" +
                                 Pk(segundo) + "|Vendas de hoje|0|10|3|A|1");
    EXPECT_EQ(Entradas(),
              Pk(outraEmpresa) + "|Cor|cinza|A|1;" + Pk(segundo) + "|Meta|1.000,00 çã|A|1");
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM QOR_INDICADOR WHERE DTSISTEMA IS NULL"), "0");
}

// A failure after the old indicator is deleted (here: the new one is refused by the database)
// undoes the deletion: the panel keeps what was published.
TEST_F(IndicadorTest, AFailureBetweenDeleteAndInsertKeepsThePublishedIndicator) {
    Abrir(
        "CREATE EXCEPTION E_RECUSADO 'indicador recusado';"
        "SET TERM ^ ;"
        "CREATE TRIGGER QOR_INDICADOR_RECUSA FOR QOR_INDICADOR BEFORE INSERT AS "
        "BEGIN IF (NEW.INDICADOR_NOME = 'falha') THEN EXCEPTION E_RECUSADO; END^"
        "SET TERM ; ^");
    auto publicado = TQor_Indicador::GravarQorIndicador("Vendas", "VENDAS", 3, 1);
    publicado->GravarQorIndicadorConfig("Cor", "verde");
    const std::string antes = Indicadores() + "/" + Entradas();

    try {
        TQor_Indicador::GravarQorIndicador("falha", "VENDAS", 3, 1);
        ADD_FAILURE() << "nothing raised";
    } catch (const TQor_ExceptionCompilador& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("Evento: TQOR_IndicadorFirebirdDAO.Gravar"), std::string::npos) << m;
        EXPECT_NE(m.find("indicador recusado"), std::string::npos) << m;
    }
    EXPECT_EQ(Indicadores() + "/" + Entradas(), antes);
    EXPECT_FALSE(TQor_FactoryDAO::GetInstancia()->VerificarTransacao());
}

// Inside a transaction of the script the publication takes part in it: nothing is committed
// on its own, and a rollback brings the old indicator back.
TEST_F(IndicadorTest, InsideTheScriptsTransactionThePublicationEndsWithIt) {
    Abrir();
    auto publicado = TQor_Indicador::GravarQorIndicador("Vendas", "VENDAS", 3, 1);
    publicado->GravarQorIndicadorConfig("Cor", "verde");
    const std::string antes = Indicadores() + "/" + Entradas();
    TQor_FactoryDAO* fabrica = TQor_FactoryDAO::GetInstancia();

    fabrica->IniciarTransacao();
    auto desfeito = TQor_Indicador::GravarQorIndicador("Desfeito", "VENDAS", 3, 1);
    desfeito->GravarQorIndicadorConfig("Cor", "azul");
    EXPECT_TRUE(fabrica->VerificarTransacao());
    fabrica->FinalizarTransacao(false);
    EXPECT_EQ(Indicadores() + "/" + Entradas(), antes);

    fabrica->IniciarTransacao();
    auto confirmado = TQor_Indicador::GravarQorIndicador("Confirmado", "VENDAS", 3, 1);
    fabrica->FinalizarTransacao(true);
    EXPECT_EQ(Indicadores(), Pk(confirmado) + "|Confirmado|0|10|3|A|1");
    EXPECT_EQ(Entradas(), "");
}

// The reads no publication needs, through the records' property tables.
TEST_F(IndicadorTest, StoredIndicatorsAndEntriesReadBackIntoTheirRecords) {
    Abrir();
    auto publicado = TQor_Indicador::GravarQorIndicador("Vendas", "VENDAS", 3, 1);
    publicado->GravarQorIndicadorConfig("Cor", "verde");

    TQOR_IndicadorDTO indicador;
    indicador.SetPkIndicador(publicado->PkQorIndicador());
    ASSERT_TRUE(TQOR_IndicadorBO().BuscarDtoPk(&indicador));
    EXPECT_EQ(indicador.Indicador_Nome(), "Vendas");
    EXPECT_EQ(indicador.PkOrigem(), 10);
    EXPECT_EQ(indicador.Indicador_Empresa(), 3);
    EXPECT_EQ(indicador.CdEmpresa(), 1);
    EXPECT_EQ(indicador.Status(), "A");
    EXPECT_GT(indicador.DtSistema(), 40000.0);  // stamped by the database: a date of this age
    EXPECT_EQ(indicador.Nome(), "QOR_Indicador");
    std::unique_ptr<TSQLQuery> lista = TQOR_IndicadorBO().BuscarLista(&indicador);
    lista->Open();
    EXPECT_EQ(lista->FieldByName("PKINDICADOR").AsInteger(), publicado->PkQorIndicador());

    TQOR_Indicador_ConfigDTO entrada;
    entrada.SetFkIndicador(publicado->PkQorIndicador());
    std::unique_ptr<TSQLQuery> entradas = TQOR_Indicador_ConfigBO().BuscarLista(&entrada);
    entradas->Open();
    entrada.SetPkIndicador_Config(entradas->FieldByName("PKINDICADOR_CONFIG").AsInteger());
    entradas->Close();
    ASSERT_TRUE(TQOR_Indicador_ConfigBO().BuscarDtoPk(&entrada));
    EXPECT_EQ(entrada.Propriedade() + "=" + entrada.Valor(), "Cor=verde");

    indicador.SetPkIndicador(999999);
    EXPECT_FALSE(TQOR_IndicadorBO().BuscarDtoPk(&indicador));
}

}  // namespace
}  // namespace qv
