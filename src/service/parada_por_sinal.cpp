/*
 * Turns SIGINT and SIGTERM into a stop request. The constructor blocks both signals in the calling
 * thread and then starts a thread that takes them with sigwait. The first signal records itself in
 * FSinal, sets FPedido, and cancels the statement of the connection given to DefinirConexao, under
 * FConexaoMutex. A second signal writes a line to stderr and ends the process with status 128 +
 * signal. The destructor sets FFim before waking the thread, so the wake-up is not taken as a
 * stop.
 */
#include "service/parada_por_sinal.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "db/sql_connection.h"

namespace qv {
namespace {

sigset_t SinaisDeParada() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

TParadaPorSinal::TParadaPorSinal() {
    const sigset_t sinais = SinaisDeParada();
    // The mask is set before the thread is created, so the new thread inherits it and sigwait
    // receives the signals.
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    FThread = std::thread([this] { Esperar(); });
}

TParadaPorSinal::~TParadaPorSinal() {
    FFim.store(true);
    // Wakes the waiting thread (a signal sent to it alone, taken as the end).
    pthread_kill(FThread.native_handle(), SIGTERM);
    FThread.join();
}

void TParadaPorSinal::DefinirConexao(TSQLConnection* conexao) {
    std::lock_guard<std::mutex> lock(FConexaoMutex);
    FConexao = conexao;
    // A connection handed over after a stop was already requested is cancelled at once, so a late
    // connection cannot escape the stop.
    if (conexao && FPedido.load()) conexao->CancelStatements();
}

const char* TParadaPorSinal::NomeSinal(int sinal) {
    switch (sinal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "?";
    }
}

void TParadaPorSinal::Esperar() {
    const sigset_t sinais = SinaisDeParada();
    for (;;) {
        int sinal = 0;
        if (sigwait(&sinais, &sinal) != 0) continue;
        if (FFim.load()) return;
        if (FPedido.load()) {
            static const char kAgora[] = "Interrompido.\n";
            [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kAgora, sizeof kAgora - 1);
            _exit(128 + sinal);
        }
        FSinal.store(sinal);
        FPedido.store(true);
        std::lock_guard<std::mutex> lock(FConexaoMutex);
        if (FConexao) FConexao->CancelStatements();
    }
}

}  // namespace qv
