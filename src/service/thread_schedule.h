#pragma once
// The schedule thread: one pass every 5 seconds; every reload interval it reloads the tasks
// from the database; on every pass it starts the due tasks. Asked to stop, it waits for the
// programs still running and ends with "Aplicação finalizada".
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "service/log.h"
#include "service/parametros.h"
#include "service/thread_generic.h"

namespace qv {

class TScheduleThread : public TGenericThread {
public:
    // Validates the command line (raises EParametros, which has printed the usage text) and
    // opens the log. Start() runs the loop.
    explicit TScheduleThread(FILE* saida = stdout);
    ~TScheduleThread() override;
    const char* ClassName() const override { return "TScheduleThread"; }

    const TParametros& Parametros() const { return *FParametros; }
    TLog& Log() { return *FLog; }

    // Milliseconds between passes: 5000, or the value of the environment variable
    // QUORVANE_PASS_MS (meant for tests only) when it holds a positive integer.
    static int IntervaloPassagemMs();

protected:
    void Execute() override;

    // One pass: the reload when the counter has reached the reload interval, then the due
    // checks. Errors are logged here and end the pass only.
    void ExecutarPassagem(int64_t& passagens);
    virtual void CarregarTasks();
    virtual void VerificarExecucoes();
    virtual void FinalizarTasks();

    void LogarExcecao(std::exception_ptr erro);
    void Escrever(TTipoLog tipo, const std::string& mensagem);

    std::unique_ptr<TParametros> FParametros;
    std::unique_ptr<TLog> FLog;
    // Held by a pass and by the executor-termination handler, which share the tasks.
    std::mutex FTarefas;

private:
    int intervalo_ms_;
};

}  // namespace qv
