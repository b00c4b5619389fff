// The service's entry: registers the script host's classes and routines, validates the
// command line through the schedule thread's constructor, reads the settings file, gives the
// schedule thread the run registry and the executor threads that run the programs, runs it and
// waits for it, executing meanwhile the termination notifications of the executor threads.
//
// SIGINT and SIGTERM (Ctrl+C) and SIGHUP (the console went away) stop the service after the
// running programs have finished; a second SIGINT or SIGTERM, or the end of the grace period of
// the settings, asks those programs to stop at their next statement. SIGQUIT (Ctrl+Break) is
// taken and changes nothing. The exit code is always 0. Under systemd (Type=notify) the
// service reports ready, pings the watchdog from its loop and reports stopping.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "db/finish_program.h"
#include "platform/exception.h"
#include "routines/rotinas_inicializacao.h"
#include "scripthost/inicializacao.h"
#include "service/configuracao_execucao.h"
#include "service/protecao_processo.h"
#include "service/registro_execucoes.h"
#include "service/systemd.h"
#include "service/thread_executor.h"
#include "service/thread_schedule.h"

namespace {

std::atomic<qv::TScheduleThread*> Schedule{nullptr};
std::atomic<bool> Encerrando{false};

sigset_t SinaisDoConsole() {
    sigset_t set;
    sigemptyset(&set);
    for (int sinal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) sigaddset(&set, sinal);
    return set;
}

// Plays the console control handler: every console signal is taken here, in order. The first
// stop signal asks the schedule thread to stop (it then waits for the running programs); a
// second SIGINT or SIGTERM, or the grace period's end, asks the programs to stop.
void TratarSinais(sigset_t set, int prazo_segundos) {
    using Relogio = std::chrono::steady_clock;
    bool parando = false;
    std::optional<Relogio::time_point> prazo;
    for (;;) {
        int sinal = 0;
        if (prazo) {
            const auto falta = std::max<Relogio::duration>(*prazo - Relogio::now(), {});
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count();
            timespec espera{static_cast<time_t>(ns / 1000000000),
                            static_cast<long>(ns % 1000000000)};
            sinal = sigtimedwait(&set, nullptr, &espera);
            if (sinal < 0) {
                if (errno == EAGAIN) {
                    prazo.reset();
                    if (qv::TScheduleThread* schedule = Schedule.load()) schedule->PararExecucoes();
                }
                continue;
            }
        } else if (sigwait(&set, &sinal) != 0) {
            continue;
        }
        if (sinal == SIGUSR1) {
            if (Encerrando.load()) return;
            continue;
        }
        if (sinal != SIGINT && sinal != SIGTERM && sinal != SIGHUP) continue;
        qv::TScheduleThread* schedule = Schedule.load();
        if (!schedule) continue;
        if (!parando) {
            parando = true;
            qv::NotificarSystemd("STOPPING=1");
            schedule->Terminate();
            if (prazo_segundos > 0) prazo = Relogio::now() + std::chrono::seconds(prazo_segundos);
        } else if (sinal != SIGHUP) {
            prazo.reset();
            schedule->PararExecucoes();
        }
    }
}

// What scripts look up by name is registered before any thread exists and released when
// the process leaves main.
struct Registros {
    Registros() { qv::RegistrarInicializacao(qv::RegistrarRotinasBiblioteca); }
    ~Registros() { qv::FinalizarRegistros(); }
    Registros(const Registros&) = delete;
    Registros& operator=(const Registros&) = delete;
};

void EscreverLinha(const std::string& texto) {
    std::fwrite(texto.data(), 1, texto.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Programs run side by side, each in a thread of its own, and the allocator would give each
// thread an arena of its own and raise its thresholds to the largest block freed: after a
// burst of runs that memory stays with the process for good. Two arenas and fixed thresholds
// hand it back once the runs end (measured by bench/service/carga_200.sh). Called before any
// thread exists.
void LimitarMemoriaRetida() {
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

int Run(int argc, char** argv) {
    // No core dump nor tracing by other processes of the user; the arguments copied, then the
    // password blanked in the process list.
    qv::ProtegerProcesso(argc, argv);
    LimitarMemoriaRetida();
    const Registros registros;
    // A console that went away must not kill the process on its next record: the service
    // still has to wait for the running programs. Nor may a log file at the size limit.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    // Blocked before any thread exists, so every thread inherits the mask and the console
    // signals reach only the handler thread.
    const sigset_t sinais = SinaisDoConsole();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    std::unique_ptr<qv::TScheduleThread> schedule;
    std::shared_ptr<const qv::TConfiguracaoExecucao> configuracao;
    std::shared_ptr<qv::TRegistroExecucoes> registro;
    try {
        schedule = std::make_unique<qv::TScheduleThread>();
        // Read once, before any other thread exists.
        configuracao = std::make_shared<const qv::TConfiguracaoExecucao>();
        registro = std::make_shared<qv::TRegistroExecucoes>(
            qv::TDadosConexao::DaLinhaDeComando(), configuracao->Instancia(),
            configuracao->InstanciaInativaSegundos());
        if (std::string aviso = qv::AvisoSenhaExposta(); !aviso.empty())
            schedule->AvisarNaPartida(std::move(aviso));
    } catch (const std::exception& e) {
        EscreverLinha(e.what());
        return 0;
    }

    qv::TLog& log = schedule->Log();
    schedule->SetRegistro(registro, configuracao);
    schedule->SetFabricaExecutor(
        [&log, reg = registro.get()](qv::TTaskTime& task) -> qv::TGenericThread* {
            return new qv::TExecutorThread(task, &log, reg);
        });

    std::thread tratador(TratarSinais, sinais, configuracao->PrazoParadaSegundos());
    Schedule.store(schedule.get());
    try {
        schedule->Start();
        schedule->WaitFor();
    } catch (const std::exception& e) { EscreverLinha(e.what()); }

    Encerrando.store(true);
    pthread_kill(tratador.native_handle(), SIGUSR1);
    tratador.join();
    Schedule.store(nullptr);
    schedule.reset();
    registro.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = Run(argc, argv);
    qv::FinishDatabaseProgram();
    return rc;
}
