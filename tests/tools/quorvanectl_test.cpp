// The operator's command on a real database: status of the active programs, history, a run by
// hand that is claimed and recorded like a scheduled one, and the check an upgrade runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/firebird_db.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

struct Saida {
    int codigo;
    std::string texto;  // standard output and error together
};

// 2>&1 puts both streams in texto; codigo stays -1 when the command is ended by a signal.
Saida Executar(const std::string& cmd) {
    auto r = test::RunCommand(cmd + " 2>&1");
    return {r.exit_code, r.output};
}

// The database options follow the arguments; a test can pass another senha to replace or drop the
// password option.
Saida Ctl(const std::string& banco, const std::string& argumentos,
          const std::string& senha = "-passdb masterkey") {
    return Executar(std::string(QV_BINARY_DIR) + "/quorvanectl " + argumentos + " -pathdb '" +
                    banco + "' -userdb SYSDBA " + senha);
}

Saida Ctl(const test::FirebirdDb& db, const std::string& argumentos,
          const std::string& senha = "-passdb masterkey") {
    return Ctl(db.path(), argumentos, senha);
}

std::string Programa(int pk, const std::string& codigo, const std::string& nome,
                     const std::string& fonte, const std::string& agendas) {
    std::string f;
    // Doubles each single quote so the source fits inside an SQL string literal: WriteLn('x')
    // becomes WriteLn(''x'').
    for (char c : fonte) f += c == '\'' ? std::string("''") : std::string(1, c);
    // Program rows are inserted with TPPONTOENTRADA 1 and STATUS 'A'; the schedule statements are
    // appended so one Isql call inserts a program with its schedules.
    return "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
           "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (" +
           std::to_string(pk) + ", '" + codigo + "', '" + nome + "', '" + f + "', 1, 'A');\n" +
           agendas;
}

// Schedule fields are text: "*" or a whole number. TIPO 1 with MINUTO 15 is shown as an interval
// ("a cada 15 min"), while TIPO 0 with DIASEMANA 1 and HORA 8 is shown as a weekly time.
std::string Agenda(int pk, int pa, int tipo, const std::string& mes, const std::string& dia,
                   const std::string& semana, const std::string& hora, const std::string& minuto) {
    return "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, MES, "
           "DIA, DIASEMANA, HORA, MINUTO, STATUS) VALUES (" +
           std::to_string(pk) + ", " + std::to_string(pa) + ", " + std::to_string(tipo) + ", '" +
           mes + "', '" + dia + "', '" + semana + "', '" + hora + "', '" + minuto + "', 'A');\n";
}

class QuorvaneCtl : public testing::Test {
protected:
    // Programs 030 and 040 also get schedules, so their absence from the listings comes from their
    // status and kind, not from lacking a schedule row.
    void SetUp() override {
        db_.Isql(Programa(1, "010", "Remessa", "begin WriteLn('remessa enviada'); end.",
                          Agenda(11, 1, 1, "*", "*", "*", "0", "15")) +
                 Programa(2, "020", "Resumo", "begin raise Exception.Create('sem vendas'); end.",
                          Agenda(21, 2, 0, "*", "*", "1", "8", "0")) +
                 // Inactive and another kind of entry point: not listed.
                 "INSERT INTO QOR_PONTOENTRADA VALUES (3, '030', 'Inativo', 'x', 1, 'I', NULL, "
                 "NULL, NULL);\n"
                 "INSERT INTO QOR_PONTOENTRADA VALUES (4, '040', 'Tela', 'x', 2, 'A', NULL, "
                 "NULL, NULL);\n" +
                 Agenda(31, 3, 0, "*", "*", "*", "*", "*") +
                 Agenda(41, 4, 0, "*", "*", "*", "*", "*"));
    }
    // Each test gets its own copy of the schema database, so runs and history recorded in one test
    // are not seen by another.
    test::FirebirdDb db_;
};

