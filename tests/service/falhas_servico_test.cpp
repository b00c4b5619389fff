// Faults a site meets with the real service: a mistyped schedule row, a folder the service
// may not write. Each runs the service binary on an embedded database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The problems of a program or row as the service logs them (level Erro) and as quorvanectl
// check lists them: the same message in both.
struct ProblemaEsperado {
    std::string programa;
    int agenda;  // 0: the program as a whole
    std::string mensagem;
    bool recusa = true;
    std::string Log() const {
        if (agenda == 0)
            return "| Erro | O PA " + programa + " não será executado: " + mensagem + ".\r\n";
        const std::string linha =
            "do PA " + programa + ", linha de agenda " + std::to_string(agenda) + ": " + mensagem;
        return recusa ? "| Erro | Agendamento inválido " + linha +
                            "; esta linha não será executada até ser corrigida.\r\n"
                      : "| Info | Agendamento " + linha + ".\r\n";
    }
    std::string Check() const {
        return programa + ": " +
               (agenda ? "agenda " + std::to_string(agenda) + ": " : "não será executado: ") +
               mensagem + "\n";
    }
};

// Runs the service through several reloads and quorvanectl check on the database: each problem
// is logged once (not at every reload), check names the same, the programs named do not run,
// the others run as usual. Returns the service's log.
std::string VerificarProblemas(const test::FirebirdDb& db,
                               const std::vector<ProblemaEsperado>& problemas, int carregados,
                               const std::vector<std::string>& executados,
                               const std::vector<std::string>& nao_executados) {
    test::ServicoEmTeste servico;
    servico.Iniciar(db.path(), "1");  // a reload every 12 passes of 50 ms
    const std::string carga =
        "Conectado no servidor e carregado " + std::to_string(carregados) + " PA";
    EXPECT_TRUE(servico.EsperarSaida(carga, 20s, 3)) << servico.Saida();
    for (const std::string& pa : executados)
        EXPECT_TRUE(servico.EsperarSaida("Finalizado PA: " + pa, 10s)) << pa;
    EXPECT_EQ(servico.Parar(), 0);
    const std::string log = servico.Log();
    for (const ProblemaEsperado& p : problemas) EXPECT_EQ(test::Contar(log, p.Log()), 1) << p.Log();
    EXPECT_EQ(test::Contar(log, "| Erro |"), std::count_if(problemas.begin(), problemas.end(),
                                                           [](const auto& p) { return p.recusa; }))
        << log;
    for (const std::string& pa : executados)
        EXPECT_EQ(test::Contar(log, "Iniciado PA: " + pa + "\r\n"), 1) << pa;
    for (const std::string& pa : nao_executados)
        EXPECT_EQ(test::Contar(log, "Iniciado PA: " + pa), 0) << pa;

    test::ServicoEmTeste ctl("quorvanectl");
    ctl.IniciarCom({"check", "-pathdb", db.path(), "-userdb", "SYSDBA", "-passdb", "masterkey"});
    EXPECT_EQ(ctl.Aguardar(60s), 1);
    const std::string saida = ctl.Saida();
    for (const ProblemaEsperado& p : problemas)
        EXPECT_EQ(test::Contar(saida, p.Check()), 1) << p.Check() << saida;
    EXPECT_NE(saida.find(std::to_string(problemas.size()) + " problema(s)."), std::string::npos)
        << saida;
    return log;
}

