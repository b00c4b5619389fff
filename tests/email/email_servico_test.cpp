// The real service sends: two stored programs, one per e-mail routine, run by
// build/quorvaneservice on an embedded database whose configuration row points at the local
// STARTTLS server; the service's settings file trusts the test CA.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "email/email_fixture.h"
#include "support/process.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Modo = test::SmtpSink::Modo;
using nlohmann::json;

std::string Sql(const std::string& texto) {
    std::string s = "'";
    for (char c : texto) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

// A program run every minute (calendar row with '*'): once, right after the first load.
std::string Programa(int pk, const std::string& nome, const std::string& fonte) {
    const std::string n = std::to_string(pk);
    return "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
           "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (" +
           n + ", '0" + n + "', " + Sql(nome) + ", " + Sql(fonte) +
           ", 1, 'A');\n"
           "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
           "HORA, MINUTO, STATUS) VALUES (" +
           n + ", " + n + ", 0, '*', '*', 'A');\n";
}

bool EsperarTexto(const std::string& arquivo, const std::string& texto) {
    const auto fim = std::chrono::steady_clock::now() + 30s;
    do {
        if (fs::exists(arquivo) && test::ReadFile(arquivo).find(texto) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < fim);
    return false;
}

TEST(EmailServico, ProgramsOfTheServiceSendThroughBothRoutines) {
    test::TempDir dir;
    test::FirebirdDb db;
    auto& sink = test::Servidor(Modo::StartTls);
    const size_t antes = sink.Quantidade();
    const std::string exe = dir.file("quorvaneservice");
    fs::copy_file(std::string(QV_BINARY_DIR) + "/quorvaneservice", exe);
    test::WriteFile(dir.file("quorvaneservice.ini"),
                    "[Email]\nCertificadoCA = " + test::Certificados().ca + "\n");
    test::WriteFile(dir.file("fechamento.csv"), "loja;total\n1;1520,50\n");
    test::ConfigSmtp config = test::ConfigDe(Modo::StartTls, 2);

    db.Isql(
        "INSERT INTO BA_EMPRESA (CDEMPRESA, FANTASIA, DSEMPRESA_EMAIL) VALUES (1, 'Loja', "
        "'Loja Exemplo');\n"
        "INSERT INTO BA_PARAMETRODAO (CDPARAMETRODAO, VALOR) VALUES ('CDEMPRESA_FISICA', '1');\n" +
        test::SqlConfig(config) +
        Programa(1, "Aviso diário",
                 "begin\n  EnviarEmail('', 'gerencia@loja.com.br', 'Aviso diário', "
                 "'<p>Estoque conferido</p>', '');\nend.") +
        Programa(2, "Fechamento",
                 "begin\n  EnviarEmail_AnexoComHTML('sac@loja.com.br', 'fiscal@loja.com.br', "
                 "'Fechamento', 'Segue o fechamento', '" +
                     dir.file("fechamento.csv") + "');\nend."));

    const pid_t pid = test::StartProcess(
        {exe, "-pathdb", db.path(), "-userdb", test::FirebirdDb::user(), "-passdb",
         test::FirebirdDb::password(), "-reloadtime", "0", "-logfile", "servico.log"},
        dir.file("stdout.txt"), {"QUORVANE_PASS_MS=50", "QUORVANE_INI="});
    const std::string log = dir.file("servico.log");
    const bool aviso = EsperarTexto(log, "Finalizado PA: 01 - Aviso diário");
    const bool fechamento = EsperarTexto(log, "Finalizado PA: 02 - Fechamento");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(aviso && fechamento) << test::ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::ReadFile(log).find("| Erro |"), std::string::npos) << test::ReadFile(log);

    std::vector<json> ms = sink.Esperar(2, antes);
    ASSERT_EQ(ms.size(), 2u);
    if (test::Cabecalho(ms[0], "Subject") != "Aviso diário") std::swap(ms[0], ms[1]);
    EXPECT_EQ(test::Cabecalho(ms[0], "Subject"), "Aviso diário");
    EXPECT_EQ(ms[0]["envelope_rcpt"], json({"gerencia@loja.com.br"}));
    EXPECT_EQ(ms[0]["content_type"], "text/html");
    EXPECT_NE(test::Conteudo(ms[0], 0).find("<p>Estoque conferido</p>"), std::string::npos);
    EXPECT_EQ(test::Cabecalho(ms[1], "Subject"), "Fechamento");
    EXPECT_EQ(ms[1]["envelope_rcpt"], json({"fiscal@loja.com.br"}));
    EXPECT_EQ(ms[1]["reply-to"], json::parse(R"([["", "sac@loja.com.br"]])"));
    EXPECT_EQ(ms[1]["parts"][1]["filename"], "fechamento.csv");
    EXPECT_EQ(test::Conteudo(ms[1], 1), "loja;total\n1;1520,50\n");
}

}  // namespace
}  // namespace qv
