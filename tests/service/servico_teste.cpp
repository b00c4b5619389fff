/*
 * Helpers for seeding a database and driving a copied service binary as a child process.
 * ProgramaSql and Literal build INSERT scripts. ServicoEmTeste starts the copy with its standard
 * output going to a file, signals it and reaps it. pid_ is the only state: each start sets it,
 * Aguardar or Matar clear it once the child is reaped, and Rodando, Sinal and the destructor test
 * it.
 */
#include "servico_teste.h"

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/process.h"

namespace qv::test {

namespace fs = std::filesystem;

// Each single quote is doubled, the SQL escape, so d'agua becomes 'd''agua'.
std::string Literal(const std::string& texto) {
    std::string s = "'";
    for (char c : texto) s += c == '\'' ? std::string("''") : std::string(1, c);
    return s + "'";
}

std::string ProgramaSql(int pk, const std::string& codigo, const std::string& nome,
                        const std::string& fonte, const std::vector<AgendaTeste>& agendas) {
    std::string sql =
        "INSERT INTO QOR_PONTOENTRADA (PKPONTOENTRADA, CDPONTOENTRADA, DSPONTOENTRADA, "
        "CODIGO_FONTE, TPPONTOENTRADA, STATUS) VALUES (" +
        std::to_string(pk) + ", " + Literal(codigo) + ", " + Literal(nome) + ", " + Literal(fonte) +
        ", 1, 'A');\n";
    // Every schedule row points at the program through FKPONTOENTRADA = pk and is inserted active.
    for (const AgendaTeste& a : agendas)
        sql +=
            "INSERT INTO QOR_PONTOENTRADA_AGENDA (PKPONTOENTRADA_AGENDA, FKPONTOENTRADA, TIPO, "
            "MES, DIA, DIASEMANA, HORA, MINUTO, STATUS) VALUES (" +
            std::to_string(a.pk) + ", " + std::to_string(pk) + ", " + std::to_string(a.tipo) +
            ", " + Literal(a.mes) + ", " + Literal(a.dia) + ", " + Literal(a.dia_semana) + ", " +
            Literal(a.hora) + ", " + Literal(a.minuto) + ", 'A');\n";
    return sql;
}

int Contar(const std::string& em, const std::string& texto) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t p = em.find(texto); p != std::string::npos; p = em.find(texto, p + 1)) ++n;
    return n;
}

ServicoEmTeste::ServicoEmTeste(const std::string& programa)
    : exe_(dir_.file(programa)), saida_(dir_.file("stdout.txt")) {
    fs::copy_file(std::string(QV_BINARY_DIR) + "/" + programa, exe_);
    WriteFile(saida_, "");  // exists before a test may close the folder
}

ServicoEmTeste::~ServicoEmTeste() {
    // Only a child not yet reaped is killed; after a successful Aguardar there is nothing left to
    // do.
    if (pid_ > 0) Matar();
}

void ServicoEmTeste::Iniciar(const std::string& pathdb, const std::string& reload,
                             const std::vector<std::string>& extra_env, bool logfile,
                             int passagem_ms, const std::string& senha) {
    std::vector<std::string> args{"-pathdb", pathdb, "-userdb",     "SYSDBA",
                                  "-passdb", senha,  "-reloadtime", reload};
    if (logfile) args.insert(args.end(), {"-logfile", "servico.log"});
    std::vector<std::string> env{"QUORVANE_PASS_MS=" + std::to_string(passagem_ms)};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    IniciarCom(args, env);
}

void ServicoEmTeste::IniciarCom(const std::vector<std::string>& argumentos,
                                const std::vector<std::string>& extra_env,
                                const std::vector<std::string>& prefixo) {
    // The line is prefixo, then the copy, then the arguments, so with a prefix the copy runs as an
    // argument of the prefix program.
    std::vector<std::string> linha(prefixo);
    linha.push_back(exe_);
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    pid_ = StartProcess(linha, saida_, extra_env);
}

int ServicoEmTeste::Aguardar(std::chrono::milliseconds limite) {
    if (pid_ <= 0) return -1;
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        int status = 0;
        // The child is checked before the deadline, so even a zero limit reaps a process that has
        // already ended; a death by signal maps to 128 plus its number, e.g. 137 for SIGKILL.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // On -1 pid_ stays set, so Matar or the destructor can still kill the child.
            pid_ = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= fim) return -1;
        std::this_thread::sleep_for(10ms);
    }
}

int ServicoEmTeste::Parar(std::chrono::milliseconds limite) {
    Sinal(SIGTERM);
    // If the service outlives the limit, this returns -1 and the child stays recorded for the
    // destructor to kill.
    return Aguardar(limite);
}

void ServicoEmTeste::Matar() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

void ServicoEmTeste::Sinal(int sinal) const {
    if (pid_ > 0) kill(pid_, sinal);
}

std::string ServicoEmTeste::Saida() const { return ReadFile(saida_); }
std::string ServicoEmTeste::Log() const { return ReadFile(dir_.file("servico.log")); }

bool ServicoEmTeste::EsperarSaida(const std::string& texto, std::chrono::milliseconds limite,
                                  int vezes) const {
    // Esperar polls every 20 ms, and each poll rereads the whole output file.
    return Esperar([&] { return Contar(Saida(), texto) >= vezes; }, limite);
}

}  // namespace qv::test
