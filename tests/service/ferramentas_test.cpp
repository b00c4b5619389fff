// The production tools as an operator runs them (quorvanectl, quorvanescript, quorvanereport,
// and the service itself): the database password from the command line, the environment or the
// settings file, never left in the process list; a run stopped by SIGINT or SIGTERM also with an
// embedded database open; no core dump; and the warning about a settings file anyone may read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "servico_teste.h"
#include "servidor_firebird.h"
#include "support/firebird_db.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A statement that runs for minutes, as a SQL literal inside a script.
constexpr const char* kConsultaLonga =
    "'SELECT COUNT(*) FROM RDB$TYPES A CROSS JOIN RDB$TYPES B CROSS JOIN RDB$TYPES C CROSS "
    "JOIN RDB$TYPES D'";

// Standard error joined to standard output (the tools report their errors there); the process
// keeps the shell's pid through exec.
const std::vector<std::string> kComErros{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};

// Script text that writes a file (the test waits for it to know where the script is).
std::string Marcar(const std::string& arquivo) {
    return "ArquivoGerar(" + test::Literal(arquivo) + ", 'x'); ";
}

// Script text that waits until the file exists.
std::string EsperarArquivo(const std::string& arquivo) {
    return "while not FileExists(" + test::Literal(arquivo) + ") do Sleep(20); ";
}

// The program's command line as the process list shows it.
std::string LinhaDeComando(pid_t pid) {
    std::string linha = test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(linha.begin(), linha.end(), '\0', ' ');
    return linha;
}

// A tool run to its end in a folder of its own (its settings file goes there); exit status and
// output.
struct Resultado {
    int codigo;
    std::string saida;
};
Resultado Rodar(const std::string& programa, const std::vector<std::string>& argumentos,
                const std::vector<std::string>& env = {}, const std::string& ini = "") {
    test::ServicoEmTeste ferramenta(programa);
    if (!ini.empty()) {
        test::WriteFile(ferramenta.Arquivo("quorvaneservice.ini"), ini);
        chmod(ferramenta.Arquivo("quorvaneservice.ini").c_str(), 0600);
    }
    ferramenta.IniciarCom(argumentos, env, kComErros);
    const int codigo = ferramenta.Aguardar(60s);
    return {codigo, ferramenta.Saida()};
}

// Each tool takes the password from the command line (read before it is blanked), from
// QUORVANE_PASSDB or from the settings file; a server checks it (the embedded engine takes any).
TEST(Ferramentas, PasswordFromEverySourceReachesAServer) {
    if (const std::string motivo = test::ServidorFirebird::Indisponivel(); !motivo.empty())
        GTEST_SKIP() << motivo;
    test::ServidorFirebird servidor;
    const std::string banco = servidor.NovoBanco(
        "ferramentas.fdb", test::ProgramaSql(1, "010", "Certo", "begin end.", {{11, 0}}));
    const test::TempDir dir;
    const std::string programa = dir.file("conta.pas");
    test::WriteFile(programa,
                    "var Q: TSQLQuery; begin Q := PrepararQuery; Q.SQL.Text := 'SELECT COUNT(*) "
                    "AS N FROM QOR_PONTOENTRADA'; Q.Open; WriteLn('programas: ' + "
                    "Q.FieldByName('N').AsString); Q.Free; end.");
    const std::vector<std::string> banco_args{"-pathdb", banco, "-userdb", "SYSDBA"};
    const struct {
        const char* nome;
        std::vector<std::string> senha;
        std::vector<std::string> env;
        std::string ini;
        bool aceita;
    } fontes[] = {
        {"linha de comando", {"-passdb", "masterkey"}, {}, "", true},
        {"ambiente", {"-passdb", ""}, {"QUORVANE_PASSDB=masterkey"}, "", true},
        {"arquivo", {}, {}, "[Servico]\nSenhaBanco = masterkey\n", true},
        {"errada", {"-passdb", "errada"}, {"QUORVANE_PASSDB=masterkey"}, "", false},
    };
    const struct {
        const char* programa;
        std::vector<std::string> antes, depois;
        int codigo;
        const char* saida;
    } ferramentas[] = {
        {"quorvanectl", {"status"}, {}, 0, "010"},
        {"quorvanescript", {"run", programa}, {}, 0, "programas: 1\n"},
        // The report does not exist: the connection was made.
        {"quorvanereport",
         {"pdf", "NADA"},
         {"-out", dir.file("x.pdf")},
         1,
         "Não foi encontrado o relatório NADA."},
    };
    for (const auto& f : fontes) {
        for (const auto& t : ferramentas) {
            SCOPED_TRACE(std::string(t.programa) + ", senha: " + f.nome);
            std::vector<std::string> args = t.antes;
            args.insert(args.end(), banco_args.begin(), banco_args.end());
            args.insert(args.end(), f.senha.begin(), f.senha.end());
            args.insert(args.end(), t.depois.begin(), t.depois.end());
            const Resultado r = Rodar(t.programa, args, f.env, f.ini);
            if (f.aceita) {
                EXPECT_EQ(r.codigo, t.codigo) << r.saida;
                EXPECT_NE(r.saida.find(t.saida), std::string::npos) << r.saida;
            } else {
                EXPECT_EQ(r.codigo, 1) << r.saida;
                EXPECT_NE(r.saida.find("Your user name and password are not defined"),
                          std::string::npos)
                    << r.saida;
            }
        }
    }
}