TEST_F(QuorvaneCtl, RunRecordsAndShowsInHistoryAndStatus) {
    Saida s = Ctl(db_, "run 010");
    EXPECT_EQ(s.codigo, 0) << s.texto;
    EXPECT_NE(s.texto.find("| Info | Iniciado PA: 010 - Remessa\n"), std::string::npos) << s.texto;
    EXPECT_NE(s.texto.find("| Info | remessa enviada\n"), std::string::npos);
    EXPECT_NE(s.texto.find("| Info | Finalizado PA: 010 - Remessa\n"), std::string::npos);
    s = Ctl(db_, "run 020");
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_NE(s.texto.find("Erro: sem vendas"), std::string::npos) << s.texto;
    // An unknown code exits with 1, the same code as a program that fails.
    EXPECT_EQ(Ctl(db_, "run 999").codigo, 1);

    // History is newest first: 020 ran after 010, so it comes first, and the failed lookup of 999
    // adds no row, so there are 2.
    s = Ctl(db_, "history --json");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const auto historico = nlohmann::json::parse(s.texto);
    ASSERT_EQ(historico.size(), 2u);
    EXPECT_EQ(historico[0]["codigo"], "020");
    EXPECT_EQ(historico[0]["resultado"], "ERRO_EXECUCAO");
    EXPECT_NE(historico[0]["mensagem"].get<std::string>().find("sem vendas"), std::string::npos);
    EXPECT_EQ(historico[1]["codigo"], "010");
    EXPECT_EQ(historico[1]["resultado"], "SUCESSO");
    // A run by hand has no schedule row, so agenda is null, and the instance is named after the
    // command.
    EXPECT_TRUE(historico[1]["agenda"].is_null());
    EXPECT_TRUE(historico[1]["instancia"].get<std::string>().starts_with("quorvanectl@"));
    // Filters by code and keeps one run, so only 010's run is shown, in words.
    s = Ctl(db_, "history 010 --last 1");
    EXPECT_EQ(s.codigo, 0);
    EXPECT_NE(s.texto.find("010 - Remessa"), std::string::npos) << s.texto;
    EXPECT_EQ(s.texto.find("020 - Resumo"), std::string::npos) << s.texto;
    EXPECT_NE(s.texto.find("sucesso"), std::string::npos) << s.texto;

    s = Ctl(db_, "status --json");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const auto status = nlohmann::json::parse(s.texto);
    // Only 010 and 020 are listed; 030 and 040 from SetUp are left out.
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0]["codigo"], "010");
    EXPECT_EQ(status[0]["agendas"][0]["texto"], "a cada 15 min");
    EXPECT_EQ(status[0]["ultima"]["resultado"], "SUCESSO");
    // A run by hand does not move the schedule: the interval runs from the service's runs.
    EXPECT_TRUE(status[0]["proxima"].is_null());
    EXPECT_EQ(status[0]["proxima_texto"], "um intervalo após a carga");
    EXPECT_TRUE(status[0]["em_execucao"].is_null());
    EXPECT_EQ(status[1]["agendas"][0]["texto"], "toda segunda-feira, às 08:00");
    s = Ctl(db_, "status");
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.texto.starts_with("CÓDIGO  PROGRAMA  AGENDA")) << s.texto;
    // 020's last result is shown in words in the plain table.
    EXPECT_NE(s.texto.find("erro de execução"), std::string::npos) << s.texto;
}

// A run by hand is claimed like a scheduled one: while the program runs elsewhere it does not
// start.
TEST_F(QuorvaneCtl, RunDoesNotOverlapARunningProgram) {
    // Seeds a live instance, erp-b, whose signal lies an hour ahead, and an open run of program 1
    // under schedule 11 that is marked as running.
    db_.Isql(
        "INSERT INTO QOR_SERVICO_INSTANCIA (NOME, HOST, PID, INICIO, SINAL) VALUES ('erp-b', "
        "'outro', 1, CURRENT_TIMESTAMP, DATEADD(1 HOUR TO CURRENT_TIMESTAMP));\n"
        "INSERT INTO QOR_SERVICO_EXECUCAO (PKEXECUCAO, FKPONTOENTRADA, FKPONTOENTRADA_AGENDA, "
        "CDPONTOENTRADA, PREVISTO, INSTANCIA, INICIO, RESULTADO, EM_EXECUCAO) VALUES (1000, 1, 11, "
        "'010', CURRENT_TIMESTAMP, 'erp-b', CURRENT_TIMESTAMP, 'EXECUTANDO', 1);\n");
    const Saida s = Ctl(db_, "run 010");
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.texto.find("O seguinte PA não foi iniciado pois está em execução em outra "
                           "instância (erp-b): 010 - Remessa"),
              std::string::npos)
        << s.texto;
    const auto status = nlohmann::json::parse(Ctl(db_, "status --json").texto);
    EXPECT_EQ(status[0]["em_execucao"], "erp-b");
    // The signal lies in the future, so the instance is not reported as silent.
    EXPECT_EQ(status[0]["instancia_sem_sinal"], false);
}

