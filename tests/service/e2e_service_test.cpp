// The real service binary on an embedded database, with autonomous programs that really run:
// a periodic program writing rows in its own transaction, a program that does not compile, a
// program that fails while it runs, and two programs running at the same time while the
// service is asked to stop. The log is read back record by record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/firebird_db.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One log record; messages of several lines keep their CR LF.
struct Registro {
    std::string classe;  // sender class, without the padding
    std::string thread;
    std::string data, hora;
    std::string tipo;
    std::string mensagem;
};

std::vector<Registro> LerRegistros(const std::string& log) {
    static const std::regex cabecalho(
        R"(^(.{16}): (\d+) *\| (\d\d/\d\d/\d{4}) \| (\d\d:\d\d:\d\d) \| (Info|Erro) \| (.*)$)");
    std::vector<Registro> registros;
    size_t inicio = 0;
    while (inicio < log.size()) {
        size_t fim = log.find("\r\n", inicio);
        if (fim == std::string::npos) fim = log.size();
        const std::string linha = log.substr(inicio, fim - inicio);
        inicio = fim + 2;
        std::smatch m;
        if (std::regex_match(linha, m, cabecalho)) {
            std::string classe = m[1];
            classe.erase(classe.find_last_not_of(' ') + 1);
            registros.push_back({classe, m[2], m[3], m[4], m[5], m[6]});
        } else if (!registros.empty()) {
            registros.back().mensagem += "\r\n" + linha;
        } else {
            ADD_FAILURE() << "line outside any record: " << linha;
        }
    }
    return registros;
}

// "<sender> | <level> | <message>", the parts of a record that do not change between runs.
std::string Resumo(const Registro& r) { return r.classe + " | " + r.tipo + " | " + r.mensagem; }

// The next execution a periodic task computes at the moment of this record: its minute.
std::string ProximaNoMinutoDe(const Registro& r) {
    const std::string hhmm = r.hora.substr(0, 5);
    return hhmm == "00:00" ? r.data : r.data + " " + hhmm + ":00";
}

