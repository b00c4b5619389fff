#pragma once
// The report designer as a small web application: an HTTP server on 127.0.0.1 that serves the
// designer's page and the calls it makes on the layout builder that holds the report (its
// layout, its datasets filled by the report's scripts, the working record).
//
// Only this machine reaches it, and only with the token made when the server starts: every
// request carries it (in the address or the X-Quorvane-Token header) or is refused with 403,
// so neither another local user nor a page of another site can read or change the report.
// The Host header must name the loopback address, which keeps out pages that rebind a name of
// theirs to 127.0.0.1.
//
// Calls of the page (JSON unless said otherwise):
//   GET  /api/relatorio   the report: code, title, the layout, the pipelines and their fields
//   PUT  /api/leiaute     the edited layout becomes the designer's layout
//   POST /api/previa      the PDF of the posted layout with the report's data (application/pdf)
//   POST /api/salvar      the posted layout is stored in the database
//   POST /api/fechar      {"leiaute": ..., "resposta": "sim" | "nao" | "cancelar"}: the close
//                         event; the server stops once the designer has closed
//
// A body larger than kMaxBodyBytes, or JSON nested deeper than kMaxJsonDepth, is answered 400
// with the reason, as is any body that is not what the call takes: the server reads it no
// further (its memory grows with the body, and deep JSON with the native stack).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace qv {
class TQor_RelatorioDesignerBO;
}

namespace qv::designer {

class DesignerServer {
public:
    // A real layout is a few kilobytes, a few megabytes with pictures inside; the server takes
    // several times the body in memory while it reads one.
    static constexpr size_t kMaxBodyBytes = size_t{32} << 20;
    // A layout nests some 70 levels with sub-reports sixteen deep, the most it may have.
    static constexpr int kMaxJsonDepth = 100;

    // `bo` must have its layout and working record ready (TQor_RelatorioDesignerBO::Desenhar
    // hands them over) and outlive the server.
    explicit DesignerServer(TQor_RelatorioDesignerBO& bo);
    ~DesignerServer();
    DesignerServer(const DesignerServer&) = delete;
    DesignerServer& operator=(const DesignerServer&) = delete;

    // Binds 127.0.0.1 on `port` (0: any free port). EInOutError when it cannot.
    void Bind(int port);
    // The address to open, with the token: "http://127.0.0.1:PORT/?token=...".
    std::string Url() const;
    int Port() const { return port_; }
    const std::string& Token() const { return token_; }
    // Serves until the designer is closed (or Stop is called).
    void Run();
    void Stop();
    // True once the page closed the designer (Yes or No to the question).
    bool Closed() const { return closed_; }

private:
    void Routes();

    TQor_RelatorioDesignerBO& bo_;
    std::unique_ptr<httplib::Server> http_;
    std::mutex mutex_;  // the layout builder serves one call at a time
    std::string token_;
    int port_ = 0;
    std::atomic<bool> closed_{false};
};

// A token of 128 random bits from the system's generator, as 32 hexadecimal digits.
std::string NewToken();

}  // namespace qv::designer
