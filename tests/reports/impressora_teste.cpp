/*
 * Brings up a real IPP printer on loopback for tests and stops it again. The constructor first
 * takes a machine-wide file lock. When no Avahi process is alive, it starts a private system bus
 * and a loopback-only Avahi daemon. It then starts ippeveprinter on a free port, with its spool
 * inside the fixture's temporary directory. After each start it polls for a sign that the daemon
 * is ready, and throws with that daemon's log if none comes. Pids are kept in start order so the
 * destructor can stop them last-first and only then release the lock. Documentos lists the spooled
 * files, and Consultar asks the printer about one job over IPP.
 */
#include "impressora_teste.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/process.h"

namespace qv::test {

namespace {

// Binding to port 0 lets the kernel pick an unused loopback port, which getsockname reads back.
// The socket is closed before returning, so ippeveprinter can bind the same port with -p.
int PortaLivre() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    int port = ntohs(a.sin_port);
    close(s);
    return port;
}

// Returns true when something listens on the loopback port, meaning a blocking connect succeeds. A
// refused or failed connection gives false, which is what Esperar polls on.
bool Aceita(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Reads a pid from the file and probes it with signal 0, which checks that the process exists
// without sending anything. A missing or empty file, a pid of zero or less, or a dead process all
// give false.
bool ProcessoVivo(const std::string& pidFile) {
    std::ifstream in(pidFile);
    pid_t pid = 0;
    return (in >> pid) && pid > 0 && kill(pid, 0) == 0;
}

// Starts a daemon with its error output in its log as well (they report on standard error).
pid_t Iniciar(std::vector<std::string> args, const std::string& log,
              const std::vector<std::string>& env = {}) {
    // The shell gets the program as $0 and its arguments as $@, sends stderr to stdout and execs
    // the program. The returned pid is therefore the daemon itself, and the destructor's SIGTERM
    // reaches it.
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    return StartProcess(args, log, env);
}

// Polls up to 200 times, 50 ms apart, which gives a daemon about ten seconds to come up. The first
// true return ends the wait at once.
template <class F>
bool Esperar(F pronto) {
    for (int i = 0; i < 200; ++i) {
        if (pronto()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

ImpressoraTeste::ImpressoraTeste() {
    // Every fixture on the machine opens this same lock file. LOCK_EX blocks until the current
    // holder closes its descriptor, so fixtures in parallel test processes run one after another.
    lock_ = open("/tmp/quorvane-impressora-teste.lock", O_CREAT | O_RDWR, 0666);
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0)
        throw std::runtime_error("não foi possível travar a impressora de teste");
    std::vector<std::string> env;
    // An Avahi process that is already alive is reused. In that case env stays empty and
    // ippeveprinter talks to the machine's own bus.
    if (!ProcessoVivo("/run/avahi-daemon/pid")) {
        std::error_code ignorado;  // Avahi keeps its pid file there
        std::filesystem::create_directories("/run/avahi-daemon", ignorado);
        // A private system bus and an Avahi daemon that only speaks on loopback.
        std::string bus = dir_.file("bus");
        // The bus policy lets any user own any name and send or receive anything. This allows the
        // daemons started here to register and call each other with no further rules.
        std::ofstream(dir_.file("bus.conf"))
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << bus
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
               "<allow own=\"*\"/><allow send_type=\"method_call\"/><allow "
               "send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
        std::ofstream(dir_.file("avahi.conf"))
            << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
               "[publish]\npublish-hinfo=no\npublish-workstation=no\npublish-addresses=no\n";
        processos_.push_back(
            Iniciar({"/usr/bin/dbus-daemon", "--config-file=" + dir_.file("bus.conf"), "--nofork",
                     "--nopidfile"},
                    dir_.file("dbus.log")));
        // The bus socket file appears once dbus-daemon listens. Avahi is started only after that,
        // because its config enables the bus and it must find the socket.
        if (!Esperar([&] { return std::filesystem::exists(bus); }))
            throw std::runtime_error("o barramento de teste não subiu");
        // The same environment also goes to ippeveprinter below, so it announces itself through
        // the Avahi on this private bus.
        env.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus);
        processos_.push_back(Iniciar({"/usr/sbin/avahi-daemon", "-f", dir_.file("avahi.conf"),
                                      "--no-drop-root", "--no-chroot", "--no-rlimits"},
                                     dir_.file("avahi.log"), env));
        // Avahi's readiness is its pid file under /run/avahi-daemon, which is why that directory
        // is created above.
        if (!Esperar([&] { return ProcessoVivo("/run/avahi-daemon/pid"); }))
            throw std::runtime_error("o Avahi de teste não subiu: " +
                                     ReadFile(dir_.file("avahi.log")));
    }
    std::filesystem::create_directories(dir_.file("spool"));
    port_ = PortaLivre();
    // -k keeps each received document in the spool directory that Documentos reads.
    processos_.push_back(
        Iniciar({"/usr/sbin/ippeveprinter", "-p", std::to_string(port_), "-d", dir_.file("spool"),
                 "-k", "-f", "application/pdf", "-2", "-n", "localhost", "Impressora de Teste"},
                dir_.file("ipp.log"), env));
    // The printer counts as up once its port accepts a TCP connection.
    if (!Esperar([&] { return Aceita(port_); }))
        throw std::runtime_error("a impressora de teste não subiu: " +
                                 ReadFile(dir_.file("ipp.log")));
    // The /ipp/print resource here is also the path that Consultar posts its request to.
    uri_ = "ipp://localhost:" + std::to_string(port_) + "/ipp/print";
}

// Going in reverse stops the printer first, then Avahi, then the bus. Each waitpid reaps one
// process before the next is signalled.
ImpressoraTeste::~ImpressoraTeste() {
    for (auto it = processos_.rbegin(); it != processos_.rend(); ++it) {
        kill(*it, SIGTERM);
        int status = 0;
        waitpid(*it, &status, 0);
    }
    if (lock_ >= 0) close(lock_);  // releases the lock
}

// Only regular files are listed, sorted by full path. An empty spool gives an empty vector.
std::vector<std::string> ImpressoraTeste::Documentos() const {
    std::vector<std::string> docs;
    for (auto& e : std::filesystem::directory_iterator(dir_.file("spool")))
        if (e.is_regular_file()) docs.push_back(e.path().string());
    std::sort(docs.begin(), docs.end());
    return docs;
}

ImpressoraTeste::Trabalho ImpressoraTeste::Consultar(int job) const {
    Trabalho t;
    // Opens a new connection on every call, with one attempt and a 10-second timeout. If it fails,
    // the Trabalho keeps its defaults: 0 copies and empty strings.
    http_t* http = httpConnect2("localhost", port_, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 10000, nullptr);
    if (!http) return t;
    ipp_t* req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
    ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ipp_t* resp = cupsDoRequest(http, req, "/ipp/print");
    // A missing response, or an attribute that is absent or has another tag, leaves the matching
    // field at its default.
    if (resp) {
        if (ipp_attribute_t* a = ippFindAttribute(resp, "copies", IPP_TAG_INTEGER))
            t.copias = ippGetInteger(a, 0);
        // ippGetString points into resp, so its text is copied into the std::string before
        // ippDelete frees the response.
        if (ipp_attribute_t* a = ippFindAttribute(resp, "sides", IPP_TAG_KEYWORD))
            t.lados = ippGetString(a, 0, nullptr);
        if (ipp_attribute_t* a = ippFindAttribute(resp, "job-state", IPP_TAG_ENUM))
            t.estado = ippEnumString("job-state", ippGetInteger(a, 0));
        ippDelete(resp);
    }
    httpClose(http);
    return t;
}

}  // namespace qv::test