// A password given with -passdb is gone from the process list while the tool runs (the
// designer stays up for a whole session, a report or a script may run for long).
TEST(Ferramentas, PasswordIsBlankedInTheProcessList) {
    test::FirebirdDb db;
    const test::TempDir dir;
    const std::string liberar = dir.file("liberar");
    db.Isql(test::ProgramaSql(1, "010", "Espera", "begin " + EsperarArquivo(liberar) + "end.",
                              {{11, 0}}) +
            "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, STATUS, "
            "CDEMPRESA, CDEMPRESA_FISICA) VALUES (1, 'ESPERA', 'Espera', 'A', 1, 1);\n"
            "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, "
            "TIPO) VALUES (1, 1, " +
            test::Literal("begin " + EsperarArquivo(liberar) + "end.") + ", 0);\n");
    const std::string programa = dir.file("espera.pas");
    test::WriteFile(programa, "begin " + EsperarArquivo(liberar) + "end.");
    const std::vector<std::string> banco{"-pathdb", db.path(), "-userdb",
                                         "SYSDBA",  "-passdb", "masterkey"};
    const struct {
        const char* programa;
        std::vector<std::string> antes, depois;
    } ferramentas[] = {
        {"quorvanectl", {"run", "010"}, {}},
        {"quorvanescript", {"run", programa}, {}},
        {"quorvanereport", {"pdf", "ESPERA"}, {"-out", dir.file("espera.pdf")}},
    };
    for (const auto& t : ferramentas) {
        SCOPED_TRACE(t.programa);
        fs::remove(liberar);
        std::vector<std::string> args = t.antes;
        args.insert(args.end(), banco.begin(), banco.end());
        args.insert(args.end(), t.depois.begin(), t.depois.end());
        test::ServicoEmTeste ferramenta(t.programa);
        ferramenta.IniciarCom(args, {}, kComErros);
        // Blanked while the program runs (it waits for the file).
        std::string linha;
        EXPECT_TRUE(test::Esperar(
            [&] {
                linha = LinhaDeComando(ferramenta.Pid());
                return linha.starts_with(ferramenta.Executavel()) &&
                       linha.find("masterkey") == std::string::npos;
            },
            10s))
            << linha;
        EXPECT_NE(linha.find(" -passdb xxxxxxxxx"), std::string::npos) << linha;
        test::WriteFile(liberar, "");
        EXPECT_EQ(ferramenta.Aguardar(30s), 0) << ferramenta.Saida();
    }
}

