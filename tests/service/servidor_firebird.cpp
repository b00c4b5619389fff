/*
 * Brings up a throwaway Firebird server for a test. A security-database template is built once per
 * test process and copied into each server's own root folder, along with links to the package's
 * files. Each root gets a configuration that pins a free loopback port. Iniciar launches the
 * server binary with that root and polls the port until it answers. Parar stops it and keeps the
 * port, so the same server can be started again. NovoBanco builds a database file and places it
 * under data, and Isql runs statements against it through the server.
 */
#include "servidor_firebird.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/firebird_db.h"
#include "support/process.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kServidor = "/usr/sbin/firebird";
// The package tree whose plugins, messages and character-set files each root links or copies.
constexpr const char* kRaizPacote = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// A port nobody listens on now.
int PortaLivre() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, so bind lets the kernel pick an unused one, which getsockname
    // reads back; once the socket closes, the port is only known to have been free at that moment.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(a.sin_port);
}

bool Atende(int porta) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(porta));
    // A successful connect means something accepts on the port; Iniciar polls this as the sign the
    // server is ready.
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

std::string Executar(const std::string& comando, int& rc) {
    CommandResult r = RunCommand(comando);
    rc = r.exit_code;
    return r.output;
}

// The security database with SYSDBA / masterkey, made once per test process by the embedded
// engine under a configuration that names it, and copied for every server.
const std::string& SegurancaModelo() {
    // Function-local statics build the template once per process and keep its folder until exit;
    // if the lambda throws, the next call tries again.
    static TempDir dir;
    static const std::string caminho = [] {
        const std::string seguranca = dir.file("security3.fdb");
        for (const char* e : {"plugins", "intl", "firebird.msg", "plugins.conf"})
            fs::create_symlink(std::string(kRaizPacote) + "/" + e, dir.path() / e);
        WriteFile(dir.file("firebird.conf"), "SecurityDatabase = " + seguranca + "\n");
        fs::create_directory(dir.path() / "lock");
        WriteFile(dir.file("seg.sql"), "CREATE DATABASE '" + seguranca +
                                           "';\nCREATE USER SYSDBA PASSWORD 'masterkey';\n"
                                           "COMMIT;\n");
        int rc = 0;
        // FIREBIRD points the engine at this folder, so the firebird.conf written above decides
        // where the security database is created.
        const std::string out =
            Executar("FIREBIRD='" + dir.path().string() + "' FIREBIRD_LOCK='" + dir.file("lock") +
                         "' isql-fb -q -user SYSDBA -i '" + dir.file("seg.sql") + "' 2>&1",
                     rc);
        if (rc != 0) throw std::runtime_error("security database: " + out);
        return seguranca;
    }();
    return caminho;
}

}  // namespace

std::string ServidorFirebird::Indisponivel() {
    // An empty result means the server can run.
    if (access(kServidor, X_OK) != 0)
        return std::string(kServidor) + " is missing (Debian package firebird3.0-server)";
    return {};
}

ServidorFirebird::ServidorFirebird() {
    const fs::path raiz = dir_.path();
    for (const char* e : {"plugins", "lib", "firebird.msg", "plugins.conf"})
        fs::create_symlink(std::string(kRaizPacote) + "/" + e, raiz / e);
    for (const char* d : {"lock", "tmp", "data", "intl"}) fs::create_directory(raiz / d);
    // The character sets' module is refused through a linked folder: copied.
    for (const char* e : {"libfbintl.so", "fbintl.conf"})
        fs::copy_file(std::string(kRaizPacote) + "/intl/" + e, raiz / "intl" / e);
    // Each server gets its own copy of the template, so user changes made through one server never
    // touch another.
    fs::copy_file(SegurancaModelo(), raiz / "security3.fdb");
    // The port is chosen before the configuration is written because the file pins it; a later
    // Iniciar reuses it.
    porta_ = PortaLivre();
    WriteFile(dir_.file("firebird.conf"),
              "RemoteServicePort = " + std::to_string(porta_) +
                  "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = " +
                  dir_.file("security3.fdb") + "\nServerMode = Super\n");
    // Root runs the server as the package's own unprivileged user.
    if (geteuid() == 0) {
        if (const passwd* fb = getpwnam("firebird")) {
            como_firebird_ = true;
            // lchown changes the links themselves, not the package files they point to; the
            // iterator never yields raiz, hence the separate chown.
            for (const auto& e : fs::recursive_directory_iterator(raiz))
                lchown(e.path().c_str(), fb->pw_uid, fb->pw_gid);
            chown(raiz.c_str(), fb->pw_uid, fb->pw_gid);
        }
    }
    Iniciar();
}

ServidorFirebird::~ServidorFirebird() { Parar(); }

void ServidorFirebird::Iniciar() {
    // Calling it on a running server does nothing.
    if (pid_ > 0) return;
    std::vector<std::string> linha;
    if (como_firebird_)
        linha = {"/usr/bin/setpriv", "--reuid=firebird", "--regid=firebird", "--init-groups"};
    linha.push_back(kServidor);
    pid_ = StartProcess(linha, dir_.file("servidor.out"),
                        {"FIREBIRD=" + dir_.path().string(), "FIREBIRD_LOCK=" + dir_.file("lock"),
                         "FIREBIRD_TMP=" + dir_.file("tmp")});
    const auto limite = std::chrono::steady_clock::now() + 20s;
    // The port is polled every 20 ms for up to 20 s; a server that exits first is reported with
    // its console output and firebird.log.
    while (!Atende(porta_)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            throw std::runtime_error(
                "the Firebird server ended at start: " + ReadFile(dir_.file("servidor.out")) +
                ReadFile(dir_.file("firebird.log")));
        }
        if (std::chrono::steady_clock::now() > limite)
            throw std::runtime_error("the Firebird server does not answer on its port");
        std::this_thread::sleep_for(20ms);
    }
}

void ServidorFirebird::Parar() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto limite = std::chrono::steady_clock::now() + 15s;
    int status = 0;
    // SIGTERM gets 15 s; after that SIGKILL and a blocking wait, so the process is always reaped
    // before pid_ is cleared.
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > limite) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    pid_ = 0;
}

std::string ServidorFirebird::NovoBanco(const std::string& nome, const std::string& sql) {
    FirebirdDb modelo;
    if (!sql.empty()) modelo.Isql(sql);
    const fs::path destino = dir_.path() / "data" / nome;
    fs::copy_file(modelo.path(), destino);
    if (como_firebird_) {
        const passwd* fb = getpwnam("firebird");
        // When the server runs as the firebird user, the copied file must belong to it.
        chown(destino.c_str(), fb->pw_uid, fb->pw_gid);
    }
    return "127.0.0.1/" + std::to_string(porta_) + ":" + destino.string();
}

std::string ServidorFirebird::Isql(const std::string& banco, const std::string& sql) const {
    // The script name carries the process id.
    const std::string script = dir_.file("isql-" + std::to_string(getpid()) + ".sql");
    WriteFile(script, "SET NAMES UTF8;\nCONNECT '" + banco +
                          "' USER 'SYSDBA' PASSWORD 'masterkey';\n" + sql + "\nCOMMIT;\n");
    int rc = 0;
    const std::string out = Executar("isql-fb -q -b -m -i '" + script + "' 2>&1", rc);
    fs::remove(script);
    // A failing script records a nonfatal test failure, but the output is still returned so the
    // caller can inspect it.
    EXPECT_EQ(rc, 0) << "isql failed:\n" << out;
    return out;
}

}  // namespace qv::test
