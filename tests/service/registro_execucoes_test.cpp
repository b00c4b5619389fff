// The run registry against a real embedded database, with two registries standing for two
// instances of the service: claims under the unique keys, the periodic interval across
// instances, interrupted runs, retention, and the tables it creates itself.
#include "service/registro_execucoes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "service/esquema_servico.h"
#include "support/firebird_db.h"

namespace qv {
namespace {

using S = TReivindicacao::TSituacao;

class RegistroExecucoes : public testing::Test {
protected:
    void SetUp() override {
        SetClockForTesting([this] { return agora_; });
    }
    void TearDown() override { SetClockForTesting(nullptr); }

    std::unique_ptr<TRegistroExecucoes> Instancia(const std::string& nome, int inativa = 60) {
        auto r = std::make_unique<TRegistroExecucoes>(
            TDadosConexao{db_.path(), test::FirebirdDb::user(), test::FirebirdDb::password()}, nome,
            inativa);
        std::string aviso;
        EXPECT_TRUE(r->Iniciar(aviso).empty());
        EXPECT_EQ(aviso, "");
        return r;
    }
    static TPedidoExecucao Calendario(int pa, int agenda, TDateTime hora) {
        return {pa, "0" + std::to_string(pa), agenda, hora, -1};
    }
    // One value of the database, through a connection of the test's own.
    std::string Valor(const std::string& sql) {
        TSQLConnection c;
        c.Params = db_.ConnectionParams();
        c.Open();
        TSQLQuery q(&c);
        q.SQL().Add(sql);
        q.Open();
        return q.Eof() ? "" : q.Fields(0).AsString();
    }
    void Executar(const std::string& sql) {
        TSQLConnection c;
        c.Params = db_.ConnectionParams();
        c.Open();
        c.ExecuteDirect(sql);
    }