// quorvanescript and quorvanereport pdf stop on the first SIGINT or SIGTERM, in a runaway loop
// and inside a long query, with the embedded database open (whose engine has handlers of its
// own for these signals); the run's transaction is rolled back, and the exit status says which
// signal stopped it.
TEST(Ferramentas, ScriptAndReportStopOnTheFirstSignal) {
    test::FirebirdDb db;
    const test::TempDir dir;
    const std::string marca = dir.file("marca");
    const std::string laco = "begin " + Marcar(marca) + "while True do ; end.";
    const std::string consulta =
        "var Q, I: TSQLQuery; begin IniciarTransacao; I := PrepararQuery; I.SQL.Text := "
        "'INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (1)'; ExecutarOperacao(I); Q := "
        "PrepararQuery; Q.SQL.Text := " +
        std::string(kConsultaLonga) + "; " + Marcar(marca) +
        "Q.Open; WriteLn('não chega aqui'); FinalizarTransacao(True); end.";
    db.Isql(
        "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, STATUS, CDEMPRESA, "
        "CDEMPRESA_FISICA) VALUES (1, 'LACO', 'Laço', 'A', 1, 1);\n"
        "INSERT INTO QOR_RELATORIO (PKRELATORIO, CDRELATORIO, DSRELATORIO, STATUS, CDEMPRESA, "
        "CDEMPRESA_FISICA) VALUES (2, 'CONSULTA', 'Consulta', 'A', 1, 1);\n"
        "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) "
        "VALUES (1, 1, " +
        test::Literal(laco) +
        ", 0);\n"
        "INSERT INTO QOR_RELATORIOREPORT (PKRELATORIOREPORT, FKRELATORIO, CODIGO_FONTE, TIPO) "
        "VALUES (2, 2, " +
        test::Literal(consulta) + ", 0);\n");
    test::WriteFile(dir.file("laco.pas"), laco);
    test::WriteFile(dir.file("consulta.pas"), consulta);
    const std::vector<std::string> banco{"-pathdb", db.path(), "-userdb",
                                         "SYSDBA",  "-passdb", "masterkey"};
    const struct {
        const char* programa;
        std::vector<std::string> antes, depois;
        int sinal;
        const char* mensagem;
    } casos[] = {
        {"quorvanescript",
         {"run", dir.file("laco.pas")},
         {},
         SIGTERM,
         "execução interrompida pelo sinal SIGTERM"},
        {"quorvanescript",
         {"run", dir.file("consulta.pas")},
         {},
         SIGINT,
         "execução interrompida pelo sinal SIGINT"},
        {"quorvanereport",
         {"pdf", "LACO"},
         {"-out", dir.file("laco.pdf")},
         SIGINT,
         "relatório interrompido pelo sinal SIGINT"},
        {"quorvanereport",
         {"pdf", "CONSULTA"},
         {"-out", dir.file("consulta.pdf")},
         SIGTERM,
         "relatório interrompido pelo sinal SIGTERM"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.programa) + " " + c.antes[1]);
        fs::remove(marca);
        std::vector<std::string> args = c.antes;
        args.insert(args.end(), banco.begin(), banco.end());
        args.insert(args.end(), c.depois.begin(), c.depois.end());
        test::ServicoEmTeste ferramenta(c.programa);
        ferramenta.IniciarCom(args, {}, kComErros);
        ASSERT_TRUE(test::Esperar([&] { return fs::exists(marca); })) << ferramenta.Saida();
        std::this_thread::sleep_for(300ms);  // inside the loop or the query
        ferramenta.Sinal(c.sinal);
        EXPECT_EQ(ferramenta.Aguardar(5s), 128 + c.sinal) << ferramenta.Saida();
        const std::string saida = ferramenta.Saida();
        EXPECT_NE(saida.find(c.mensagem), std::string::npos) << saida;
        EXPECT_EQ(saida.find("não chega aqui"), std::string::npos) << saida;
    }
    // The transaction of the stopped runs was rolled back.
    EXPECT_NE(db.Isql("SELECT 'EMPRESAS:' || COUNT(*) FROM BA_EMPRESA;").find("EMPRESAS:0"),
              std::string::npos);
}