// With SetUp's programs alone, check finds nothing and exits 0.
TEST_F(QuorvaneCtl, CheckReportsProgramsThatDoNotCompileAndRowsNeverDue) {
    EXPECT_EQ(Ctl(db_, "check").codigo, 0);
    db_.Isql(Programa(
        5, "050", "Quebrado", "begin\n  Total := 1;\nend.",
        Agenda(51, 5, 0, "13", "*", "*", "*", "*") + Agenda(52, 5, 0, "*", "32", "*", "*", "*") +
            Agenda(53, 5, 0, "*", "*", "8", "*", "*") + Agenda(54, 5, 0, "*", "*", "*", "25", "*") +
            Agenda(55, 5, 0, "*", "*", "*", "*", "60") + Agenda(56, 5, 0, "*", "*", "*", "x", "*") +
            Agenda(57, 5, 0, "2", "30", "*", "*", "*")));
    // Rows 51 to 56 each have one field out of range or not a number; row 57 passes field by
    // field, but the 30th of month 2 never comes, so it is never due.
    Saida s = Ctl(db_, "check");
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.texto.find("050 - Quebrado: não compila (linha 2:3): "), std::string::npos)
        << s.texto;
    for (const char* esperado :
         {"agenda 51: MES = 13 fora de 1 a 12", "agenda 52: DIA = 32 fora de 1 a 31",
          "agenda 53: DIASEMANA = 8 fora de 1 a 7", "agenda 54: HORA = 25 fora de 0 a 23",
          "agenda 55: MINUTO = 60 fora de 0 a 59",
          "agenda 56: HORA = \"x\" não é \"*\" nem um número inteiro",
          "agenda 57: o dia 30 não existe em fevereiro: nunca é devida"})
        EXPECT_NE(s.texto.find(esperado), std::string::npos) << esperado << "\n" << s.texto;
    // One compile error plus seven schedule rows gives 8 problems; the 3 programs are 010, 020 and
    // 050.
    EXPECT_NE(s.texto.find("3 programa(s) verificado(s), 8 problema(s)."), std::string::npos)
        << s.texto;
    s = Ctl(db_, "check --json");
    EXPECT_EQ(s.codigo, 1);
    // The JSON form lists the same 8 problems.
    EXPECT_EQ(nlohmann::json::parse(s.texto)["problemas"].size(), 8u);
}

// The demo database, as scripts/make-demo-db.sh builds it: every active program is listed, and
// each of its schedule rows can be due.
TEST(QuorvaneCtlDemo, StatusOfTheDemoDatabaseListsItsPrograms) {
    // This test has no fixture: it builds the demo database with the project's script in its own
    // folder.
    const test::TempDir dir;
    const std::string banco = dir.file("demo.fdb");
    const Saida criado =
        Executar(std::string(QV_SOURCE_DIR) + "/scripts/make-demo-db.sh '" + banco + "'");
    ASSERT_EQ(criado.codigo, 0) << criado.texto;

    const Saida s = Ctl(banco, "status --json");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    std::vector<std::string> codigos;
    for (const auto& programa : nlohmann::json::parse(s.texto)) {
        codigos.push_back(programa["codigo"].get<std::string>());
        EXPECT_FALSE(programa["agendas"].empty()) << programa["codigo"];
        for (const auto& agenda : programa["agendas"])
            EXPECT_TRUE(agenda["problemas"].empty()) << agenda;
    }
    // Compared as a whole vector, so both the set of codes and their order are checked.
    EXPECT_EQ(codigos, (std::vector<std::string>{"001", "002", "003", "004", "005", "007", "008"}));
}

// Exit code 64 marks a bad command line, apart from the 1 used when a valid command fails.
TEST_F(QuorvaneCtl, BadCommandLine) {
    // Covers no command, an unknown command, run without a code, status with a code, a zero --last
    // and --json on run.
    for (const char* args :
         {"", "start", "run", "status 010", "history --last 0", "run 010 --json"})
        EXPECT_EQ(Ctl(db_, args).codigo, 64) << args;
}

}  // namespace
}  // namespace qv