    test::FirebirdDb db_;
    TDateTime agora_ = EncodeDateTime(2026, 3, 4, 10, 0, 7);
};

TEST_F(RegistroExecucoes, EachDueTimeIsClaimedOnceAndAProgramRunsOnceAtATime) {
    auto a = Instancia("a"), b = Instancia("b");
    const TDateTime dez = EncodeDateTime(2026, 3, 4, 10, 0, 0);
    const TReivindicacao ganha = a->Reivindicar(Calendario(1, 11, dez));
    ASSERT_EQ(ganha.Situacao, S::Ganha);
    EXPECT_GT(ganha.PkExecucao, 0);

    // The same row and hour: already claimed; another row of the running program: it runs.
    TReivindicacao r = b->Reivindicar(Calendario(1, 11, dez));
    EXPECT_EQ(r.Situacao, S::JaExecutada);
    EXPECT_EQ(r.Instancia, "a");
    r = b->Reivindicar(Calendario(1, 12, dez));
    EXPECT_EQ(r.Situacao, S::EmExecucao);
    EXPECT_EQ(r.Instancia, "a");
    // By hand, the same: no overlap; another program is free.
    r = b->Reivindicar({1, "01", 0, 0, -1});
    EXPECT_EQ(r.Situacao, S::EmExecucao);
    EXPECT_EQ(b->Reivindicar(Calendario(2, 21, dez)).Situacao, S::Ganha);

    agora_ += 2.0 / 1440;
    ASSERT_TRUE(a->Finalizar(ganha.PkExecucao, TResultadoExecucao::ErroExecucao,
                             "Ocorreu uma exceção 💥", agora_, 120000));
    EXPECT_EQ(Valor("SELECT RESULTADO || '|' || DURACAO_MS || '|' || MENSAGEM || '|' || "
                    "COALESCE(EM_EXECUCAO, 0) FROM QOR_SERVICO_EXECUCAO WHERE PKEXECUCAO = " +
                    std::to_string(ganha.PkExecucao)),
              "ERRO_EXECUCAO|120000|Ocorreu uma exceção ?|0");
    EXPECT_EQ(b->Reivindicar(Calendario(1, 12, dez)).Situacao, S::Ganha);
    // Two runs by hand never collide on their (empty) due time.
    EXPECT_EQ(a->Reivindicar({3, "03", 0, 0, -1}).Situacao, S::Ganha);
}

// A periodic row runs an interval after the last end, whichever instance ran it.
TEST_F(RegistroExecucoes, PeriodicRowWaitsAnIntervalAfterTheLastEndOfAnyInstance) {
    auto a = Instancia("a"), b = Instancia("b");
    auto pedido = [](TDateTime minuto) { return TPedidoExecucao{5, "050", 51, minuto, 15}; };
    const TReivindicacao ra = a->Reivindicar(pedido(EncodeDateTime(2026, 3, 4, 10, 0, 0)));
    ASSERT_EQ(ra.Situacao, S::Ganha);
    agora_ = EncodeDateTime(2026, 3, 4, 10, 1, 30);
    ASSERT_TRUE(a->Finalizar(ra.PkExecucao, TResultadoExecucao::Sucesso, "", agora_, 83000));
    EXPECT_DOUBLE_EQ(b->UltimoFim(51), agora_);
    EXPECT_DOUBLE_EQ(b->UltimoFim(99), 0);

    // b had its own next execution at 10:05: too early, the next is 10:16.
    const TReivindicacao rb = b->Reivindicar(pedido(EncodeDateTime(2026, 3, 4, 10, 5, 0)));
    EXPECT_EQ(rb.Situacao, S::Recente);
    EXPECT_EQ(rb.Instancia, "a");
    EXPECT_DOUBLE_EQ(rb.Fim, agora_);
    // At 10:16 both try: one runs, the other finds the minute taken.
    agora_ = EncodeDateTime(2026, 3, 4, 10, 16, 2);
    EXPECT_EQ(b->Reivindicar(pedido(EncodeDateTime(2026, 3, 4, 10, 16, 0))).Situacao, S::Ganha);
    const TReivindicacao depois = a->Reivindicar(pedido(EncodeDateTime(2026, 3, 4, 10, 16, 0)));
    EXPECT_EQ(depois.Situacao, S::JaExecutada);
    EXPECT_EQ(depois.Instancia, "b");
}

// Runs of an instance that fell silent, or of a process of this host that is gone, are
// recorded as interrupted and free their programs; a live instance's runs are left alone.
TEST_F(RegistroExecucoes, RunsOfInstancesThatAreGoneBecomeInterrupted) {
    auto a = Instancia("a"), b = Instancia("b");
    const TDateTime dez = EncodeDateTime(2026, 3, 4, 10, 0, 0);
    const int64_t pk = a->Reivindicar(Calendario(1, 11, dez)).PkExecucao;
    EXPECT_TRUE(b->Sinalizar().empty());  // a is alive

    Executar(
        "UPDATE QOR_SERVICO_INSTANCIA SET SINAL = DATEADD(-2 MINUTE TO CURRENT_TIMESTAMP) "
        "WHERE NOME = 'a'");
    const auto achadas = b->Sinalizar();
    ASSERT_EQ(achadas.size(), 1u);
    EXPECT_EQ(achadas[0].PkExecucao, pk);
    EXPECT_EQ(achadas[0].CdPontoEntrada, "01");
    EXPECT_EQ(achadas[0].Instancia, "a");
    EXPECT_DOUBLE_EQ(achadas[0].Inicio, agora_);
    EXPECT_EQ(Valor("SELECT RESULTADO FROM QOR_SERVICO_EXECUCAO WHERE PKEXECUCAO = " +
                    std::to_string(pk)),
              "INTERROMPIDO");
    EXPECT_TRUE(std::regex_match(
        Valor("SELECT MENSAGEM FROM QOR_SERVICO_EXECUCAO WHERE PKEXECUCAO = " + std::to_string(pk)),
        std::regex("A execução não terminou: a instância a parou durante a execução "
                   "\\(constatado pela instância b em 04/03/2026 10:00:07\\)\\.")));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM QOR_SERVICO_INSTANCIA WHERE NOME = 'a'"), "0");
    EXPECT_EQ(b->Reivindicar(Calendario(1, 12, dez)).Situacao, S::Ganha);
    // a comes back from its silence: announced again, and its late end is still recorded.
    EXPECT_TRUE(a->Sinalizar().empty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM QOR_SERVICO_INSTANCIA WHERE NOME = 'a'"), "1");

    // Found at start: the runs of an earlier life of an instance of the same name, and those of
    // a process of this host that is gone.
    const int64_t de_c = Instancia("c")->Reivindicar(Calendario(7, 71, dez)).PkExecucao;
    const int64_t de_e = Instancia("e")->Reivindicar(Calendario(8, 81, dez)).PkExecucao;
    Executar("UPDATE QOR_SERVICO_INSTANCIA SET PID = 999999999 WHERE NOME IN ('c', 'e')");
    TRegistroExecucoes c(
        TDadosConexao{db_.path(), test::FirebirdDb::user(), test::FirebirdDb::password()}, "c", 60);
    std::string aviso;
    const auto na_partida = c.Iniciar(aviso);
    EXPECT_EQ(aviso, "");
    ASSERT_EQ(na_partida.size(), 2u);
    EXPECT_EQ(na_partida[0].PkExecucao, de_c);
    EXPECT_EQ(na_partida[1].PkExecucao, de_e);
}

TEST_F(RegistroExecucoes, LiveInstanceOfTheSameNameElsewhereKeepsItsName) {
    auto a = Instancia("erp");
    Executar(
        "UPDATE QOR_SERVICO_INSTANCIA SET HOST = 'outro-servidor', PID = 1 WHERE NOME = 'erp'");
    TRegistroExecucoes b(
        TDadosConexao{db_.path(), test::FirebirdDb::user(), test::FirebirdDb::password()}, "erp",
        60);
    std::string aviso;
    b.Iniciar(aviso);
    const std::string novo = "erp:" + std::to_string(getpid());
    EXPECT_EQ(b.Instancia(), novo);
    EXPECT_EQ(aviso,
              "Já existe uma instância ativa com o nome erp (outro-servidor, processo 1); "
              "esta instância usará o nome " +
                  novo + ".");
}

TEST_F(RegistroExecucoes, RetentionDeletesOnlyOldFinishedRuns) {
    auto a = Instancia("a");
    const int64_t antiga = a->Reivindicar(Calendario(1, 11, agora_ - 100)).PkExecucao;
    a->Finalizar(antiga, TResultadoExecucao::Sucesso, "", agora_, 1);
    a->Reivindicar(Calendario(2, 21, agora_ - 100));  // still running: kept
    agora_ += 91;
    a->Reivindicar(Calendario(3, 31, agora_));
    EXPECT_EQ(a->Aparar(92), 0);
    EXPECT_EQ(a->Aparar(90), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM QOR_SERVICO_EXECUCAO"), "2");
}

// A site's database has no tables of ours: the service creates them, the same as schema.sql.
TEST_F(RegistroExecucoes, CreatesItsTablesWhereTheyAreMissing) {
    Executar("DROP TABLE QOR_SERVICO_EXECUCAO");
    Executar("DROP TABLE QOR_SERVICO_INSTANCIA");
    Executar("DROP SEQUENCE GEN_QOR_SERVICO_EXECUCAO");
    auto a = Instancia("a");
    EXPECT_EQ(a->Reivindicar(Calendario(1, 11, agora_)).Situacao, S::Ganha);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = "
                    "'QOR_SERVICO_EXECUCAO'"),
              "6");

    std::ifstream in(std::string(QV_SOURCE_DIR) + "/sql/schema.sql");
    std::stringstream ss;
    ss << in.rdbuf();
    for (const std::string& instrucao : InstrucoesEsquemaServico())
        EXPECT_NE(ss.str().find(instrucao + ";"), std::string::npos) << instrucao;
}

}  // namespace
}  // namespace qv