// Every program that holds a password is not dumpable: the kernel then gives the files of its
// /proc entry to root whatever user runs it (run here as an unprivileged user when the test runs
// as root).
TEST(Ferramentas, ProgramsHoldingPasswordsAreNotDumpable) {
    std::vector<std::string> prefixo;
    if (geteuid() == 0)
        prefixo = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const test::TempDir dir;
    const std::string liberar = dir.file("liberar");
    const std::string programa = dir.file("espera.pas");
    test::WriteFile(programa, "begin " + EsperarArquivo(liberar) + "end.");
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    const struct {
        const char* programa;
        std::vector<std::string> argumentos;
    } casos[] = {
        {"quorvanescript", {"run", programa}},
        {"quorvaneservice",
         {"-pathdb", dir.file("nao_existe.fdb"), "-userdb", "SYSDBA", "-passdb", "x", "-reloadtime",
          "0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.programa);
        test::ServicoEmTeste ferramenta(c.programa);
        fs::permissions(ferramenta.Pasta().path(), fs::perms::all, fs::perm_options::add);
        std::vector<std::string> antes = prefixo;
        antes.insert(antes.end(), kComErros.begin(), kComErros.end());
        ferramenta.IniciarCom(c.argumentos, {"QUORVANE_PASS_MS=50"}, antes);
        const std::string proc = "/proc/" + std::to_string(ferramenta.Pid());
        // setpriv and the shell have exec'd the program, which has started.
        ASSERT_TRUE(test::Esperar(
            [&] { return LinhaDeComando(ferramenta.Pid()).starts_with(ferramenta.Executavel()); }));
        // Root's from the moment the program has protected itself, at the start of main.
        struct stat info {};
        EXPECT_TRUE(test::Esperar(
            [&] { return stat((proc + "/environ").c_str(), &info) == 0 && info.st_uid == 0; }, 10s))
            << info.st_uid;
        EXPECT_NE(test::ReadFile(proc + "/status")
                      .find("\nUid:\t" + std::to_string(prefixo.empty() ? getuid() : 65534)),
                  std::string::npos);
        test::WriteFile(liberar, "");
        if (ferramenta.Aguardar(2s) < 0) ferramenta.Parar();
    }
}

// A settings file holding the password that any user may read is used, with a warning naming
// it and the fix; one readable by its owner and group alone is used silently.
TEST(Ferramentas, WorldReadableSettingsFileWithThePasswordIsWarnedAbout) {
    for (const mode_t modo : {0644, 0640}) {
        SCOPED_TRACE(modo);
        test::FirebirdDb db;
        db.Isql(test::ProgramaSql(1, "010", "Certo", "begin end.", {{11, 0}}));
        test::ServicoEmTeste servico;
        const std::string ini = servico.Arquivo("quorvaneservice.ini");
        test::WriteFile(ini, "[Servico]\nSenhaBanco = masterkey\n");
        chmod(ini.c_str(), modo);
        const std::string aviso = "Atenção: o arquivo de configuração " + ini +
                                  " guarda a senha do banco de dados (SenhaBanco) e pode ser "
                                  "lido por qualquer usuário desta máquina; deixe-o legível só "
                                  "para o usuário do serviço e seu grupo: chmod 0640 " +
                                  ini;
        servico.Iniciar(db.path(), "0", {}, true, 50, "");
        ASSERT_TRUE(servico.EsperarSaida("Finalizado PA: 010 - Certo", 20s)) << servico.Saida();
        ASSERT_EQ(servico.Parar(), 0);
        EXPECT_EQ(test::Contar(servico.Log(), "| Erro | " + aviso + "\r\n"), modo == 0644 ? 1 : 0)
            << servico.Log();

        test::ServicoEmTeste ctl("quorvanectl");
        const std::string ini_ctl = ctl.Arquivo("quorvaneservice.ini");
        fs::copy_file(ini, ini_ctl);
        chmod(ini_ctl.c_str(), modo);
        ctl.IniciarCom({"status", "-pathdb", db.path(), "-userdb", "SYSDBA"}, {}, kComErros);
        EXPECT_EQ(ctl.Aguardar(30s), 0) << ctl.Saida();
        const std::string aviso_ctl = "Atenção: o arquivo de configuração " + ini_ctl;
        EXPECT_EQ(test::Contar(ctl.Saida(), aviso_ctl), modo == 0644 ? 1 : 0) << ctl.Saida();
    }
}

}  // namespace
}  // namespace qv