std::string Sql(const std::string& texto) {
    std::string s = "'";
    for (char c : texto) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

class E2EService : public testing::Test {
protected:
    void SetUp() override { fs::copy_file(std::string(QV_BINARY_DIR) + "/quorvaneservice", exe_); }

    void TearDown() override {
        if (pid_ > 0 && Aguardar(0ms) == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // A program with one schedule row; periodic rows run every HORA:MINUTO after the last end.
    // The rows are written when the service starts.
    void Programa(int pk, const std::string& codigo, const std::string& nome,
                  const std::string& fonte, bool periodico) {
        sql_ +=
            ("INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
             "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (" +
             std::to_string(pk) + ", " + Sql(codigo) + ", " + Sql(nome) + ", " + Sql(fonte) +
             ", 1, 'A');\n"
             "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, "
             "TIPO, HORA, MINUTO, STATUS) VALUES (" +
             std::to_string(pk * 10) + ", " + std::to_string(pk) + ", " +
             (periodico ? "1, '0', '0'" : "0, '*', '*'") + ", 'A');\n");
    }

    // Starts the service with one reload only and a pass every 50 ms.
    void Iniciar() {
        db_.Isql(sql_);
        const std::vector<std::string> args{exe_,
                                            "-pathdb",
                                            db_.path(),
                                            "-userdb",
                                            test::FirebirdDb::user(),
                                            "-passdb",
                                            test::FirebirdDb::password(),
                                            "-reloadtime",
                                            "0",
                                            "-logfile",
                                            "servico.log"};
        pid_ = test::StartProcess(args, saida_, {"QUORVANE_PASS_MS=50"});
        ASSERT_GT(pid_, 0);
        pid_instancia_ = pid_;
    }

    // Exit status, or -1 while the process is still running after the limit.
    int Aguardar(std::chrono::milliseconds limite = 20s) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        int status = 0;
        do {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < fim);
        return -1;
    }

    bool EsperarTexto(const std::string& arquivo, const std::string& texto,
                      std::chrono::milliseconds limite = 20s) {
        const auto fim = std::chrono::steady_clock::now() + limite;
        do {
            if (fs::exists(arquivo) && test::ReadFile(arquivo).find(texto) != std::string::npos)
                return true;
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < fim);
        return false;
    }
    bool EsperarLog(const std::string& texto) { return EsperarTexto(Log(), texto); }

    // Stops the service and returns its log records.
    std::vector<Registro> Parar() {
        kill(pid_, SIGTERM);
        EXPECT_EQ(Aguardar(), 0);
        return LerRegistros(test::ReadFile(Log()));
    }

    std::string Log() const { return dir_.file("servico.log"); }
    std::string Saida() const { return test::ReadFile(saida_); }

    // Rows of E2E_MOVIMENTO as "ID:ORIGEM:VALOR" lines, read after the service has ended.
    std::string Movimento() const {
        const std::string saida = db_.Isql(
            "SELECT '#' || ID || ':' || ORIGEM || ':' || COALESCE(VALOR, '') || '#' "
            "FROM E2E_MOVIMENTO ORDER BY ID;");
        std::string linhas;
        static const std::regex linha(R"(#([^#]*)#)");
        for (auto it = std::sregex_iterator(saida.begin(), saida.end(), linha);
             it != std::sregex_iterator(); ++it)
            linhas += (*it)[1].str() + "\n";
        return linhas;
    }

    std::string Inicio() const {
        return "TScheduleThread | Info | Iniciando a aplicação com os seguintes parâmetros: "
               "-pathdb " +
               db_.path() + " -userdb SYSDBA -passdb ****** -reloadtime 0 -logfile servico.log";
    }
    // The instance's name in the run history: host name and process id.
    std::string Instancia() const {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        return "TScheduleThread | Info | Instância: " + std::string(host) + ":" +
               std::to_string(pid_instancia_);
    }

    test::TempDir dir_;
    test::FirebirdDb db_;
    std::string exe_ = dir_.file("quorvaneservice");
    std::string saida_ = dir_.file("stdout.txt");
    pid_t pid_ = 0;
    pid_t pid_instancia_ = 0;
    std::string sql_ =
        "CREATE TABLE E2E_MOVIMENTO (ID INTEGER NOT NULL, ORIGEM VARCHAR(20), VALOR INTEGER);\n";
};

std::vector<std::string> Resumos(const std::vector<Registro>& r) {
    std::vector<std::string> s;
    for (const Registro& x : r) s.push_back(Resumo(x));
    return s;
}

// A periodic program runs right after the first reload: it groups and sums sales with the
// dataset routines, inserts one row per product in a transaction of its own, commits, writes its
// progress to the log as records of its thread, and gets its next execution from the end of the
// run; the memory file keeps it from a second run in the same minute.
TEST_F(E2EService, PeriodicProgramCommitsItsRowsAndIsRescheduled) {
    // A run that ends in the next minute would be due again at once; start early in a minute.
    const std::time_t agora = std::time(nullptr);
    const int segundo = std::localtime(&agora)->tm_sec;
    if (segundo >= 50) std::this_thread::sleep_for(std::chrono::seconds(61 - segundo));

    sql_ +=
        "CREATE TABLE E2E_VENDA (PRODUTO VARCHAR(10), VALOR INTEGER);\n"
        "INSERT INTO E2E_VENDA VALUES ('B', 5);\n"
        "INSERT INTO E2E_VENDA VALUES ('A', 10);\n"
        "INSERT INTO E2E_VENDA VALUES ('C', 3);\n"
        "INSERT INTO E2E_VENDA VALUES ('A', 7);\n";
    // One row per product: its sales summed up, and how many there were.
    Programa(1, "010", "Movimento diário", R"(var
  Q: TSQLQuery;
  Vendas, Produtos: TClientDataSet;
  Produto: string;
  Id: Integer;
begin
  Q := PrepararQuery;
  Q.SQL.Text := 'SELECT PRODUTO, VALOR FROM E2E_VENDA';
  Vendas := ExecutarConsultaCDS(Q);
  Produtos := CDSDistinct(Vendas, 'PRODUTO', '');
  IniciarTransacao;
  Q := PrepararQuery;
  try
    Q.SQL.Text := 'INSERT INTO E2E_MOVIMENTO (ID, ORIGEM, VALOR) VALUES (:ID, :ORIGEM, :VALOR)';
    Id := 0;
    while not Produtos.Eof do
    begin
      Id := Id + 1;
      Produto := Produtos.FieldByName('PRODUTO').AsString;
      Q.ParamByName('ID').AsInteger := Id;
      Q.ParamByName('ORIGEM').AsString :=
        Produto + ' × ' + Produtos.FieldByName('OCORRENCIAS').AsString;
      Q.ParamByName('VALOR').AsInteger :=
        Round(CDSSomarCampo(Vendas, 'SUM(VALOR)', 'PRODUTO = ' + QuotedStr(Produto)));
      ExecutarOperacao(Q);
      WriteLn('Produto ' + Produto + ' gravado');
      Produtos.Next;
    end;
  finally
    Q.Free;
    Produtos.Free;
    Vendas.Free;
  end;
  FinalizarTransacao(True);
  WriteLn('Transação confirmada');
end.)",
             true);
    Iniciar();
    ASSERT_TRUE(EsperarLog("Finalizado PA: 010 - Movimento diário"));
    std::this_thread::sleep_for(300ms);  // a few more passes: no second run in this minute
    std::vector<Registro> r = Parar();

    ASSERT_EQ(r.size(), 12u) << test::ReadFile(Log());
    EXPECT_EQ(Resumo(r[0]), Inicio());
    EXPECT_EQ(Resumo(r[1]), Instancia());
    r.erase(r.begin() + 1);
    EXPECT_EQ(Resumo(r[1]), "TScheduleThread | Info | Conectado no servidor e carregado 1 PA");
    // A zero interval (a run once after each load) is named once, as a notice.
    EXPECT_EQ(Resumo(r[2]),
              "TScheduleThread | Info | Agendamento do PA 010 - Movimento diário, linha de agenda "
              "10: intervalo zero: executa uma vez após a carga e não volta a ser devida.");
    r.erase(r.begin() + 2);
    EXPECT_EQ(Resumo(r[2]),
              "TScheduleThread | Info | PA 1: 010 - Movimento diário Config exec: "
              "* * * 0 0, Próx exec: " +
                  ProximaNoMinutoDe(r[2]));
    EXPECT_EQ(Resumo(r[3]), "TScheduleThread | Info | Iniciado PA: 010 - Movimento diário");
    const std::vector<std::string> progresso{"TExecutorThread | Info | Produto A gravado",
                                             "TExecutorThread | Info | Produto B gravado",
                                             "TExecutorThread | Info | Produto C gravado",
                                             "TExecutorThread | Info | Transação confirmada"};
    EXPECT_EQ(Resumos({r.begin() + 4, r.begin() + 8}), progresso);
    EXPECT_EQ(Resumo(r[8]),
              "TExecutorThread | Info | Finalizado PA: 010 - Movimento diário, "
              "Próx exec: " +
                  ProximaNoMinutoDe(r[8]));
    EXPECT_NE(r[8].thread, r[3].thread);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(r[i].thread, r[8].thread) << i;
    EXPECT_EQ(Resumo(r[9]), "TScheduleThread | Info | Aplicação finalizada");
    EXPECT_EQ(test::ReadFile(dir_.file("quorvaneservice.mem")).rfind("10=", 0), 0u);
    // Standard output carries the same records.
    EXPECT_NE(Saida().find("| Info | Transação confirmada\n"), std::string::npos) << Saida();
    EXPECT_EQ(Movimento(), "1:A × 2:17\n2:B × 1:5\n3:C × 1:3\n");
}

// The records of one program's run, in log order: its start, then whatever the executor thread
// logged.
std::vector<Registro> Execucao(const std::vector<Registro>& r, const std::string& pa) {
    std::vector<Registro> saida;
    std::string executor;
    for (const Registro& x : r) {
        if (x.mensagem == "Iniciado PA: " + pa) saida.push_back(x);
        if (x.classe == "TExecutorThread" && x.mensagem.find("PA: " + pa) != std::string::npos)
            executor = x.thread;
    }
    for (const Registro& x : r)
        if (x.classe == "TExecutorThread" && x.thread == executor) saida.push_back(x);
    return saida;
}

// Each failure is logged at level Erro by the executor thread that ran the program, followed
// by the end of that run; the other programs are not disturbed.
TEST_F(E2EService, FailedRunsAreLoggedWithTheirMessages) {
    Programa(2, "020", "Não compila", "begin\n  WriteLn('nunca');\n  Total := 1;\nend.", false);
    Programa(3, "030", "Falha",
             "begin\n  WriteLn('antes da falha');\n"
             "  raise Exception.Create('Estoque negativo');\nend.",
             false);
    Programa(4, "040", "Tabela", R"(var Q: TSQLQuery;
begin
  Q := PrepararQuery;
  Q.SQL.Text := 'INSERT INTO E2E_INEXISTENTE (ID) VALUES (1)';
  ExecutarOperacao(Q);
end.)",
             false);
    Programa(5, "050", "Mensagem", "begin\n  MostrarMensagem('Backup concluído');\nend.", false);
    Iniciar();
    for (const char* pa : {"020 - Não compila", "030 - Falha", "040 - Tabela", "050 - Mensagem"})
        ASSERT_TRUE(EsperarLog(std::string("Finalizado PA: ") + pa)) << pa;
    const std::vector<Registro> r = Parar();
    const std::string log = test::ReadFile(Log());

    // The interpreter's own text between the fixed parts: one line, not empty.
    const std::vector<Registro> compila = Execucao(r, "020 - Não compila");
    ASSERT_EQ(compila.size(), 3u) << log;
    static const std::regex texto_compilador(
        "Ocorreu um erro ao compilar o código-fonte!\r\nErro: "
        "([^\r\n]+)\r\nLinha: ");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(compila[1].mensagem, m, texto_compilador)) << log;
    EXPECT_EQ(Resumos(compila),
              (std::vector<std::string>{
                  "TScheduleThread | Info | Iniciado PA: 020 - Não compila",
                  "TExecutorThread | Erro | Ocorreu uma exceção na execução de um PA!\r\n"
                  "PA: 020 - Não compila\r\n"
                  "Erro: Ocorreu um erro ao compilar o código-fonte!\r\n"
                  "Erro: " +
                      m[1].str() +
                      "\r\n"
                      "Linha: 3:3",
                  "TExecutorThread | Info | Finalizado PA: 020 - Não compila"}))
        << log;
    EXPECT_EQ(Resumos(Execucao(r, "030 - Falha")),
              (std::vector<std::string>{
                  "TScheduleThread | Info | Iniciado PA: 030 - Falha",
                  "TExecutorThread | Info | antes da falha",
                  "TExecutorThread | Erro | Ocorreu uma exceção na execução de um PA!\r\n"
                  "PA: 030 - Falha\r\n"
                  "Erro: Erro desconhecido.\r\n\r\n"
                  "Camada: Utils\r\n"
                  "Evento: TQor_Compilador_Executor.Executar\r\n"
                  "Erro: Estoque negativo\r\n"
                  "Linha: 3:3",
                  "TExecutorThread | Info | Finalizado PA: 030 - Falha"}))
        << log;
    // A database error inside a routine is wrapped where the script called it.
    const std::vector<Registro> tabela = Execucao(r, "040 - Tabela");
    ASSERT_EQ(tabela.size(), 3u) << log;
    EXPECT_EQ(tabela[1].tipo, "Erro");
    EXPECT_TRUE(tabela[1].mensagem.starts_with(
        "Ocorreu uma exceção na execução de um PA!\r\nPA: 040 - Tabela\r\n"
        "Erro: Erro desconhecido.\r\n\r\nCamada: Utils\r\n"
        "Evento: TQor_Compilador_Executor.CallAlloneMethod\r\nErro: "))
        << tabela[1].mensagem;
    EXPECT_NE(tabela[1].mensagem.find("E2E_INEXISTENTE"), std::string::npos);
    EXPECT_EQ(Resumo(tabela[2]), "TExecutorThread | Info | Finalizado PA: 040 - Tabela");
    // A message box nobody could close went to the log instead, as the running thread.
    const std::vector<Registro> mensagem = Execucao(r, "050 - Mensagem");
    ASSERT_GE(mensagem.size(), 3u) << log;
    EXPECT_EQ(mensagem[1].tipo, "Info");
    EXPECT_NE(mensagem[1].mensagem.find("Backup concluído"), std::string::npos);
    EXPECT_EQ(Resumo(mensagem.back()), "TExecutorThread | Info | Finalizado PA: 050 - Mensagem");

    EXPECT_EQ(log.find("nunca"), std::string::npos);
    EXPECT_EQ(Resumo(r.back()), "TScheduleThread | Info | Aplicação finalizada");
}

