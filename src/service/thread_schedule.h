#pragma once
// The schedule thread: one pass every 5 seconds; every reload interval it reloads the tasks
// from the database; on every pass it starts the due tasks. Asked to stop, it waits for the
// programs still running and ends with "Aplicação finalizada".
//
// The tasks are shared with the termination handler of the executor threads, which runs on
// the main thread: a pass and the handler each hold FTarefas, so they never touch the same
// task at once. The shutdown waits for executor threads without holding it.
//
// With a run registry (SetRegistro) every due run is claimed in the database before its
// executor starts, so that it happens once across every instance of the service on that
// database; the loop gives the registry a sign of life, records the runs of instances that are
// gone as interrupted, keeps the history to its retention, and stops runs that pass their
// maximum time. Each pass and each second of the shutdown's waits pings systemd's watchdog.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "service/arquivo_memoria.h"
#include "service/configuracao_execucao.h"
#include "service/log.h"
#include "service/parametros.h"
#include "service/registro_execucoes.h"
#include "service/schedule_load.h"
#include "service/task_time.h"
#include "service/thread_generic.h"

namespace qv {

class TScheduleThread : public TGenericThread {
public:
    // Creates the executor thread for a task, suspended; the schedule thread attaches its
    // termination handler and starts it. The thread frees itself when it ends.
    using TFabricaExecutor = std::function<TGenericThread*(TTaskTime&)>;

    // Validates the command line (raises EParametros, which has printed the usage text) and
    // opens the log. Start() runs the loop.
    explicit TScheduleThread(FILE* saida = stdout);
    ~TScheduleThread() override;
    const char* ClassName() const override { return "TScheduleThread"; }

    const TParametros& Parametros() const { return *FParametros; }
    TLog& Log() { return *FLog; }
    void SetFabricaExecutor(TFabricaExecutor fabrica) { FFabricaExecutor = std::move(fabrica); }
    // Set before Start(); without a registry runs are not claimed nor recorded.
    void SetRegistro(std::shared_ptr<TRegistroExecucoes> registro,
                     std::shared_ptr<const TConfiguracaoExecucao> configuracao);

    // A warning logged (level Erro) right after the start-up record. Before Start().
    void AvisarNaPartida(std::string aviso) { FAvisosPartida.push_back(std::move(aviso)); }

    // Asks every running program to stop at its next statement (another thread may call it:
    // the second stop signal, the end of the stop's grace period).
    void PararExecucoes();

    // Milliseconds between passes: 5000, or the value of the environment variable
    // QUORVANE_PASS_MS (meant for tests only) when it holds an integer from 1 to 3600000.
    static int IntervaloPassagemMs();

protected:
    void Execute() override;

    // One pass: the reload when the counter has reached the reload interval, then the due
    // checks. Errors are logged here and end the pass only.
    void ExecutarPassagem(int64_t& passagens);
    // Brings FLista and FListaPendentes in line with the database; the programs and rows it
    // does not run, with why.
    virtual std::vector<TProblemaCarga> CarregarTasks();
    void Recarregar();
    void VerificarExecucoes();
    void ExecutarPA(TTaskTime& task);
    // Waits for the task's executor thread, if any, then frees the task.
    void FinalizarPA(TTaskTime* task);
    void OnTerminateThreadTask(TGenericThread& sender);

    void LogarExcecao(std::exception_ptr erro);
    // An error in scheduling one task, naming it.
    void LogarExcecao(std::exception_ptr erro, const TTaskTime& task);
    void LogarExcecaoTexto(const std::string& texto);
    void Escrever(TTipoLog tipo, const std::string& mensagem);

    // The registry's part of a pass, and of the shutdown's waits: start it when it has not
    // started, give a sign of life when due, write the ends kept while the database failed.
    // Errors are logged.
    void ManterRegistro();
    // Announces this instance (raises on database errors).
    void IniciarRegistro();
    // Claims the run of a due task; false (logged) when it is not this instance's to run.
    bool Reivindicar(TTaskTime& task);
    // Asks the runs past their program's maximum time to stop.
    void VerificarTempoMaximo();
    void Aparar();
    void AjustarPeriodicaNova(TTaskTime& task);
    void RelatarInterrompidas(const std::vector<TExecucaoInterrompida>& interrompidas);
    void EncerrarRegistro();

    std::vector<TTaskTime*> FLista;           // active tasks, freed explicitly
    std::vector<TTaskTime*> FListaPendentes;  // tasks of vanished programs still running
    std::unique_ptr<TParametros> FParametros;
    std::unique_ptr<TLog> FLog;
    std::shared_ptr<TArquivoMemoria> FMemoria;
    std::mutex FTarefas;
    // The load problems logged so far (TProblemaCarga::TextoLog); a problem is logged when
    // it first appears, not again at each reload while the row stays as it is.
    std::set<std::string> FProblemasAvisados;

    std::shared_ptr<TRegistroExecucoes> FRegistro;
    std::shared_ptr<const TConfiguracaoExecucao> FConfiguracao;

private:
    int FIntervaloMs;
    bool FRegistroIniciado = false;
    std::chrono::steady_clock::time_point FProximoSinal{};
    TFabricaExecutor FFabricaExecutor;
    std::vector<std::string> FAvisosPartida;
    // Ends of every executor started; the shutdown waits for all of them.
    std::vector<std::shared_ptr<const TThreadCompletion>> FExecutores;
};

// " <Mes> <Dia> <DiaSemana> <Hora> <Minuto>, Próx exec: <date and time>" of a periodic task.
std::string TextoProximaExecucao(const TTaskTime& task);
// An exception as the loop logs it: the message of the service's own exceptions, the class
// name and the message of any other.
std::string TextoExcecao(const std::exception_ptr& erro);

}  // namespace qv
