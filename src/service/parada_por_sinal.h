#pragma once
// Stops the one run of a program in the foreground (quorvanescript run, quorvanereport) on
// SIGINT or SIGTERM, also once an embedded database is open: the embedded engine installs
// handlers of its own for these signals, which would swallow them. So the signals are blocked
// in every thread (the object is created before the program starts any thread; threads
// inherit the mask) and a thread of this object waits for them. The first one asks the run to
// stop: Pedido() becomes true (give it to script::SetThreadStopRequest on the thread that runs
// the script, or poll it) and the statement running on the run's connection is cancelled, so
// that the script raises at once and its transaction is rolled back. A second one ends the
// process at once with exit status 128 + signal, as a kill would: what was not committed is
// undone by the database.
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace qv {

class TSQLConnection;

class TParadaPorSinal {
public:
    TParadaPorSinal();   // blocks SIGINT and SIGTERM and starts waiting for them
    ~TParadaPorSinal();  // stops waiting; the signals stay blocked
    TParadaPorSinal(const TParadaPorSinal&) = delete;
    TParadaPorSinal& operator=(const TParadaPorSinal&) = delete;

    // The connection whose running statement a stop cancels; nullptr before it is closed.
    void DefinirConexao(TSQLConnection* conexao);
    const std::atomic<bool>& Pedido() const { return FPedido; }
    // The signal that asked for the stop; 0 while none has.
    int Sinal() const { return FSinal.load(); }
    // 128 + Sinal(): the exit status of a program stopped by a signal, as the shell reports it.
    int StatusSaida() const { return 128 + Sinal(); }
    // "SIGINT", "SIGTERM".
    static const char* NomeSinal(int sinal);

private:
    void Esperar();

    std::atomic<bool> FPedido{false};
    std::atomic<int> FSinal{0};
    std::atomic<bool> FFim{false};
    std::mutex FConexaoMutex;
    TSQLConnection* FConexao = nullptr;  // guarded by FConexaoMutex
    std::thread FThread;
};

}  // namespace qv