// Two programs run at the same time, each in its own transaction: the one that commits does
// not see the other's uncommitted row, and the other's row is rolled back when its run ends
// with the transaction still open. Stopping the service while that one still runs waits for
// it, and the process ends only after it has finished.
TEST_F(E2EService, ConcurrentRunsAndStopWaitingForTheRunningProgram) {
    const std::string inserido = dir_.file("inserido"), liberar = dir_.file("liberar");
    Programa(6, "060", "Desfaz", R"(var Q: TSQLQuery; L: TStringList; Pronto: Boolean;
begin
  IniciarTransacao;
  Q := PrepararQuery;
  Q.SQL.Text := 'INSERT INTO E2E_MOVIMENTO (ID, ORIGEM) VALUES (1, ''desfaz'')';
  ExecutarOperacao(Q);
  Q.Free;
  L := TStringList.Create;
  L.Add('1');
  L.SaveToFile(')" + inserido + R"(');
  Pronto := False;
  while not Pronto do
    try
      L.LoadFromFile(')" + liberar + R"(');
      Pronto := True;
    except
      Sleep(20);
    end;
  L.Free;
  WriteLn('desfaz: fim');
end.)",
             false);
    Programa(7, "070", "Grava",
             R"(var Q: TSQLQuery; L: TStringList; Pronto: Boolean;
begin
  L := TStringList.Create;
  Pronto := False;
  while not Pronto do
    try
      L.LoadFromFile(')" +
                 inserido + R"(');
      Pronto := True;
    except
      Sleep(20);
    end;
  L.Free;
  IniciarTransacao;
  Q := PrepararQuery;
  Q.SQL.Text := 'INSERT INTO E2E_MOVIMENTO (ID, ORIGEM) VALUES (2, ''grava'')';
  ExecutarOperacao(Q);
  Q.SQL.Text := 'SELECT COUNT(*) AS N FROM E2E_MOVIMENTO';
  Q.Open;
  WriteLn('grava: vê ' + IntToStr(Q.FieldByName('N').AsInteger) + ' linha(s)');
  Q.Free;
  FinalizarTransacao(True);
end.)",
             false);
    Iniciar();
    ASSERT_TRUE(EsperarLog("Finalizado PA: 070 - Grava"));
    kill(pid_, SIGTERM);
    ASSERT_TRUE(EsperarLog("Aguardando o seguinte PA finalizar sua execução: 060 - Desfaz"));
    EXPECT_EQ(Aguardar(300ms), -1) << "the service ended while a program was running";
    test::WriteFile(liberar, "1");
    ASSERT_EQ(Aguardar(), 0);
    const std::vector<Registro> r = LerRegistros(test::ReadFile(Log()));

    const std::vector<std::string> esperado{
        Inicio(),
        Instancia(),
        "TScheduleThread | Info | Conectado no servidor e carregado 2 PA",
        "TScheduleThread | Info | PA 1: 060 - Desfaz",
        "TScheduleThread | Info | PA 2: 070 - Grava",
        "TScheduleThread | Info | Iniciado PA: 060 - Desfaz",
        "TScheduleThread | Info | Iniciado PA: 070 - Grava",
        "TExecutorThread | Info | grava: vê 1 linha(s)",
        "TExecutorThread | Info | Finalizado PA: 070 - Grava",
        "TScheduleThread | Info | Aguardando o seguinte PA finalizar sua execução: 060 - Desfaz",
        "TExecutorThread | Info | desfaz: fim",
        "TExecutorThread | Info | Finalizado PA: 060 - Desfaz",
        "TScheduleThread | Info | Aplicação finalizada"};
    EXPECT_EQ(Resumos(r), esperado) << test::ReadFile(Log());
    EXPECT_EQ(Movimento(), "2:grava:\n");
}

}  // namespace
}  // namespace qv