// Rows the service cannot run, and programs it must not run, cost only themselves: the programs
// listed after them keep their runs (a periodic interval past the calendar once ended the whole
// reload), and each is named once, with its program and row.
TEST(FalhasServico, RowsTheServiceCannotRunCostOnlyThemselvesAndAreNamedOnce) {
    test::FirebirdDb db;
    db.Isql(
        test::ProgramaSql(1, "010", "Intervalo enorme", "begin end.",
                          {{11, 1, "*", "*", "*", "70000000", "0"}}) +
        test::ProgramaSql(2, "020", "Pontual", "begin end.", {{21, 0}}) +
        test::ProgramaSql(3, "030", "Periódico", "begin end.", {{31, 1, "*", "*", "*", "1", "0"}}) +
        test::ProgramaSql(4, "040", "Sem fonte", "", {{41, 0}}) +
        test::ProgramaSql(5, "050", "Tipo errado", "begin end.", {{51, 3}}) +
        test::ProgramaSql(6, "060", "Dois tipos", "begin end.",
                          {{62, 1, "*", "*", "*", "0", "1"}, {61, 0}}) +
        test::ProgramaSql(7, "070", "Digitado errado", "begin end.",
                          {{71, 0, "*", "*", "*", "x", "*"}}) +
        test::ProgramaSql(8, "080", "Minuto enorme", "begin end.",
                          {{81, 1, "*", "*", "*", "0", "9999999999"}}) +
        test::ProgramaSql(9, "090", "Intervalo negativo", "begin end.",
                          {{91, 1, "*", "*", "*", "-1", "0"}}) +
        test::ProgramaSql(10, "100", "Uma vez", "begin end.", {{101, 1, "*", "*", "*", "0", "0"}}) +
        "UPDATE QOR_PONTOENTRADA SET CODIGO_FONTE = NULL WHERE PKPONTOENTRADA = 4;\n");
    const std::vector<ProblemaEsperado> problemas{
        {"010 - Intervalo enorme", 11,
         "intervalo de 70000000 h passa do máximo de 876000 h (100 anos): nunca é devida"},
        {"040 - Sem fonte", 0, "não tem código-fonte (CODIGO_FONTE vazio)"},
        {"050 - Tipo errado", 51, "TIPO = 3: nunca é devida (0 agendado, 1 periódico)"},
        {"060 - Dois tipos", 62,
         "é periódica, mas o programa é agendado pela linha 61, a de menor chave"},
        {"070 - Digitado errado", 71, "HORA = \"x\" não é \"*\" nem um número inteiro"},
        {"080 - Minuto enorme", 81,
         "MINUTO = 9999999999 passa do maior número inteiro: nunca é devida"},
        {"090 - Intervalo negativo", 91, "intervalo negativo: nunca é devida"},
        {"100 - Uma vez", 101,
         "intervalo zero: executa uma vez após a carga e não volta a ser devida", false},
    };
    const std::string log =
        VerificarProblemas(db, problemas, 4, {"020 - Pontual", "060 - Dois tipos", "100 - Uma vez"},
                           {"010", "030", "040", "050", "070", "080", "090"});
    // The periodic program listed after the bad interval got its next execution.
    EXPECT_EQ(test::Contar(log, ": 030 - Periódico Config exec: * * * 1 0, Próx exec: "), 1) << log;
    EXPECT_EQ(test::Contar(log, "exceção"), 0) << log;
}

// A database without its primary keys may hold two programs, or two rows, under one key: the
// memory file, the run claims and the history could not tell their runs apart, so none of them
// runs; each is named.
TEST(FalhasServico, DuplicateKeysOnADatabaseWithoutItsPrimaryKeys) {
    test::FirebirdDb db;
    db.Isql(
        "ALTER TABLE QOR_PONTOENTRADA_AGENDA DROP CONSTRAINT FK_QOR_PONTOENTRADA_AGENDA;\n"
        "ALTER TABLE QOR_PONTOENTRADA_AGENDA DROP CONSTRAINT PK_QOR_PONTOENTRADA_AGENDA;\n"
        "ALTER TABLE QOR_PONTOENTRADA DROP CONSTRAINT PK_QOR_PONTOENTRADA;\n"
        "COMMIT;\n" +
        test::ProgramaSql(1, "010", "Um", "begin end.", {{11, 0}}) +
        test::ProgramaSql(1, "011", "Outro um", "begin end.", {}) +
        test::ProgramaSql(2, "020", "Dois", "begin end.", {{21, 0}, {22, 0}}) +
        test::ProgramaSql(3, "030", "Três", "begin end.", {{21, 0}}) +
        test::ProgramaSql(4, "040", "Quatro", "begin end.", {{41, 0}}));
    const std::string repetida =
        "a chave PKPONTOENTRADA 1 se repete em 2 programas (010 - Um e 011 - Outro um); nenhum "
        "deles será executado até que a chave seja corrigida";
    const std::string linha =
        "a chave PKPONTOENTRADA_AGENDA 21 se repete em 2 linhas de agenda (PA 020 - Dois e PA "
        "030 - Três)";
    VerificarProblemas(db,
                       {{"010 - Um", 0, repetida},
                        {"011 - Outro um", 0, repetida},
                        {"020 - Dois", 21, linha},
                        {"030 - Três", 21, linha}},
                       2, {"020 - Dois", "040 - Quatro"}, {"010", "011", "030"});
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
