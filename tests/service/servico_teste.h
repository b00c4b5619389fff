#pragma once
// The real service binary for a test: a copy in a folder of its own (its log, memory file and
// settings file land there), started with the database options, a fast pass and the
// environment the test gives, then stopped and read back.
//
//   test::ServicoEmTeste servico;
//   servico.Iniciar(db.path());
//   ASSERT_TRUE(servico.EsperarSaida("Iniciado PA: 010 - Envio"));
//   servico.Parar();
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace qv::test {

using namespace std::chrono_literals;

// An INSERT of an autonomous program (active, type 1) and of its schedule rows, for Isql.
struct AgendaTeste {
    int pk;
    int tipo;  // 0 calendar, 1 periodic
    std::string mes = "*", dia = "*", dia_semana = "*", hora = "*", minuto = "*";
};
std::string ProgramaSql(int pk, const std::string& codigo, const std::string& nome,
                        const std::string& fonte, const std::vector<AgendaTeste>& agendas);
// A text as a SQL string literal.
std::string Literal(const std::string& texto);

// How many times `texto` occurs in `em`.
int Contar(const std::string& em, const std::string& texto);

class ServicoEmTeste {
public:
    // `programa` is the binary to copy (the service by default).
    explicit ServicoEmTeste(const std::string& programa = "quorvaneservice");
    ~ServicoEmTeste();  // kills a service still running
    ServicoEmTeste(const ServicoEmTeste&) = delete;
    ServicoEmTeste& operator=(const ServicoEmTeste&) = delete;

    // Starts the service on the database with a pass of `passagem_ms`; `extra_env` adds
    // "NAME=value" entries. With `logfile` the log goes to servico.log in the folder.
    void Iniciar(const std::string& pathdb, const std::string& reload = "0",
                 const std::vector<std::string>& extra_env = {}, bool logfile = true,
                 int passagem_ms = 50, const std::string& senha = "masterkey");
    // Starts with the argument list given after the program (and, before it, `prefixo`,
    // for a program that runs the service, such as prlimit).
    void IniciarCom(const std::vector<std::string>& argumentos,
                    const std::vector<std::string>& extra_env = {},
                    const std::vector<std::string>& prefixo = {});
    // Exit status, 128 + signal for a killed process, or -1 while it still runs at the limit.
    int Aguardar(std::chrono::milliseconds limite = 30s);
    // SIGTERM and the wait for the end; the exit status.
    int Parar(std::chrono::milliseconds limite = 30s);
    void Matar();  // SIGKILL and the wait
    void Sinal(int sinal) const;

    bool Rodando() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    const TempDir& Pasta() const { return dir_; }
    std::string Arquivo(const std::string& nome) const { return dir_.file(nome); }
    std::string Executavel() const { return exe_; }

    std::string Saida() const;  // standard output so far
    std::string Log() const;    // the log file
    // Waits until standard output holds `texto` at least `vezes` times.
    bool EsperarSaida(const std::string& texto, std::chrono::milliseconds limite = 30s,
                      int vezes = 1) const;

private:
    TempDir dir_;
    std::string exe_;
    std::string saida_;
    pid_t pid_ = 0;
};

// Waits until `cond` holds, polling; false at the limit.
template <class Cond>
bool Esperar(Cond cond, std::chrono::milliseconds limite = 30s) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= fim) return false;
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace qv::test
