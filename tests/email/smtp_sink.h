#pragma once
// A real SMTP server for a test: scripts/smtp_sink.py (aiosmtpd) on a free loopback port,
// in one of its modes, optionally requiring AUTH with a user and password. Each message it
// accepts is read back as Python's e-mail parser sees it (the JSON that the script writes).
//
//   test::SmtpSink sink(test::SmtpSink::Modo::StartTls, "usuario", "segredo");
//   ... send to 127.0.0.1:sink.porta() ...
//   nlohmann::json m = sink.Esperar(1)[0];
//   m["headers"], m["to"], m["parts"][0]["payload_b64"] ...
#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qv::test {

// The test CA and the server certificate it signed (for localhost and 127.0.0.1), made once
// per test process with openssl.
struct CertificadosTeste {
    std::string ca, certificado, chave;
};
const CertificadosTeste& Certificados();

class SmtpSink {
public:
    enum class Modo { Plain, StartTls, Tls, Mudo };

    explicit SmtpSink(Modo modo, const std::string& usuario = "", const std::string& senha = "",
                      int porta = 0);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int porta() const { return porta_; }
    // False when the server could not start (a fixed port already taken).
    bool ativo() const { return porta_ > 0; }
    // Messages received so far.
    size_t Quantidade() const;
    // The messages from number `desde` on, once there are `n` of them (fails the test after
    // the limit); in the order they arrived.
    std::vector<nlohmann::json> Esperar(size_t n, size_t desde = 0,
                                        std::chrono::seconds limite = std::chrono::seconds(20));
    // The raw bytes of message `i` (0-based).
    std::string Bruta(size_t i) const;

private:
    TempDir dir_;
    pid_t pid_ = 0;
    int porta_ = 0;
};

// Base64 as the sink writes payloads.
std::string DecodificarBase64(const std::string& b64);

}  // namespace qv::test
