#pragma once
// The database as the arbiter of who runs what, and the run history, on a connection of the
// registry's own (never a script's, never inside a script's transaction).
//
// Before an instance starts a program it claims the run: a row in QOR_SERVICO_EXECUCAO under
// a unique key of schedule row and due time (a calendar row's clock hour, a periodic row's
// minute), with the program's key in EM_EXECUCAO while it runs (unique as well: one run of a
// program at a time, whatever the instance). A claim that collides is lost, and tells who has
// it. A periodic claim is also lost when any instance ended a run of that row less than the
// interval before the due minute. The same row then receives the run's end.
//
// Each instance announces itself in QOR_SERVICO_INSTANCIA and gives a sign of life
// (Sinalizar); the runs left unfinished by an instance that fell silent, or by a process of
// this host that no longer exists, are recorded as interrupted and free their programs.
//
// Thread-safe: the schedule thread, the executor threads (a run's end) and the operator's
// command use it; one lock serialises the use of the connection. A database error drops the
// connection, which the next call opens again, and reaches the caller; a run's end that
// cannot be written is kept and written by GravarPendentes.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "service/db_connection.h"

namespace qv {

class TSQLConnection;

enum class TResultadoExecucao { Executando, Sucesso, ErroCompilacao, ErroExecucao, Interrompido };
// "EXECUTANDO", "SUCESSO", "ERRO_COMPILACAO", "ERRO_EXECUCAO", "INTERROMPIDO": as stored.
const char* ResultadoTexto(TResultadoExecucao resultado);
// The outcome in words, for people: "sucesso", "erro de compilação"...; the stored text of an
// unknown value comes back unchanged.
std::string ResultadoDescricao(const std::string& armazenado);

// A run to claim.
struct TPedidoExecucao {
    int PkPontoEntrada = 0;
    std::string CdPontoEntrada;
    int PkAgenda = 0;           // 0: a run by hand, which only must not overlap another
    TDateTime Previsto = 0;     // the due time: a calendar row's hour, a periodic row's minute
    int IntervaloMinutos = -1;  // a periodic row's interval; -1 otherwise
};

struct TReivindicacao {
    enum class TSituacao {
        Ganha,        // this instance runs it: PkExecucao is the run's row
        JaExecutada,  // another instance claimed this row and due time
        EmExecucao,   // the program runs now in another instance (or by hand)
        Recente,      // a periodic run ended less than an interval ago (at Fim)
    };
    TSituacao Situacao = TSituacao::Ganha;
    int64_t PkExecucao = 0;
    std::string Instancia;  // who has it
    TDateTime Fim = 0;
};

// A run found unfinished, now recorded as interrupted.
struct TExecucaoInterrompida {
    int64_t PkExecucao = 0;
    std::string CdPontoEntrada;
    std::string Instancia;
    TDateTime Inicio = 0;
};

class TRegistroExecucoes {
public:
    // `inativa_segundos`: how long an instance may stay silent before it is taken for dead.
    TRegistroExecucoes(TDadosConexao dados, std::string instancia, int inativa_segundos);
    ~TRegistroExecucoes();
    TRegistroExecucoes(const TRegistroExecucoes&) = delete;
    TRegistroExecucoes& operator=(const TRegistroExecucoes&) = delete;

    // This instance's name (changed by Iniciar when another live instance has it).
    std::string Instancia() const;

    // Creates the tables when missing, announces this instance and records as interrupted the
    // runs left unfinished by instances that are gone (an earlier life of this one included).
    // `aviso` receives a notice when the name had to change. Raises on database errors.
    std::vector<TExecucaoInterrompida> Iniciar(std::string& aviso);
    // Sign of life, then the same look for instances gone silent. After this instance could not
    // reach the database, the look waits one silence period: the others, cut off just the
    // same, must have had the time to give their own sign of life again.
    std::vector<TExecucaoInterrompida> Sinalizar();
    // Raises on database errors (no run may start without its claim).
    TReivindicacao Reivindicar(const TPedidoExecucao& pedido);
    // Records a run's end (the message as logged; empty on success). False when the database
    // could not be reached: the end is kept for GravarPendentes.
    bool Finalizar(int64_t pk_execucao, TResultadoExecucao resultado, const std::string& mensagem,
                   TDateTime fim, int64_t duracao_ms);
    // Writes the ends kept by Finalizar; raises when the database still fails.
    void GravarPendentes();
    size_t Pendentes() const;
    // Deletes finished runs that started more than `dias` days ago; how many.
    int64_t Aparar(int dias);
    // When the last run of a schedule row ended, by any instance; 0 when none has.
    TDateTime UltimoFim(int pk_agenda);
    // A clean stop: this instance's row goes.
    void Encerrar();

private:
    struct TFim {
        int64_t Pk;
        TResultadoExecucao Resultado;
        std::string Mensagem;
        TDateTime Fim;
        int64_t DuracaoMs;
    };
    TSQLConnection& Conexao();
    // Runs `f` on the connection; a database error drops the connection and is raised again.
    template <class F>
    auto Usar(F f);
    void GravarFim(TSQLConnection& c, const TFim& fim);
    // Records as interrupted the unfinished runs that `condicao` picks (SQL over E, with the
    // parameters :EU, :ALVO, :INATIVA and :HOST); with `so_processos_terminados`, only those
    // whose instance is a process of this host that no longer exists.
    std::vector<TExecucaoInterrompida> MarcarInterrompidas(TSQLConnection& c,
                                                           const std::string& condicao,
                                                           const std::string& alvo = {},
                                                           bool so_processos_terminados = false);
    void Anunciar(TSQLConnection& c);

    TDadosConexao FDados;
    std::string FInstancia;
    std::string FHost;
    int FInativaSegundos;
    mutable std::mutex FTrava;
    std::unique_ptr<TDBConnection> FConexao;
    std::vector<TFim> FPendentes;
    bool FSemBanco = false;                               // the last use of the database failed
    std::chrono::steady_clock::time_point FVoltaBanco{};  // when it answered again
};

}  // namespace qv
