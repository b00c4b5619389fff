// The service as it runs in production, on an embedded database: the run history, a kill in
// the middle of a run, a program that never ends, the password kept out of the process list,
// and systemd's notify socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "servico_teste.h"
#include "servidor_firebird.h"
#include "support/firebird_db.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Rows of a query as "a|b|c" lines, read through isql once the service has stopped.
std::string Consulta(const test::FirebirdDb& db, const std::string& colunas,
                     const std::string& resto) {
    const std::string saida = db.Isql("SELECT '#' || " + colunas + " || '#' FROM " + resto + ";");
    std::string linhas;
    static const std::regex linha(R"(#([^#]*)#)");
    for (auto it = std::sregex_iterator(saida.begin(), saida.end(), linha);
         it != std::sregex_iterator(); ++it)
        linhas += (*it)[1].str() + "\n";
    return linhas;
}

// The default name of the instance that runs in process `pid` of this machine.
std::string NomeDaInstancia(pid_t pid) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + ":" + std::to_string(pid);
}

// A program that waits until the file exists, then writes `texto`.
std::string Esperando(const std::string& arquivo, const std::string& texto = "fim") {
    return R"(var L: TStringList; Pronto: Boolean;
begin
  L := TStringList.Create;
  Pronto := False;
  while not Pronto do
    try
      L.LoadFromFile(')" +
           arquivo + R"(');
      Pronto := True;
    except
      Sleep(20);
    end;
  L.Free;
  WriteLn(')" +
           texto +
           R"(');
end.)";
}

// Every run is recorded with its outcome, its message as logged and its duration.
TEST(ProducaoServico, EachRunIsRecordedWithItsOutcome) {
    test::FirebirdDb db;
    db.Isql(test::ProgramaSql(1, "010", "Certo", "begin WriteLn('ok'); end.", {{11, 0}}) +
            test::ProgramaSql(2, "020", "Não compila", "begin Total := 1; end.", {{21, 0}}) +
            test::ProgramaSql(3, "030", "Falha", "begin raise Exception.Create('Sem saldo'); end.",
                              {{31, 0}}));
    test::ServicoEmTeste servico;
    servico.Iniciar(db.path());
    for (const char* pa : {"010 - Certo", "020 - Não compila", "030 - Falha"})
        ASSERT_TRUE(servico.EsperarSaida(std::string("Finalizado PA: ") + pa, 20s)) << pa;
    const std::string instancia = NomeDaInstancia(servico.Pid());
    ASSERT_EQ(servico.Parar(), 0);
    EXPECT_EQ(test::Contar(servico.Log(), "| Info | Instância: " + instancia + "\r\n"), 1);
    EXPECT_EQ(Consulta(db,
                       "CDPONTOENTRADA || '|' || FKPONTOENTRADA_AGENDA || '|' || RESULTADO || '|' "
                       "|| IIF(INSTANCIA = '" +
                           instancia +
                           "', 'S', 'N') || IIF(FIM >= INICIO, 'S', 'N') || "
                           "IIF(DURACAO_MS >= 0, 'S', 'N') || '|' || COALESCE(EM_EXECUCAO, '-')",
                       "QOR_SERVICO_EXECUCAO ORDER BY CDPONTOENTRADA"),
              "010|11|SUCESSO|SSS|-\n"
              "020|21|ERRO_COMPILACAO|SSS|-\n"
              "030|31|ERRO_EXECUCAO|SSS|-\n");
    // The message is the error the log shows for the run.
    const std::string mensagem =
        Consulta(db, "REPLACE(REPLACE(MENSAGEM, ASCII_CHAR(13), ''), ASCII_CHAR(10), '/')",
                 "QOR_SERVICO_EXECUCAO WHERE CDPONTOENTRADA = '030'");
    EXPECT_EQ(mensagem,
              "Erro desconhecido.//Camada: Utils/Evento: TQor_Compilador_Executor.Executar/"
              "Erro: Sem saldo/Linha: 1:7\n");
    // A clean stop takes the instance off the list.
    EXPECT_EQ(Consulta(db, "COUNT(*)", "QOR_SERVICO_INSTANCIA"), "0\n");
}

// kill -9 in the middle of a run, then a restart: the memory file is whole, the run is found
// and recorded as interrupted, and no program runs twice for one due time (not even when the
// memory file is lost: the claim in the database holds).
TEST(ProducaoServico, KillInTheMiddleOfARunThenRestart) {
    test::FirebirdDb db;
    test::ServicoEmTeste servico;
    const std::string liberar = servico.Arquivo("liberar");
    db.Isql(test::ProgramaSql(1, "010", "Longo", Esperando(liberar), {{11, 0}}) +
            test::ProgramaSql(2, "020", "Curto", "begin end.", {{21, 0}}));
    servico.Iniciar(db.path());
    ASSERT_TRUE(servico.EsperarSaida("Finalizado PA: 020 - Curto", 20s));
    ASSERT_TRUE(servico.EsperarSaida("Iniciado PA: 010 - Longo", 20s));
    const pid_t morto = servico.Pid();
    servico.Matar();

    const std::string memoria = test::ReadFile(servico.Arquivo("quorvaneservice.mem"));
    EXPECT_TRUE(std::regex_match(memoria,
                                 std::regex(R"(((11|21)=\d\d/\d\d/\d{4}( \d\d:\d\d:00)?\r\n){2})")))
        << memoria;
    // Whatever the hour, the rows stay due only in the hour they ran in: restarted in the same
    // hour nothing runs again; with the memory file gone the claims still say so.
    fs::remove(servico.Arquivo("quorvaneservice.mem"));
    test::WriteFile(liberar, "1");
    fs::rename(servico.Arquivo("servico.log"), servico.Arquivo("antes.log"));
    servico.Iniciar(db.path());
    ASSERT_TRUE(servico.EsperarSaida("Conectado no servidor e carregado 2 PA", 20s));
    ASSERT_TRUE(servico.EsperarSaida("O seguinte PA já foi iniciado por outra instância", 20s, 2))
        << servico.Saida();
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(servico.Parar(), 0);
    const std::string log = servico.Log();
    EXPECT_EQ(test::Contar(log, "Iniciado PA:"), 0) << log;
    EXPECT_EQ(test::Contar(log,
                           "| Erro | Execução não concluída encontrada no histórico: PA 010, "
                           "iniciado em "),
              1)
        << log;
    EXPECT_NE(log.find(":" + std::to_string(morto) + "; registrada como interrompida."),
              std::string::npos);
    EXPECT_EQ(
        Consulta(db, "CDPONTOENTRADA || '|' || RESULTADO || '|' || COALESCE(EM_EXECUCAO, '-')",
                 "QOR_SERVICO_EXECUCAO ORDER BY CDPONTOENTRADA"),
        "010|INTERROMPIDO|-\n020|SUCESSO|-\n");
}

// A program in an endless loop: the other programs keep their times; a maximum run time from
// the settings stops it; so does the second SIGTERM, after which the service ends.
TEST(ProducaoServico, RunawayProgramsAreStoppedAtTheirNextStatement) {
    test::FirebirdDb db;
    db.Isql(test::ProgramaSql(1, "010", "Sem fim", "begin while True do ; end.", {{11, 0}}) +
            test::ProgramaSql(2, "020", "Sem fim limitado",
                              "var i: Integer; begin while True do Inc(i); end.", {{21, 0}}) +
            test::ProgramaSql(3, "030", "Normal", "begin WriteLn('normal'); end.", {{31, 0}}));
    test::ServicoEmTeste servico;
    test::WriteFile(servico.Arquivo("quorvaneservice.ini"), "[TempoMaximo]\n020 = 1\n");
    servico.Iniciar(db.path());
    ASSERT_TRUE(servico.EsperarSaida("Finalizado PA: 030 - Normal", 20s));
    ASSERT_TRUE(servico.EsperarSaida("Finalizado PA: 020 - Sem fim limitado", 20s));
    servico.Sinal(SIGTERM);
    ASSERT_TRUE(
        servico.EsperarSaida("Aguardando o seguinte PA finalizar sua execução: 010 - Sem fim"));
    EXPECT_EQ(servico.Aguardar(500ms), -1) << "the first SIGTERM waits for the program";
    ASSERT_EQ(servico.Parar(), 0);
    const std::string log = servico.Log();
    EXPECT_EQ(test::Contar(log,
                           "| Erro | O seguinte PA excedeu o tempo máximo de execução (1 "
                           "segundos) e será interrompido: 020 - Sem fim limitado\r\n"),
              1)
        << log;
    EXPECT_EQ(
        test::Contar(log, "| Info | Solicitada a interrupção do seguinte PA: 010 - Sem fim\r\n"),
        1);
    EXPECT_EQ(test::Contar(log, "Erro: Execução interrompida a pedido"), 2);
    EXPECT_TRUE(log.ends_with("| Info | Aplicação finalizada\r\n"));
    EXPECT_EQ(Consulta(db, "CDPONTOENTRADA || '|' || RESULTADO", "QOR_SERVICO_EXECUCAO ORDER BY 1"),
              "010|INTERROMPIDO\n020|INTERROMPIDO\n030|SUCESSO\n");
}

// A statement that runs for minutes: a four-way cross join of a system table of hundreds of
// rows, as a SQL literal inside a script.
constexpr const char* kConsultaLonga =
    "'SELECT COUNT(*) FROM RDB$TYPES A CROSS JOIN RDB$TYPES B CROSS JOIN RDB$TYPES C CROSS "
    "JOIN RDB$TYPES D'";

// A run waiting on a long query is stopped by the maximum time within a moment: the query is
// cancelled. Its transaction is rolled back, and the run is interrupted even when the script
// catches the error: its handler is stopped at its first statement.
TEST(ProducaoServico, MaximumTimeCancelsTheRunningQuery) {
    test::FirebirdDb db;
    const std::string consulta =
        std::string("Q := PrepararQuery; Q.SQL.Text := ") + kConsultaLonga + "; ";
    db.Isql(test::ProgramaSql(
                1, "010", "Consulta longa",
                "var Q, I: TSQLQuery; begin IniciarTransacao; I := PrepararQuery; "
                "I.SQL.Text := 'INSERT INTO BA_EMPRESA (CDEMPRESA) VALUES (1)'; "
                "ExecutarOperacao(I); " +
                    consulta + "Q.Open; WriteLn('não chega aqui'); FinalizarTransacao(True); end.",
                {{11, 0}}) +
            test::ProgramaSql(2, "020", "Consulta longa tratada",
                              "var Q: TSQLQuery; begin " + consulta +
                                  "try Q.Open; except WriteLn('tratado'); end; end.",
                              {{21, 0}}));
    test::ServicoEmTeste servico;
    test::WriteFile(servico.Arquivo("quorvaneservice.ini"), "[TempoMaximo]\n010 = 1\n020 = 1\n");
    servico.Iniciar(db.path());
    for (const char* pa : {"010 - Consulta longa", "020 - Consulta longa tratada"}) {
        SCOPED_TRACE(pa);
        ASSERT_TRUE(servico.EsperarSaida(
            std::string("excedeu o tempo máximo de execução (1 segundos) e será interrompido: ") +
                pa,
            20s));
        const auto pedido = std::chrono::steady_clock::now();
        ASSERT_TRUE(servico.EsperarSaida(std::string("Finalizado PA: ") + pa, 20s));
        EXPECT_LT(std::chrono::steady_clock::now() - pedido, 3s);
    }
    ASSERT_EQ(servico.Parar(), 0);
    const std::string log = servico.Log();
    EXPECT_EQ(test::Contar(log, "não chega aqui"), 0) << log;
    EXPECT_EQ(test::Contar(log, "| Info | tratado\r\n"), 0) << log;
    EXPECT_EQ(test::Contar(log, "operation was cancelled"), 1) << log;
    EXPECT_EQ(test::Contar(log, "Erro: Execução interrompida a pedido"), 1) << log;
    EXPECT_EQ(Consulta(db,
                       "CDPONTOENTRADA || '|' || RESULTADO || '|' || IIF(DURACAO_MS < 4000, "
                       "'rápido', DURACAO_MS)",
                       "QOR_SERVICO_EXECUCAO ORDER BY 1"),
              "010|INTERROMPIDO|rápido\n020|INTERROMPIDO|rápido\n");
    EXPECT_EQ(Consulta(db, "COUNT(*)", "BA_EMPRESA"), "0\n");
}

// With a grace period the first SIGTERM is enough: the programs are asked to stop when it ends.
TEST(ProducaoServico, GracePeriodStopsRunningPrograms) {
    test::FirebirdDb db;
    db.Isql(
        test::ProgramaSql(1, "010", "Sem fim", "begin while True do Sleep(1000); end.", {{11, 0}}));
    test::ServicoEmTeste servico;
    test::WriteFile(servico.Arquivo("quorvaneservice.ini"), "[Servico]\nPrazoParadaSegundos=1\n");
    servico.Iniciar(db.path());
    ASSERT_TRUE(servico.EsperarSaida("Iniciado PA: 010 - Sem fim", 20s));
    servico.Sinal(SIGTERM);
    ASSERT_EQ(servico.Aguardar(20s), 0);
    EXPECT_EQ(test::Contar(servico.Log(), "Solicitada a interrupção do seguinte PA: 010 - Sem fim"),
              1);
}

// The password given with -passdb no longer shows in the process list; an empty -passdb takes
// it from the environment or the settings file. A server checks the password (the embedded
// engine would take any).
TEST(ProducaoServico, PasswordIsKeptOutOfTheProcessList) {
    if (const std::string motivo = test::ServidorFirebird::Indisponivel(); !motivo.empty())
        GTEST_SKIP() << motivo;
    test::ServidorFirebird servidor;
    struct Caso {
        const char* nome;
        std::string senha, ini;
        std::vector<std::string> env;
    } casos[] = {
        {"linha de comando", "masterkey", "", {}},
        {"ambiente", "", "", {"QUORVANE_PASSDB=masterkey"}},
        {"arquivo", "", "[Servico]\nSenhaBanco = masterkey\n", {}},
        {"errada", "", "[Servico]\nSenhaBanco = errada\n", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string banco =
            servidor.NovoBanco(std::string(c.nome) + ".fdb",
                               test::ProgramaSql(1, "010", "Certo", "begin end.", {{11, 0}}));
        test::ServicoEmTeste servico;
        if (!c.ini.empty()) test::WriteFile(servico.Arquivo("quorvaneservice.ini"), c.ini);
        servico.Iniciar(banco, "0", c.env, true, 50, c.senha);
        if (std::string(c.nome) == "errada") {
            ASSERT_TRUE(servico.EsperarSaida("Your user name and password are not defined", 20s))
                << servico.Saida();
            ASSERT_EQ(servico.Parar(), 0);
            continue;
        }
        ASSERT_TRUE(servico.EsperarSaida("Finalizado PA: 010 - Certo", 20s)) << servico.Saida();
        std::string linha = test::ReadFile("/proc/" + std::to_string(servico.Pid()) + "/cmdline");
        std::replace(linha.begin(), linha.end(), '\0', ' ');
        EXPECT_EQ(linha.find("masterkey"), std::string::npos) << linha;
        EXPECT_NE(linha.find("-passdb"), std::string::npos) << linha;
        ASSERT_EQ(servico.Parar(), 0);
        EXPECT_EQ(servico.Log().find("masterkey"), std::string::npos);
    }
}

// Under systemd (Type=notify): ready once the loop runs, watchdog pings from the loop, and
// stopping when asked to stop.
TEST(ProducaoServico, TellsSystemdItIsReadyAliveAndStopping) {
    test::ServicoEmTeste servico;
    const std::string caminho = servico.Arquivo("notify.sock");
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    std::strncpy(endereco.sun_path, caminho.c_str(), sizeof endereco.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    timeval espera{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    auto receber = [&] {
        char buf[512];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("(nada)");
    };
    servico.Iniciar(servico.Arquivo("nao_existe.fdb"), "0", {"NOTIFY_SOCKET=" + caminho});
    EXPECT_EQ(receber(), "READY=1");
    EXPECT_EQ(receber(), "WATCHDOG=1");
    EXPECT_EQ(receber(), "WATCHDOG=1");
    servico.Sinal(SIGTERM);
    std::string mensagem;
    do mensagem = receber();
    while (mensagem == "WATCHDOG=1");
    EXPECT_EQ(mensagem, "STOPPING=1");
    EXPECT_EQ(servico.Aguardar(), 0);
    close(fd);
}

}  // namespace
}  // namespace qv
