/*
 * Keeps the run registry in two tables. QOR_SERVICO_INSTANCIA holds one row per instance, with its
 * host, process id and last sign of life; QOR_SERVICO_EXECUCAO holds one row per run. Every public
 * method that touches the database takes FTrava and goes through Usar, which opens the connection
 * lazily and drops it on a database error. Reivindicar inserts a run row inside a transaction and
 * relies on unique keys to lose a race. Finalizar writes the end of a run, or queues it in
 * FPendentes. Iniciar and Sinalizar find stale runs through MarcarInterrompidas.
 */
#include "service/registro_execucoes.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "db/sql_connection.h"
#include "db/sql_query.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/format.h"
#include "service/arquivo_memoria.h"
#include "service/esquema_servico.h"

namespace qv {
namespace {

// Text as the database (ISO 8859-1) can hold it: a character it lacks becomes "?", so that a
// message never keeps a run's end from being recorded.
std::string Gravavel(std::string_view texto) {
    // Makes a round trip: the text goes to UTF-8, down to Latin-1 with replacement, and back to
    // UTF-8. The result is still UTF-8 text, but it holds only characters Latin-1 has.
    return Latin1ToUtf8(Utf8ToLatin1(AnyToUtf8(texto), Unmappable::Replace));
}

std::string HostLocal() {
    char host[256] = {};
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even if
    // truncated. An error or an empty name falls back to "localhost".
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "localhost";
    return host;
}

// Whether a process of this host with that id is gone.
bool ProcessoTerminado(int pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// Matches a constraint name or error phrase anywhere in the exception's message text.
bool Contem(const std::exception& e, const char* texto) {
    return std::string(e.what()).find(texto) != std::string::npos;
}

// "the server's time minus the silence allowed", as SQL with a parameter :INATIVA (seconds).
constexpr const char* kLimiteSinal =
    "DATEADD(SECOND, -CAST(:INATIVA AS INTEGER), CURRENT_TIMESTAMP)";

// Runs of other instances that gave no sign of life within the silence allowed.
const std::string kSemSinal = std::string(
                                  "E.INSTANCIA <> :EU AND NOT EXISTS (SELECT 1 FROM "
                                  "QOR_SERVICO_INSTANCIA I WHERE I.NOME = E.INSTANCIA AND "
                                  "I.SINAL >= ") +
                              kLimiteSinal + ")";

}  // namespace

const char* ResultadoTexto(TResultadoExecucao resultado) {
    switch (resultado) {
        case TResultadoExecucao::Executando: return "EXECUTANDO";
        case TResultadoExecucao::Sucesso: return "SUCESSO";
        case TResultadoExecucao::ErroCompilacao: return "ERRO_COMPILACAO";
        case TResultadoExecucao::ErroExecucao: return "ERRO_EXECUCAO";
        case TResultadoExecucao::Interrompido: return "INTERROMPIDO";
    }
    return "?";
}

std::string ResultadoDescricao(const std::string& armazenado) {
    if (armazenado == "EXECUTANDO") return "em execução";
    if (armazenado == "SUCESSO") return "sucesso";
    if (armazenado == "ERRO_COMPILACAO") return "erro de compilação";
    if (armazenado == "ERRO_EXECUCAO") return "erro de execução";
    if (armazenado == "INTERROMPIDO") return "interrompido";
    return armazenado;
}

// FHost is read once here. FInstancia may later gain a ":pid" suffix in Iniciar.
TRegistroExecucoes::TRegistroExecucoes(TDadosConexao dados, std::string instancia,
                                       int inativa_segundos)
    : FDados(std::move(dados)),
      FInstancia(std::move(instancia)),
      FHost(HostLocal()),
      FInativaSegundos(inativa_segundos) {}

TRegistroExecucoes::~TRegistroExecucoes() = default;

std::string TRegistroExecucoes::Instancia() const {
    std::lock_guard<std::mutex> lock(FTrava);
    return FInstancia;
}

// Opens the connection on first use, or after Usar has dropped it. Callers already hold FTrava.
TSQLConnection& TRegistroExecucoes::Conexao() {
    if (!FConexao) FConexao = std::make_unique<TDBConnection>(FDados);
    return *FConexao->Connection();
}

template <class F>
auto TRegistroExecucoes::Usar(F f) {
    // The first use after a failure opens the connection before f runs and stamps FVoltaBanco;
    // Sinalizar uses that stamp. Only EDatabaseError drops the connection; other exceptions pass
    // through and leave it open.
    try {
        if (FSemBanco) {
            Conexao();
            FSemBanco = false;
            FVoltaBanco = std::chrono::steady_clock::now();
        }
        return f(Conexao());
    } catch (const EDatabaseError&) {
        // The attachment may be dead (server restarted, network gone): open a new one next time.
        FConexao.reset();
        FSemBanco = true;
        throw;
    }
}

// UPDATE OR INSERT matched on NOME overwrites any earlier row of the same name with this host and
// pid, and resets both INICIO and SINAL to the server's clock.
void TRegistroExecucoes::Anunciar(TSQLConnection& c) {
    TSQLQuery q(&c);
    q.SQL().Add(
        "UPDATE OR INSERT INTO QOR_SERVICO_INSTANCIA (NOME, HOST, PID, INICIO, SINAL) "
        "VALUES (:NOME, :HOST, :PID, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) MATCHING (NOME)");
    q.ParamByName("NOME").AsString(Gravavel(FInstancia));
    q.ParamByName("HOST").AsString(Gravavel(FHost));
    q.ParamByName("PID").AsInteger(getpid());
    q.ExecSQL();
}

std::vector<TExecucaoInterrompida> TRegistroExecucoes::MarcarInterrompidas(
    TSQLConnection& c, const std::string& condicao, const std::string& alvo,
    bool so_processos_terminados) {
    // Works in two phases. It first collects the candidates and closes the query, and only then
    // updates them one by one.
    std::vector<TExecucaoInterrompida> candidatas;
    {
        TSQLQuery q(&c);
        q.SQL().Add(
            "SELECT E.PKEXECUCAO, E.CDPONTOENTRADA, E.INSTANCIA, E.INICIO FROM "
            "QOR_SERVICO_EXECUCAO E WHERE E.EM_EXECUCAO IS NOT NULL AND (" +
            condicao + ") ORDER BY E.INICIO");
        // The condition may use any subset of :EU, :ALVO, :INATIVA and :HOST, so each parameter is
        // bound only when FindParam finds it in the SQL.
        if (TParam* p = q.Params().FindParam("EU")) p->AsString(Gravavel(FInstancia));
        if (TParam* p = q.Params().FindParam("ALVO")) p->AsString(Gravavel(alvo));
        if (TParam* p = q.Params().FindParam("INATIVA")) p->AsInteger(FInativaSegundos);
        if (TParam* p = q.Params().FindParam("HOST")) p->AsString(Gravavel(FHost));
        for (q.Open(); !q.Eof(); q.Next())
            candidatas.push_back({q.FieldByName("PKEXECUCAO").AsLargeInt(),
                                  q.FieldByName("CDPONTOENTRADA").AsString(),
                                  q.FieldByName("INSTANCIA").AsString(),
                                  q.FieldByName("INICIO").AsDateTime()});
    }
    std::vector<TExecucaoInterrompida> marcadas;
    for (const TExecucaoInterrompida& e : candidatas) {
        if (so_processos_terminados) {
            TSQLQuery q(&c);
            q.SQL().Add("SELECT PID FROM QOR_SERVICO_INSTANCIA WHERE NOME = :NOME");
            q.ParamByName("NOME").AsString(e.Instancia);
            q.Open();
            // A candidate is skipped when its instance row exists and its pid is not known to be
            // gone. A run whose instance has no row is marked.
            if (!q.Eof() && !ProcessoTerminado(q.FieldByName("PID").AsInteger())) continue;
        }
        TSQLQuery q(&c);
        q.SQL().Add(
            "UPDATE QOR_SERVICO_EXECUCAO SET RESULTADO = 'INTERROMPIDO', EM_EXECUCAO = NULL, "
            "MENSAGEM = :MENSAGEM WHERE PKEXECUCAO = :PK AND EM_EXECUCAO IS NOT NULL");
        q.ParamByName("MENSAGEM")
            .AsMemo(Gravavel("A execução não terminou: a instância " + e.Instancia +
                             " parou durante a execução (constatado pela instância " + FInstancia +
                             " em " + DateTimeToStr(Now()) + ")."));
        q.ParamByName("PK").AsLargeInt(e.PkExecucao);
        // Only a conflict or a deadlock is swallowed, which leaves that run out of the result. Any
        // other error aborts the whole pass.
        try {
            if (q.ExecSQL() == 1) marcadas.push_back(e);
        } catch (const EDatabaseError& erro) {
            // Another instance is recording the same run at this moment.
            if (!Contem(erro, "update conflicts") && !Contem(erro, "deadlock")) throw;
        }
    }
    return marcadas;
}

std::vector<TExecucaoInterrompida> TRegistroExecucoes::Iniciar(std::string& aviso) {
    std::lock_guard<std::mutex> lock(FTrava);
    return Usar([&](TSQLConnection& c) {
        // The tables are created first, because every later query in this method reads them.
        CriarEsquemaServico(c);
        // An instance of this name that still gives signs of life elsewhere keeps its name;
        // one that is gone was an earlier life of this one, whose unfinished runs are found.
        bool vida_anterior = false;
        {
            TSQLQuery q(&c);
            q.SQL().Add(std::string("SELECT HOST, PID, CASE WHEN SINAL >= ") + kLimiteSinal +
                        " THEN 1 ELSE 0 END AS VIVA FROM QOR_SERVICO_INSTANCIA WHERE NOME = :NOME");
            q.ParamByName("INATIVA").AsInteger(FInativaSegundos);
            q.ParamByName("NOME").AsString(Gravavel(FInstancia));
            q.Open();
            if (!q.Eof()) {
                const std::string host = q.FieldByName("HOST").AsString();
                const int pid = q.FieldByName("PID").AsInteger();
                const bool este_processo = host == FHost && pid == getpid();
                const bool terminado = host == FHost && ProcessoTerminado(pid);
                // The row counts as another live instance only if three things hold: its sign is
                // within the silence allowed, it is not a gone process of this host, and it is not
                // this very process. Example: name A is held by host h2, pid 40, with a recent
                // sign, and this process has pid 77; this process then becomes A:77 and marks no
                // earlier life.
                if (q.FieldByName("VIVA").AsInteger() == 1 && !terminado && !este_processo) {
                    const std::string antigo = FInstancia;
                    FInstancia += ":" + std::to_string(getpid());
                    aviso = "Já existe uma instância ativa com o nome " + antigo + " (" + host +
                            ", processo " + std::to_string(pid) +
                            "); esta instância usará o nome " + FInstancia + ".";
                } else {
                    // A stale or dead row of the same name was an earlier life of this instance.
                    // If the row is this process itself, for example when Iniciar runs again, its
                    // runs must not be marked.
                    vida_anterior = !este_processo;
                }
            }
        }
        std::vector<TExecucaoInterrompida> interrompidas;
        if (vida_anterior)
            interrompidas = MarcarInterrompidas(c, "E.INSTANCIA = :ALVO", FInstancia);
        Anunciar(c);
        // Marks runs of other instances registered on this host whose process no longer exists,
        // however recent their sign.
        for (auto& e : MarcarInterrompidas(
                 c,
                 "E.INSTANCIA <> :EU AND EXISTS (SELECT 1 FROM QOR_SERVICO_INSTANCIA I WHERE "
                 "I.NOME = E.INSTANCIA AND I.HOST = :HOST)",
                 {}, true))
            interrompidas.push_back(std::move(e));
        // kSemSinal also picks runs whose instance has no row at all, because NOT EXISTS holds
        // then. Rows removed by Sinalizar or by Encerrar are therefore covered.
        for (auto& e : MarcarInterrompidas(c, kSemSinal)) interrompidas.push_back(std::move(e));
        return interrompidas;
    });
}

std::vector<TExecucaoInterrompida> TRegistroExecucoes::Sinalizar() {
    std::lock_guard<std::mutex> lock(FTrava);
    return Usar([&](TSQLConnection& c) {
        TSQLQuery q(&c);
        q.SQL().Add(
            "UPDATE QOR_SERVICO_INSTANCIA SET SINAL = CURRENT_TIMESTAMP WHERE NOME = :NOME");
        q.ParamByName("NOME").AsString(Gravavel(FInstancia));
        // Taken for dead by another instance (a long silence): announced again.
        if (q.ExecSQL() == 0) Anunciar(c);
        std::vector<TExecucaoInterrompida> interrompidas;
        // Within FInativaSegundos after the database came back, only the sign of life is given.
        // The marking and the cleanup below are skipped.
        if (std::chrono::steady_clock::now() - FVoltaBanco < std::chrono::seconds(FInativaSegundos))
            return interrompidas;
        interrompidas = MarcarInterrompidas(c, kSemSinal);
        // Removes the rows of other instances that have been silent past the limit. This
        // instance's own row is kept even if its sign is stale.
        TSQLQuery limpar(&c);
        limpar.SQL().Add(std::string("DELETE FROM QOR_SERVICO_INSTANCIA WHERE NOME <> :EU AND "
                                     "SINAL < ") +
                         kLimiteSinal);
        limpar.ParamByName("EU").AsString(Gravavel(FInstancia));
        limpar.ParamByName("INATIVA").AsInteger(FInativaSegundos);
        limpar.ExecSQL();
        return interrompidas;
    });
}

TReivindicacao TRegistroExecucoes::Reivindicar(const TPedidoExecucao& pedido) {
    std::lock_guard<std::mutex> lock(FTrava);
    return Usar([&](TSQLConnection& c) {
        TReivindicacao r;
        {
            TSQLQuery q(&c);
            // The key is taken before the transaction starts. A lost claim reports PkExecucao 0
            // instead of this value.
            q.SQL().Add("SELECT NEXT VALUE FOR GEN_QOR_SERVICO_EXECUCAO AS PK FROM RDB$DATABASE");
            q.Open();
            r.PkExecucao = q.FieldByName("PK").AsLargeInt();
        }
        TDBXTransaction* tx = c.BeginTransaction();
        try {
            TSQLQuery q(&c);
            // EM_EXECUCAO receives the program key. A second open run of the same program
            // therefore hits UK_QOR_SERVICO_EXEC_EMEXEC, and a repeated schedule row and due time
            // hits UK_QOR_SERVICO_EXEC_PREVISTO.
            q.SQL().Add(
                "INSERT INTO QOR_SERVICO_EXECUCAO (PKEXECUCAO, FKPONTOENTRADA, "
                "FKPONTOENTRADA_AGENDA, CDPONTOENTRADA, PREVISTO, INSTANCIA, INICIO, RESULTADO, "
                "EM_EXECUCAO) VALUES (:PK, :PA, :AGENDA, :CD, :PREVISTO, :INSTANCIA, :INICIO, "
                "'EXECUTANDO', :PA)");
            q.ParamByName("PK").AsLargeInt(r.PkExecucao);
            q.ParamByName("PA").AsInteger(pedido.PkPontoEntrada);
            // A run by hand stores NULL for both the schedule row and the due time.
            if (pedido.PkAgenda != 0) {
                q.ParamByName("AGENDA").AsInteger(pedido.PkAgenda);
                q.ParamByName("PREVISTO").AsDateTime(pedido.Previsto);
            } else {
                q.ParamByName("AGENDA").SetNull(ftInteger);
                q.ParamByName("PREVISTO").SetNull(ftDateTime);
            }
            q.ParamByName("CD").AsString(Gravavel(pedido.CdPontoEntrada));
            q.ParamByName("INSTANCIA").AsString(Gravavel(FInstancia));
            q.ParamByName("INICIO").AsDateTime(Now());
            q.ExecSQL();
        } catch (const EDatabaseError& e) {
            c.RollbackIncompleteFreeAndNil(tx);
            // The violated key is told apart by its name in the message. The lookup of who holds
            // the claim runs after the rollback.
            const bool ja = Contem(e, "UK_QOR_SERVICO_EXEC_PREVISTO");
            if (!ja && !Contem(e, "UK_QOR_SERVICO_EXEC_EMEXEC")) throw;
            TSQLQuery quem(&c);
            if (ja) {
                r.Situacao = TReivindicacao::TSituacao::JaExecutada;
                quem.SQL().Add(
                    "SELECT INSTANCIA FROM QOR_SERVICO_EXECUCAO WHERE FKPONTOENTRADA_AGENDA = "
                    ":AGENDA AND PREVISTO = :PREVISTO");
                quem.ParamByName("AGENDA").AsInteger(pedido.PkAgenda);
                quem.ParamByName("PREVISTO").AsDateTime(pedido.Previsto);
            } else {
                r.Situacao = TReivindicacao::TSituacao::EmExecucao;
                quem.SQL().Add(
                    "SELECT INSTANCIA FROM QOR_SERVICO_EXECUCAO WHERE EM_EXECUCAO = :PA");
                quem.ParamByName("PA").AsInteger(pedido.PkPontoEntrada);
            }
            quem.Open();
            // Instancia stays empty when the holding row is no longer found.
            if (!quem.Eof()) r.Instancia = quem.FieldByName("INSTANCIA").AsString();
            r.PkExecucao = 0;
            return r;
        }
        try {
            // A periodic row runs an interval after the last end, whoever ran it. Read after the
            // insert: a run that ended before our claim could be taken is seen here.
            if (pedido.IntervaloMinutos >= 0) {
                TSQLQuery q(&c);
                q.SQL().Add(
                    "SELECT FIRST 1 FIM, INSTANCIA FROM QOR_SERVICO_EXECUCAO WHERE "
                    "FKPONTOENTRADA_AGENDA = :AGENDA AND FIM IS NOT NULL AND PKEXECUCAO <> :PK "
                    "ORDER BY FKPONTOENTRADA_AGENDA DESC, FIM DESC");
                q.ParamByName("AGENDA").AsInteger(pedido.PkAgenda);
                q.ParamByName("PK").AsLargeInt(r.PkExecucao);
                q.Open();
                if (!q.Eof()) {
                    const TDateTime fim = q.FieldByName("FIM").AsDateTime();
                    // TDateTime counts in days, so IntervaloMinutos / 1440.0 adds that many
                    // minutes and 1.0/86400 allows one second of slack. Example: a last end at
                    // 10:03 with an interval of 15 gives 10:18; a due minute of 10:15 is then
                    // Recente, while a due minute of 10:18 wins.
                    const TDateTime proxima =
                        RemoverSegundos(fim + pedido.IntervaloMinutos / 1440.0);
                    if (proxima > pedido.Previsto + 1.0 / 86400) {
                        r.Situacao = TReivindicacao::TSituacao::Recente;
                        r.Instancia = q.FieldByName("INSTANCIA").AsString();
                        r.Fim = fim;
                        r.PkExecucao = 0;
                    }
                }
            }
            // Only a won claim commits the inserted row. A Recente claim is rolled back, so its
            // row never remains.
            if (r.Situacao == TReivindicacao::TSituacao::Ganha)
                c.CommitFreeAndNil(tx);
            else
                c.RollbackFreeAndNil(tx);
        } catch (...) {
            // Any failure after the insert, including one during the commit, rolls back the open
            // transaction before the error is raised again.
            c.RollbackIncompleteFreeAndNil(tx);
            throw;
        }
        return r;
    });
}

void TRegistroExecucoes::GravarFim(TSQLConnection& c, const TFim& fim) {
    TSQLQuery q(&c);
    q.SQL().Add(
        "UPDATE QOR_SERVICO_EXECUCAO SET FIM = :FIM, DURACAO_MS = :DURACAO, RESULTADO = "
        ":RESULTADO, MENSAGEM = :MENSAGEM, EM_EXECUCAO = NULL WHERE PKEXECUCAO = :PK");
    q.ParamByName("FIM").AsDateTime(fim.Fim);
    q.ParamByName("DURACAO").AsLargeInt(fim.DuracaoMs);
    q.ParamByName("RESULTADO").AsString(ResultadoTexto(fim.Resultado));
    // An empty message is stored as NULL rather than as an empty memo.
    if (fim.Mensagem.empty())
        q.ParamByName("MENSAGEM").SetNull(ftMemo);
    else
        q.ParamByName("MENSAGEM").AsMemo(Gravavel(fim.Mensagem));
    q.ParamByName("PK").AsLargeInt(fim.Pk);
    q.ExecSQL();
}

bool TRegistroExecucoes::Finalizar(int64_t pk_execucao, TResultadoExecucao resultado,
                                   const std::string& mensagem, TDateTime fim, int64_t duracao_ms) {
    std::lock_guard<std::mutex> lock(FTrava);
    TFim registro{pk_execucao, resultado, mensagem, fim, duracao_ms};
    try {
        Usar([&](TSQLConnection& c) {
            GravarFim(c, registro);
            return 0;
        });
        return true;
    } catch (const Exception&) {
        FPendentes.push_back(std::move(registro));
        return false;
    }
}

void TRegistroExecucoes::GravarPendentes() {
    std::lock_guard<std::mutex> lock(FTrava);
    if (FPendentes.empty()) return;
    Usar([&](TSQLConnection& c) {
        // Each end is removed only after it has been written. A failure part-way through leaves
        // the unwritten ones, still in order, for the next call.
        while (!FPendentes.empty()) {
            GravarFim(c, FPendentes.front());
            FPendentes.erase(FPendentes.begin());
        }
        return 0;
    });
}

size_t TRegistroExecucoes::Pendentes() const {
    std::lock_guard<std::mutex> lock(FTrava);
    return FPendentes.size();
}

int64_t TRegistroExecucoes::Aparar(int dias) {
    std::lock_guard<std::mutex> lock(FTrava);
    return Usar([&](TSQLConnection& c) -> int64_t {
        TSQLQuery q(&c);
        q.SQL().Add(
            "DELETE FROM QOR_SERVICO_EXECUCAO WHERE INICIO < :LIMITE AND EM_EXECUCAO IS NULL");
        // Now() - dias steps back whole days. Example: dias 30 keeps every run started within the
        // last 30 days. Runs still open are kept whatever their age.
        q.ParamByName("LIMITE").AsDateTime(Now() - dias);
        return q.ExecSQL();
    });
}

TDateTime TRegistroExecucoes::UltimoFim(int pk_agenda) {
    std::lock_guard<std::mutex> lock(FTrava);
    return Usar([&](TSQLConnection& c) -> TDateTime {
        TSQLQuery q(&c);
        // FIRST 1 with FIM DESC picks the latest end. Runs without FIM, whether still open or
        // marked interrupted, are ignored.
        q.SQL().Add(
            "SELECT FIRST 1 FIM FROM QOR_SERVICO_EXECUCAO WHERE FKPONTOENTRADA_AGENDA = :AGENDA "
            "AND FIM IS NOT NULL ORDER BY FKPONTOENTRADA_AGENDA DESC, FIM DESC");
        q.ParamByName("AGENDA").AsInteger(pk_agenda);
        q.Open();
        return q.Eof() ? 0 : q.FieldByName("FIM").AsDateTime();
    });
}

void TRegistroExecucoes::Encerrar() {
    std::lock_guard<std::mutex> lock(FTrava);
    Usar([&](TSQLConnection& c) {
        TSQLQuery q(&c);
        // Only the instance row is deleted. Runs still open under this name then match kSemSinal,
        // so another instance's next look marks them.
        q.SQL().Add("DELETE FROM QOR_SERVICO_INSTANCIA WHERE NOME = :NOME");
        q.ParamByName("NOME").AsString(Gravavel(FInstancia));
        q.ExecSQL();
        return 0;
    });
}

}  // namespace qv
