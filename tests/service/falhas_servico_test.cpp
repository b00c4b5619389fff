// Faults a site meets with the real service: a mistyped schedule row, a folder the service
// may not write. Each runs the service binary on an embedded database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "servico_teste.h"
#include "support/firebird_db.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A calendar field that is not a number makes only its own row not due: the programs after it
// still run, and the error, naming program, row and field, is logged once per reload instead
// of once per pass.
TEST(FalhasServico, MistypedScheduleRowStopsOnlyItself) {
    test::FirebirdDb db;
    db.Isql(test::ProgramaSql(1, "010", "Digitado errado", "begin end.",
                              {{11, 0, "*", "*", "*", "x", "*"}}) +
            test::ProgramaSql(2, "020", "Pontual", "begin end.", {{21, 0}}));
    test::ServicoEmTeste servico;
    servico.Iniciar(db.path(), "1");  // a reload every 12 passes of 50 ms
    ASSERT_TRUE(servico.EsperarSaida("Iniciado PA: 020 - Pontual", 10s));
    ASSERT_TRUE(servico.EsperarSaida("Conectado no servidor e carregado 2 PA", 10s, 3));
    ASSERT_EQ(servico.Parar(), 0);

    const std::string log = servico.Log();
    const std::string erro =
        "| Erro | Agendamento inválido do PA 010 - Digitado errado: a linha de agenda 11 tem "
        "HORA = \"x\", que não é \"*\" nem um número inteiro; esta linha não será executada "
        "até ser corrigida.\r\n";
    const int recargas = test::Contar(log, "Conectado no servidor e carregado 2 PA");
    EXPECT_GE(recargas, 3);
    // Once per reload: a reload may be the last thing before the stop, with no pass after it.
    const int erros = test::Contar(log, erro);
    EXPECT_GE(erros, recargas - 1) << log;
    EXPECT_LE(erros, recargas) << log;
    EXPECT_EQ(test::Contar(log, "| Erro |"), erros) << log;
    EXPECT_EQ(test::Contar(log, "Iniciado PA: 020 - Pontual"), 1);
}

// Takes the right to write a folder or file away for the life of the object. Root writes
// anywhere, so for root the entry is made immutable (no entry created, renamed or removed in a
// folder; no byte written to a file); anyone else loses the write permission.
class SemEscrita {
public:
    explicit SemEscrita(std::string caminho) : caminho_(std::move(caminho)) {
        if (geteuid() != 0) {
            struct stat st {};
            stat(caminho_.c_str(), &st);
            modo_ = st.st_mode & 07777;
            ok_ = chmod(caminho_.c_str(), modo_ & ~0222) == 0;
            return;
        }
        ok_ = Imutavel(true);
    }
    ~SemEscrita() {
        if (!ok_) return;
        if (geteuid() != 0)
            chmod(caminho_.c_str(), modo_);
        else
            Imutavel(false);
    }
    SemEscrita(const SemEscrita&) = delete;
    SemEscrita& operator=(const SemEscrita&) = delete;
    bool Ok() const { return ok_; }
    std::string Erro() const { return caminho_ + ": " + std::strerror(erro_); }

private:
    bool Imutavel(bool ligar) {
        const int fd = open(caminho_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = ligar ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        erro_ = errno;
        if (fd >= 0) close(fd);
        return ok;
    }
    std::string caminho_;
    mode_t modo_ = 0;
    bool ok_ = false;
    int erro_ = 0;
};

class MemoriaSemPasta : public testing::Test {
protected:
    void SetUp() override {
        db_.Isql(test::ProgramaSql(1, "010", "Hora cheia", "begin end.", {{11, 0}}));
        // What the service writes in its folder exists before the folder is closed.
        test::WriteFile(Memoria(), "99=01/01/2020 10:00:00\r\n");
        test::WriteFile(servico_.Arquivo("servico.log"), "");
    }
    std::string Memoria() const { return servico_.Arquivo("quorvaneservice.mem"); }

