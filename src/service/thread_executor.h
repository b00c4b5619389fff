#pragma once
// Runs one autonomous program once, in a thread of its own: its own database connection, a
// program container with the task's source, and the script host's compile-and-run. A program
// that does not compile, a script error and a connection failure all end the thread with an
// exception, which the schedule thread's termination handler logs. The thread frees itself.
//
// Nobody watches the service's console: the messages a script shows go to the log, with the
// executor thread as sender.
//
// The thread's terminate request asks the script to stop at its next statement and cancels
// the statement running on the program's connection, so that a run waiting on a long query
// stops too. A run whose stop was requested ends as interrupted whatever the script did
// afterwards (caught the error, finished normally): the thread then ends with the exception
// EExecucaoInterrompida unless it already ends with another. With a run registry the thread
// records the run's end (outcome, message, duration) in the run's row of the history before
// its termination handler runs.
#include <cstdint>
#include <mutex>
#include <optional>

#include "service/db_connection.h"
#include "service/thread_generic.h"

namespace qv {

class TLog;
class TRegistroExecucoes;
class TSQLConnection;
class TTaskTime;

class TExecutorThread : public TGenericThread {
public:
    // Suspended and self-freeing: the caller attaches the termination handler and starts it.
    // Without a log, the script's messages go to standard error.
    // The run's claim is read from the task now (TTaskTime::Execucao).
    explicit TExecutorThread(TTaskTime& ATaskTime, TLog* ALog = nullptr,
                             TRegistroExecucoes* ARegistro = nullptr);
    const char* ClassName() const override { return "TExecutorThread"; }

    TTaskTime& TaskTime() const { return FTaskTime; }
    // Where the program's connection goes; by default the service's command line.
    void SetDadosConexao(TDadosConexao dados) { FDadosConexao = std::move(dados); }

protected:
    void Execute() override;
    void TerminateRequested() override;

private:
    void ExecutarPrograma();
    void RegistrarFim(const std::exception_ptr& erro, double segundos);
    // The connection a stop request cancels: set while the program's connection is open.
    void DefinirConexaoAtiva(TSQLConnection* conexao);

    TTaskTime& FTaskTime;           // not owned; only its program's source is read
    TLog* FLog;                     // not owned; outlives the thread
    TRegistroExecucoes* FRegistro;  // not owned; outlives the thread
    int64_t FPkExecucao;
    std::optional<TDadosConexao> FDadosConexao;
    std::mutex FConexaoAtivaMutex;            // held while the connection is cancelled
    TSQLConnection* FConexaoAtiva = nullptr;  // guarded by FConexaoAtivaMutex
};

}  // namespace qv
