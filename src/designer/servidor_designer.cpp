#include "designer/servidor_designer.h"

#include <httplib.h>
#include <sys/random.h>

#include <nlohmann/json.hpp>

#include "dataset/client_dataset.h"
#include "designer/pagina.h"
#include "platform/exception.h"
#include "reports/layout_json.h"
#include "reports/relatorio_designer_bo.h"
#include "utils/mensagem.h"

namespace qv::designer {

namespace {

using nlohmann::json;

// Maps a field's data type to "numero", "data", "binario" or "texto". Numeric types are tested
// first, and any type not listed becomes "texto".
const char* FieldKind(const TDataSetField& f) {
    if (IsNumericFieldType(f.DataType())) return "numero";
    switch (f.DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: return "data";
        case ftBlob:
        case ftGraphic:
        case ftBytes:
        case ftVarBytes:
        case ftTypedBinary: return "binario";
        default: return "texto";
    }
}

// A null or inactive dataset gives an empty array, so its pipeline is still listed, just with no
// fields.
json Fields(TClientDataSet* data) {
    json list = json::array();
    if (data == nullptr || !data->Active()) return list;
    for (int i = 0; i < data->FieldCount(); ++i) {
        TDataSetField& f = data->Fields()[i];
        list.push_back(
            {{"nome", f.FieldName()}, {"rotulo", f.DisplayLabel()}, {"tipo", FieldKind(f)}});
    }
    return list;
}

// Goes through every byte instead of stopping at the first difference, so the time taken depends
// only on the length and not on how much of the token matches.
bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
    SendJson(res, status, json{{"erro", message}});
}

// True when no object or array of the JSON text lies more than `limit` levels deep. Counted on
// the text, before it is parsed: nothing recursive ever sees a deeper one.
bool NestingWithin(std::string_view text, int limit) {
    // Brackets inside strings are skipped by tracking quotes and backslash escapes, so a string
    // value "[[[" counts nothing. With a limit of 100, the 101st open bracket still unclosed
    // returns false.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// False, with the 400 sent, when the JSON text is nested too deep to be read.
bool ShallowEnough(std::string_view json, httplib::Response& res) {
    if (NestingWithin(json, DesignerServer::kMaxJsonDepth)) return true;
    SendError(res, 400,
              "O JSON enviado tem mais de " + std::to_string(DesignerServer::kMaxJsonDepth) +
                  " níveis aninhados; um leiaute não tem tantos.");
    return false;
}

// Counts whole MB and drops the remainder: 32 << 20 bytes gives "32 MB".
std::string MbText(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Only the three kinds of page file get a text type; any other name goes out as raw bytes.
const char* ContentType(const std::string& name) {
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace

// Reads 16 bytes with getrandom and loops, because the call may return fewer bytes than asked or
// be interrupted (EINTR). Any other failure raises EInOutError. Each byte becomes two lowercase
// hex digits, high half first, so 0xA3 becomes "a3".
std::string NewToken() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EInOutError("Não foi possível gerar o código de acesso do designer.");
        }
        got += static_cast<size_t>(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

DesignerServer::DesignerServer(TQor_RelatorioDesignerBO& bo)
    : bo_(bo), http_(std::make_unique<httplib::Server>()), token_(NewToken()) {
    // Stopping waits for the connections the browser keeps open: a short idle time lets the
    // program end promptly once the designer is closed.
    http_->set_keep_alive_timeout(1);
    // A larger body is skipped unread, and answered by the error handler below.
    http_->set_payload_max_length(kMaxBodyBytes);
    // The limits are set before Routes, and the token is made once per server; Url, the page and
    // every request check use this same value.
    Routes();
}

DesignerServer::~DesignerServer() = default;

// Port 0 lets the library choose a free port and returns its number. A given port is kept only if
// bind_to_port succeeds; otherwise bound is -1 and EInOutError is raised. Url and the Host check
// both use port_, so Bind must be called before Run.
void DesignerServer::Bind(int port) {
    if (port < 0 || port > 65535)
        throw EInOutError("Porta inválida para o designer: " + std::to_string(port) + ".");
    int bound = port == 0 ? http_->bind_to_any_port("127.0.0.1")
                          : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw EInOutError("Não foi possível abrir a porta " + std::to_string(port) +
                          " em 127.0.0.1 para o designer.");
    port_ = bound;
}

std::string DesignerServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

void DesignerServer::Run() { http_->listen_after_bind(); }

void DesignerServer::Stop() { http_->stop(); }

void DesignerServer::Routes() {
    // Every request: the loopback host and the token, or nothing.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::string host = req.get_header_value("Host");
        // The Host header must match exactly, port included, so a bare "localhost" or an address
        // with another port is refused with 403.
        std::string port = ":" + std::to_string(port_);
        if (host != "127.0.0.1" + port && host != "localhost" + port) {
            SendError(res, 403, "Endereço não permitido.");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The query parameter wins over the header when both are present. A missing token compares
        // as empty text and so never matches the 32-digit token.
        std::string token = req.has_param("token") ? req.get_param_value("token")
                                                   : req.get_header_value("X-Quorvane-Token");
        if (!SameSecret(token, token_)) {
            SendError(res, 403, "Acesso negado: falta o código de acesso do designer.");
            return httplib::Server::HandlerResponse::Handled;
        }
        // These headers go on every accepted response, page files and API answers alike. Returning
        // Unhandled passes the request on to the routes.
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("X-Content-Type-Options", "nosniff");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Errors the server answers by itself (a body over the limit, an unknown address) carry a
    // reason like those of the calls.
    http_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A response that already has a body is left alone, so the JSON errors written by the
            // routes are not replaced. A body over the limit arrives here as 413 and is answered
            // 400 with the size limit.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            if (res.status == 413)
                SendError(res, 400,
                          "O corpo da requisição passa de " + MbText(kMaxBodyBytes) +
                              ", o limite do designer.");
            else if (res.status == 404)
                SendError(res, 404, "Não encontrado.");
            else
                SendError(res, res.status, "Requisição inválida.");
            return httplib::Server::HandlerResponse::Handled;
        }));

    // Captures this to reach token_, and the routes capture the lambda by value. A name that
    // PageFile does not know gets a JSON 404.
    auto page = [this](const std::string& name, httplib::Response& res) {
        std::optional<std::string_view> file = PageFile(name);
        if (!file) {
            SendError(res, 404, "Não encontrado.");
            return;
        }
        std::string body(*file);
        if (name == "index.html") {
            // The page's own files are asked for with the token too.
            for (size_t p; (p = body.find("{{TOKEN}}")) != std::string::npos;)
                body.replace(p, 9, token_);
        }
        res.set_content(body, ContentType(name));
    };
    http_->Get(
        "/", [page](const httplib::Request&, httplib::Response& res) { page("index.html", res); });
    // The pattern admits only lowercase letters followed by .css or .js, so paths with slashes or
    // extra dots never reach PageFile.
    http_->Get(R"(/([a-z]+\.(?:css|js)))",
               [page](const httplib::Request& req, httplib::Response& res) {
                   page(req.matches[1].str(), res);
               });

    // Holds the mutex while it reads the builder. Code and title are empty when there is no DTO.
    // The layout is written by WriteLayout and parsed back so it nests as a JSON object instead of
    // a string.
    http_->Get("/api/relatorio", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        TQor_RelatorioDesignerDTO* dto = bo_.RelatorioDesignerDTO();
        json pipelines = json::array();
        for (const auto& p : bo_.PipeLines())
            pipelines.push_back({{"nome", p.NomeUsuario},
                                 {"principal", p.Principal},
                                 {"campos", Fields(p.DataSet)}});
        SendJson(res, 200,
                 json{{"codigo", dto ? dto->CdRelatorio() : std::string()},
                      {"titulo", dto ? dto->TituloRelatorio() : std::string()},
                      {"pergunta", TQor_RelatorioDesignerBO::kPerguntaSalvar},
                      {"leiaute", json::parse(report::WriteLayout(bo_.LeiauteDesigner()))},
                      {"pipelines", pipelines}});
    });

    // The posted layout, read as the stored format reads it: a mistake is a 400 naming it.
    auto layoutOf = [](const std::string& text, report::Layout& out, httplib::Response& res) {
        // Checks depth first and then reads with ReadLayout. ELayoutError and JSON errors become a
        // 400 carrying their message and a false result, so the caller returns at once. Parsing
        // runs outside the mutex.
        if (!ShallowEnough(text, res)) return false;
        try {
            out = report::ReadLayout(text);
            return true;
        } catch (const report::ELayoutError& e) {
            SendError(res, 400, e.what());
        } catch (const json::exception& e) { SendError(res, 400, e.what()); }
        return false;
    };

    http_->Put("/api/leiaute",
               [this, layoutOf](const httplib::Request& req, httplib::Response& res) {
                   report::Layout layout;
                   // The builder's layout is replaced only after a full successful read, so a bad
                   // body leaves the previous layout as it was.
                   if (!layoutOf(req.body, layout, res)) return;
                   std::lock_guard lock(mutex_);
                   bo_.LeiauteDesigner() = std::move(layout);
                   SendJson(res, 200, json{{"ok", true}});
               });

    http_->Post("/api/previa",
                [this, layoutOf](const httplib::Request& req, httplib::Response& res) {
                    report::Layout layout;
                    if (!layoutOf(req.body, layout, res)) return;
                    std::lock_guard lock(mutex_);
                    // A failure while making the PDF is answered 422 with its message. This call
                    // never stores the posted layout in the builder.
                    try {
                        res.set_content(bo_.Previa(layout), "application/pdf");
                    } catch (const std::exception& e) { SendError(res, 422, e.what()); }
                });

    http_->Post("/api/salvar", [this, layoutOf](const httplib::Request& req,
                                                httplib::Response& res) {
        report::Layout layout;
        if (!layoutOf(req.body, layout, res)) return;
        std::lock_guard lock(mutex_);
        // The layout is stored before saving, so it stays the designer's layout even when Salvar
        // fails and the call answers 500.
        bo_.LeiauteDesigner() = std::move(layout);
        try {
            bo_.Salvar();
            SendJson(res, 200, json{{"ok", true}});
        } catch (const std::exception& e) {
            TQor_SaidaMensagem::Escrever(std::string("Falha ao gravar o relatório: ") + e.what());
            SendError(res, 500, e.what());
        }
    });

    http_->Post("/api/fechar", [this, layoutOf](const httplib::Request& req,
                                                httplib::Response& res) {
        // Depth is checked here on the whole body, and checked again inside layoutOf on the
        // "leiaute" value written back to text.
        if (!ShallowEnough(req.body, res)) return;
        json body;
        try {
            body = json::parse(req.body);
        } catch (const json::exception& e) {
            SendError(res, 400, e.what());
            return;
        }
        if (!body.is_object()) {
            SendError(res, 400,
                      "O fechamento espera um objeto JSON com \"leiaute\" e \"resposta\".");
            return;
        }
        auto given = body.find("resposta");
        // A missing "resposta" becomes empty text and falls through to the invalid-answer 400. A
        // value that is not a string is refused before get<std::string> is called.
        if (given != body.end() && !given->is_string()) {
            SendError(res, 400, "Resposta inválida: esperado \"sim\", \"nao\" ou \"cancelar\".");
            return;
        }
        std::string answer = given == body.end() ? std::string() : given->get<std::string>();
        TQor_RelatorioDesignerBO::TRespostaFechar resposta;
        if (answer == "sim")
            resposta = TQor_RelatorioDesignerBO::TRespostaFechar::Sim;
        else if (answer == "nao")
            resposta = TQor_RelatorioDesignerBO::TRespostaFechar::Nao;
        else if (answer == "cancelar")
            resposta = TQor_RelatorioDesignerBO::TRespostaFechar::Cancelar;
        else {
            SendError(res, 400, "Resposta inválida: " + answer);
            return;
        }
        report::Layout layout;
        if (!body.contains("leiaute") || !layoutOf(body["leiaute"].dump(), layout, res)) {
            // When layoutOf fails it has already answered 400, and that answer is kept. Otherwise
            // the key was missing, and this sends the 400.
            if (res.status != 400) SendError(res, 400, "Falta o leiaute.");
            return;
        }
        std::lock_guard lock(mutex_);
        bo_.LeiauteDesigner() = std::move(layout);
        try {
            // The page's answer is returned for whatever question DesignerClose asks. closed_ is
            // set before the server stops, so Closed() is already true when the caller checks it.
            bool closes = bo_.DesignerClose([resposta](const std::string&) { return resposta; });
            SendJson(res, 200, json{{"fechado", closes}});
            if (closes) {
                closed_ = true;
                http_->stop();
            }
        } catch (const std::exception& e) {
            // A failure while storing leaves the designer open.
            TQor_SaidaMensagem::Escrever(std::string("Falha ao gravar o relatório: ") + e.what());
            SendError(res, 500, e.what());
        }
    });
}

}  // namespace qv::designer
