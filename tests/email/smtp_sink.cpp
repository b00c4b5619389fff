#include "email/smtp_sink.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/process.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kPython = "/usr/bin/python3";  // Debian's, where python3-aiosmtpd lives

int Rodar(const std::vector<std::string>& args, const std::string& saida) {
    pid_t pid = StartProcess(args, saida);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Nome(size_t i) {
    std::string n = std::to_string(i + 1);
    return std::string(n.size() < 4 ? 4 - n.size() : 0, '0') + n;
}

}  // namespace

const CertificadosTeste& Certificados() {
    // Lives to the end of the process: the files are read by servers started at any time.
    static TempDir* dir = new TempDir;
    static const CertificadosTeste c = [] {
        const std::string script = std::string(QV_SOURCE_DIR) + "/tests/email/make_test_certs.sh";
        const std::string pasta = dir->file("certs");
        if (Rodar({"/bin/bash", script, pasta}, dir->file("openssl.txt")) != 0)
            ADD_FAILURE() << "openssl could not make the test certificates";
        return CertificadosTeste{pasta + "/ca.pem", pasta + "/server.pem", pasta + "/server.key"};
    }();
    return c;
}

SmtpSink::SmtpSink(Modo modo, const std::string& usuario, const std::string& senha, int porta) {
    std::vector<std::string> args{kPython, std::string(QV_SOURCE_DIR) + "/scripts/smtp_sink.py",
                                  "--dir", dir_.file("mensagens")};
    if (porta) args.insert(args.end(), {"--port", std::to_string(porta)});
    switch (modo) {
        case Modo::Plain: break;
        case Modo::StartTls: args.insert(args.end(), {"--mode", "starttls"}); break;
        case Modo::Tls: args.insert(args.end(), {"--mode", "tls"}); break;
        case Modo::Mudo: args.push_back("--mute"); break;
    }
    if (modo == Modo::StartTls || modo == Modo::Tls)
        args.insert(args.end(),
                    {"--cert", Certificados().certificado, "--key", Certificados().chave});
    if (!usuario.empty()) args.insert(args.end(), {"--user", usuario, "--password", senha});
    const std::string saida = dir_.file("porta.txt");
    pid_ = StartProcess(args, saida);
    const auto fim = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < fim) {
        std::ifstream in(saida);
        std::string palavra;
        if (in >> palavra && palavra == "PORT" && in >> porta_) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return;  // could not start (port taken): ativo() is false
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the SMTP server did not start";
}

SmtpSink::~SmtpSink() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

size_t SmtpSink::Quantidade() const {
    size_t n = 0;
    while (fs::exists(dir_.file("mensagens/" + Nome(n) + ".json"))) ++n;
    return n;
}

std::vector<nlohmann::json> SmtpSink::Esperar(size_t n, size_t desde, std::chrono::seconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (Quantidade() < desde + n && std::chrono::steady_clock::now() < fim)
        std::this_thread::sleep_for(10ms);
    std::vector<nlohmann::json> r;
    for (size_t i = desde; i < Quantidade(); ++i)
        r.push_back(nlohmann::json::parse(ReadFile(dir_.file("mensagens/" + Nome(i) + ".json"))));
    EXPECT_EQ(r.size(), n) << "messages received";
    return r;
}

std::string SmtpSink::Bruta(size_t i) const {
    return ReadFile(dir_.file("mensagens/" + Nome(i) + ".eml"));
}

std::string DecodificarBase64(const std::string& b64) {
    auto valor = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : b64) {
        int v = valor(c);
        if (v < 0) continue;
        acc = acc << 6 | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace qv::test
