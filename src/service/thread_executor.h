#pragma once
// Runs one autonomous program once, in a thread of its own: its own database connection, a
// program container with the task's source, and the script host's compile-and-run. A program
// that does not compile, a script error and a connection failure all end the thread with an
// exception, which the schedule thread's termination handler logs. The thread frees itself.
//
// Nobody watches the service's console: the messages a script shows go to the log, with the
// executor thread as sender.
//
// The thread's terminate request asks the script to stop at its next statement. With a run
// registry the thread records the run's end (outcome, message, duration) in the run's row of
// the history before its termination handler runs.
#include <cstdint>
#include <optional>

#include "service/db_connection.h"
#include "service/thread_generic.h"

namespace qv {

class TLog;
class TRegistroExecucoes;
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

private:
    void ExecutarPrograma();
    void RegistrarFim(const std::exception_ptr& erro, double segundos);

    TTaskTime& FTaskTime;           // not owned; only its program's source is read
    TLog* FLog;                     // not owned; outlives the thread
    TRegistroExecucoes* FRegistro;  // not owned; outlives the thread
    int64_t FPkExecucao;
    std::optional<TDadosConexao> FDadosConexao;
};

}  // namespace qv
