// Runs the real service binary: command-line rejection, console signals, exit code.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "service/help.h"
#include "support/firebird_db.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A copy of the binary in a temporary folder, so its log lands there.
class ServiceProcess : public testing::Test {
protected:
    void SetUp() override { fs::copy_file(std::string(QV_BINARY_DIR) + "/quorvaneservice", exe_); }
    // A service a failed assertion left running would hold the test's output open (and CTest
    // waiting for it) for as long as it runs.
    void TearDown() override {
        for (pid_t pid : rodando_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t Iniciar(const std::vector<std::string>& args) {
        std::vector<std::string> linha{exe_};
        linha.insert(linha.end(), args.begin(), args.end());
        const pid_t pid = test::StartProcess(linha, saida_, {"QUORVANE_PASS_MS=50"});
        rodando_.push_back(pid);
        return pid;
    }

    // Exit status, or -1 when the process is still running after the timeout.
    int Aguardar(pid_t pid, std::chrono::milliseconds limite = 10s) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        int status = 0;
        while (std::chrono::steady_clock::now() < fim) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(rodando_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Waits until standard output holds texto `vezes` times.
    bool EsperarTexto(const std::string& texto, std::chrono::milliseconds limite = 10s,
                      int vezes = 1) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fim) {
            const std::string saida = test::ReadFile(saida_);
            int achados = 0;
            for (size_t p = saida.find(texto); p != std::string::npos && achados < vezes;
                 p = saida.find(texto, p + 1))
                ++achados;
            if (achados == vezes) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    static std::vector<std::string> Validos() {
        return {"-pathdb", "/nao/existe.fdb", "-userdb", "SYSDBA",   "-passdb",
                "segredo", "-reloadtime",     "1",       "-logfile", "servico.log"};
    }

    test::TempDir dir_;
    std::string exe_ = dir_.file("quorvaneservice");
    std::string saida_ = dir_.file("stdout.txt");
    std::vector<pid_t> rodando_;  // started and not yet awaited
};

TEST_F(ServiceProcess, InvalidCommandLinePrintsUsageAndExitsZero) {
    pid_t pid =
        Iniciar({"-pathdb", "a", "-userdb", "u", "-passdb", "p", "-reloadtime", "1", "-logfile"});
    ASSERT_EQ(Aguardar(pid), 0);
    EXPECT_EQ(test::ReadFile(saida_), THelp::Texto("quorvaneservice") +
                                          "Os parâmetros informados estão inválidos:\r\n"
                                          "Número de parâmetros informados inválido!\n");
    EXPECT_FALSE(fs::exists(dir_.file("-logfile")));
    for (const auto& e : fs::directory_iterator(dir_.path()))
        EXPECT_NE(e.path().extension(), ".log") << e.path();
}

TEST_F(ServiceProcess, ConsoleSignalsStopTheService) {
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        fs::remove(dir_.file("servico.log"));
        fs::remove(saida_);
        pid_t pid = Iniciar(Validos());
        ASSERT_TRUE(EsperarTexto("Iniciando a aplicação")) << sinal;
        kill(pid, sinal);
        ASSERT_EQ(Aguardar(pid), 0) << sinal;
        const std::string log = test::ReadFile(dir_.file("servico.log"));
        EXPECT_NE(log.find("| Info | Iniciando a aplicação com os seguintes parâmetros: -pathdb "
                           "/nao/existe.fdb -userdb SYSDBA -passdb ****** -reloadtime 1 "
                           "-logfile servico.log\r\n"),
                  std::string::npos);
        EXPECT_EQ(log.find("segredo"), std::string::npos);
        EXPECT_TRUE(log.ends_with("| Info | Aplicação finalizada\r\n")) << log;
        EXPECT_TRUE(test::ReadFile(saida_).ends_with("| Info | Aplicação finalizada\n"));
    }
}

// A database that cannot be opened fails the pass with Firebird's own message; the service
// stays up and tries again on the next pass.
TEST_F(ServiceProcess, UnreachableDatabaseFailsEachPassAndTheServiceStaysUp) {
    const std::string falha =
        "| Erro | Ocorreu uma exceção desconhecida:\r\nEDatabaseError: I/O error during \"open\" "
        "operation for file \"/nao/existe.fdb\"";
    pid_t pid = Iniciar(Validos());
    ASSERT_TRUE(EsperarTexto(falha, 10s, 2)) << test::ReadFile(saida_);
    EXPECT_EQ(Aguardar(pid, 100ms), -1);
    kill(pid, SIGTERM);
    EXPECT_EQ(Aguardar(pid), 0);
    // The log file holds the same records (read once the process is gone: each record reaches
    // the console before the file).
    const std::string log = test::ReadFile(dir_.file("servico.log"));
    const size_t primeira = log.find(falha);
    ASSERT_NE(primeira, std::string::npos) << log;
    EXPECT_NE(log.find(falha, primeira + 1), std::string::npos) << log;
}

TEST_F(ServiceProcess, QuitSignalIsIgnored) {
    pid_t pid = Iniciar(Validos());
    ASSERT_TRUE(EsperarTexto("Iniciando a aplicação"));
    kill(pid, SIGQUIT);
    EXPECT_EQ(Aguardar(pid, 500ms), -1);
    kill(pid, SIGTERM);
    EXPECT_EQ(Aguardar(pid), 0);
    EXPECT_TRUE(EsperarTexto("Aplicação finalizada"));
}

// Against an embedded database: one reload (interval 0), the report of each new task and the
// start of the due one.
TEST_F(ServiceProcess, LoadsReportsAndStartsDuePrograms) {
    test::FirebirdDb db;
    db.Isql(
        "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
        "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (1, '010', 'Envio diário', 'begin end.', "
        "1, 'A');\n"
        "INSERT INTO QOR_PONTOENTRADA VALUES (5, '050', 'Backup', 'begin end.', 1, 'A', NULL, "
        "NULL, NULL);\n"
        "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
        "STATUS) VALUES (11, 1, 0, 'A');\n"
        "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
        "HORA, MINUTO, STATUS) VALUES (51, 5, 1, '0', '15', 'A');\n");
    pid_t pid =
        Iniciar({"-pathdb", db.path(), "-userdb", test::FirebirdDb::user(), "-passdb",
                 test::FirebirdDb::password(), "-reloadtime", "0", "-logfile", "servico.log"});
    ASSERT_TRUE(EsperarTexto("Iniciado PA: 010 - Envio diário"));
    std::this_thread::sleep_for(500ms);  // about ten more passes
    kill(pid, SIGTERM);
    ASSERT_EQ(Aguardar(pid), 0);
    const std::string log = test::ReadFile(dir_.file("servico.log"));
    auto conta = [&](const std::string& texto) {
        size_t n = 0;
        for (size_t p = log.find(texto); p != std::string::npos; p = log.find(texto, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(conta("| Info | Conectado no servidor e carregado 2 PA\r\n"), 1u) << log;
    EXPECT_EQ(conta("| Info | PA 1: 010 - Envio diário\r\n"), 1u);
    EXPECT_EQ(conta("| Info | PA 2: 050 - Backup Config exec: * * * 0 15, Próx exec: "), 1u);
    EXPECT_EQ(conta("| Info | Iniciado PA: 010 - Envio diário\r\n"), 1u);
    EXPECT_TRUE(log.ends_with("| Info | Aplicação finalizada\r\n"));
    // The due calendar row was remembered.
    EXPECT_EQ(test::ReadFile(dir_.file("quorvaneservice.mem")).rfind("11=", 0), 0u);
}

}  // namespace
}  // namespace qv