    test::FirebirdDb db_;
    test::ServicoEmTeste servico_;
};

// A folder the service may not write, with a memory file it may: the file is rewritten in
// place, whole, and the due program runs.
TEST_F(MemoriaSemPasta, FileIsRewrittenInPlaceWhenTheFolderRefusesTheTemporaryFile) {
    SemEscrita pasta(servico_.Pasta().path().string());
    if (!pasta.Ok()) GTEST_SKIP() << "the folder cannot be closed here: " << pasta.Erro();
    servico_.Iniciar(db_.path());
    ASSERT_TRUE(servico_.EsperarSaida("Finalizado PA: 010 - Hora cheia", 10s)) << servico_.Saida();
    ASSERT_TRUE(servico_.EsperarSaida("| Info | Conectado no servidor", 10s));
    ASSERT_EQ(servico_.Parar(), 0);
    const std::string memoria = test::ReadFile(Memoria());
    EXPECT_TRUE(memoria.starts_with("99=01/01/2020 10:00:00\r\n11=")) << memoria;
    EXPECT_TRUE(memoria.ends_with(":00\r\n")) << memoria;
    EXPECT_EQ(test::Contar(memoria, "\r\n"), 2);
    const std::string log = servico_.Log();
    EXPECT_EQ(test::Contar(log, "| Erro |"), 0) << log;
    EXPECT_EQ(test::Contar(log, "será regravado no próprio lugar"), 1) << log;
}

// Neither the folder nor the file: one clear error, and the programs still run.
TEST_F(MemoriaSemPasta, ProgramsStillRunWhenTheFileCannotBeWrittenAtAll) {
    SemEscrita pasta(servico_.Pasta().path().string());
    SemEscrita arquivo(Memoria());
    if (!pasta.Ok() || !arquivo.Ok())
        GTEST_SKIP() << "the folder cannot be closed here: " << pasta.Erro();
    servico_.Iniciar(db_.path());
    ASSERT_TRUE(servico_.EsperarSaida("Finalizado PA: 010 - Hora cheia", 10s)) << servico_.Saida();
    std::this_thread::sleep_for(300ms);  // a few more passes in the same hour
    ASSERT_EQ(servico_.Parar(), 0);
    const std::string log = servico_.Log();
    EXPECT_EQ(test::Contar(log, "Iniciado PA: 010 - Hora cheia"), 1) << log;
    EXPECT_EQ(test::Contar(log, "| Erro |"), 1) << log;
    EXPECT_EQ(test::Contar(log, "| Erro | Não foi possível gravar o arquivo de memória \"" +
                                    Memoria() + "\""),
              1)
        << log;
    EXPECT_EQ(test::ReadFile(Memoria()), "99=01/01/2020 10:00:00\r\n");
}

// The log file stops taking records (its folder removed while a program runs, or the file size
// limit reached from the start): the records still reach standard output, one notice says so,
// programs still start and end, and the service keeps running.
TEST(FalhasServico, LogFileThatCannotBeWrittenLeavesStandardOutputAndTheServiceRunning) {
    for (const bool limite : {false, true}) {
        SCOPED_TRACE(limite ? "RLIMIT_FSIZE" : "folder removed");
        test::ServicoEmTeste servico;
        const std::string liberar = servico.Arquivo("liberar");
        test::FirebirdDb db;
        db.Isql(test::ProgramaSql(1, "010", "Espera", R"(var L: TStringList; Pronto: Boolean;
begin
  L := TStringList.Create;
  Pronto := False;
  while not Pronto do
    try
      L.LoadFromFile(')" + liberar + R"(');
      Pronto := True;
    except
      Sleep(20);
    end;
  L.Free;
  WriteLn('rodou');
end.)",
                                  {{11, 0}}));
        fs::create_directory(servico.Arquivo("logs"));
        const std::vector<std::string> argumentos{
            "-pathdb",   db.path(),     "-userdb", "SYSDBA",   "-passdb",
            "masterkey", "-reloadtime", "0",       "-logfile", "logs/servico.log"};
        const std::string log = servico.Arquivo("logs/servico.log");
        if (limite) {
            // A log already at the limit, which leaves room for the database: no record fits
            // (and, unhandled, the signal the limit raises would end the process).
            const size_t limite_bytes = 16 << 20;
            test::WriteFile(log, std::string(limite_bytes, '#'));
            test::WriteFile(liberar, "1");
            servico.IniciarCom(
                argumentos, {"QUORVANE_PASS_MS=50"},
                {"/usr/bin/prlimit", "--fsize=" + std::to_string(limite_bytes), "--"});
        } else {
            servico.IniciarCom(argumentos, {"QUORVANE_PASS_MS=50"});
            ASSERT_TRUE(servico.EsperarSaida("| Info | Iniciado PA: 010 - Espera", 20s));
            fs::remove_all(servico.Arquivo("logs"));
            test::WriteFile(liberar, "1");
        }
        ASSERT_TRUE(servico.EsperarSaida("| Info | Finalizado PA: 010 - Espera", 20s))
            << servico.Saida();
        EXPECT_EQ(servico.Aguardar(100ms), -1);
        ASSERT_EQ(servico.Parar(), 0);
        const std::string saida = servico.Saida();
        EXPECT_EQ(test::Contar(saida, "| Erro | Não foi possível gravar no arquivo de log \"" +
                                          fs::weakly_canonical(log).string() + "\""),
                  1)
            << saida;
        EXPECT_NE(saida.find("| Info | rodou\n"), std::string::npos);
        EXPECT_TRUE(saida.ends_with("| Info | Aplicação finalizada\n")) << saida;
    }
}

}  // namespace
}  // namespace qv
