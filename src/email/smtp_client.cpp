/*
 * Delivers one already composed message over SMTP with libcurl's easy interface. SendSmtp checks
 * the server and the recipients, builds the URL with curl's parser, and chooses plain SMTP,
 * STARTTLS or implicit TLS. It then adds the login, time-outs, envelope sender and RCPT list, and
 * streams the bytes from memory through ReadUpload in a single curl_easy_perform. The error
 * buffer, the upload cursor and the RCPT list live on SendSmtp's stack for the whole transfer.
 * Every failure throws ESmtpError, and the text of a failed conversation passes through Masked
 * first.
 */
#include "email/smtp_client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace qv {
namespace {

// curl_global_init is not safe to race with itself on every build of the library: run once.
void InitCurl() {
    static std::once_flag once;
    // If curl_global_init fails, the lambda throws and call_once stays unfinished, so the next
    // SendSmtp tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw ESmtpError("Não foi possível iniciar a biblioteca de rede (libcurl)");
    });
}

// One deleter for the three curl handle kinds; overload resolution picks the cleanup call by
// pointer type.
struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// A read cursor over the message; data is a view, so the caller's bytes must outlive
// curl_easy_perform.
struct Upload {
    std::string_view data;
    size_t pos = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    // Copies as much as fits in curl's buffer; returning 0 at the end tells curl the upload is
    // complete, so 10 bytes through a 4-byte buffer go as 4, 4, 2, then 0.
    size_t n = std::min(size * count, u->data.size() - u->pos);
    std::copy_n(u->data.data() + u->pos, n, buffer);
    u->pos += n;
    return n;
}

// Adds the extra CA file's certificates to the store curl has already filled from the
// system's trust store, so both are trusted.
CURLcode AddExtraCa(CURL*, void* ssl_ctx, void* user) {
    const auto* file = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    // A load failure aborts the handshake with CURLE_SSL_CACERT_BADFILE, which Describe reports as
    // a certificate problem and points to CertificadoCA.
    if (X509_STORE_load_file(store, file->c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// Standard base64 with '=' padding: every 3 bytes give 4 characters, 1 leftover byte ends in "=="
// and 2 leftover bytes in "=", so 5 bytes give 8 characters.
std::string Base64(std::string_view in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += {k[v >> 18], k[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
    }
    return out;
}

void ReplaceAll(std::string& s, const std::string& what, std::string_view by) {
    // An empty pattern returns at once, because find would match it at every position.
    if (what.empty()) return;
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + by.size()))
        s.replace(p, what.size(), by);
}

// The text with the password and the forms AUTH sends it in (plain and base64) masked.
std::string Masked(std::string text, const SmtpServer& s) {
    // Without a password the text is returned as it is.
    if (s.password.empty()) return text;
    // The two AUTH PLAIN forms, without and with the user as authorization identity, and the
    // base64 password that AUTH LOGIN sends are all masked before the plain password.
    ReplaceAll(text, Base64(std::string(1, '\0') + s.user + '\0' + s.password), "******");
    ReplaceAll(text, Base64(s.user + '\0' + s.user + '\0' + s.password), "******");
    ReplaceAll(text, Base64(s.password), "******");
    ReplaceAll(text, s.password, "******");
    return text;
}

// Gives host:port for messages, for example "smtp.x.com:587".
std::string Endpoint(const SmtpServer& s) { return s.host + ":" + std::to_string(s.port); }

// The message for a failed conversation: what failed, the detail curl or the server gave,
// and for certificates and time-outs the setting that changes the outcome.
std::string Describe(CURLcode code, const char* detail_buffer, const SmtpServer& s,
                     const SmtpOptions& o) {
    // curl's error buffer, when filled, is more specific than the generic text for the code;
    // trailing line ends from server replies are then cut.
    std::string detail = detail_buffer[0] ? detail_buffer : curl_easy_strerror(code);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    const std::string where = "servidor SMTP " + Endpoint(s);
    // Hints name the settings file only when one is known.
    const std::string arquivo = o.settings_file.empty() ? "" : " de " + o.settings_file;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "Não foi possível encontrar o servidor SMTP \"" + s.host + "\" (" + detail + ")";
        case CURLE_COULDNT_CONNECT:
            return "Não foi possível conectar ao " + where + " (" + detail + ")";
        case CURLE_OPERATION_TIMEDOUT:
            return "O " + where + " não respondeu no tempo limite (" + detail +
                   "). Os tempos limite são [Email] TempoLimiteConexao e TempoLimiteLeitura" +
                   arquivo + ", em segundos";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return "O certificado do " + where + " não foi aceito (" + detail +
                   "). Para um servidor com certificado próprio, indique a autoridade "
                   "certificadora em [Email] CertificadoCA" +
                   arquivo +
                   "; para não verificar o certificado (inseguro), use [Email] "
                   "VerificarCertificado=não";
        case CURLE_SSL_CONNECT_ERROR:
            return "Falha na negociação TLS com o " + where + " (" + detail + ")";
        case CURLE_USE_SSL_FAILED: return "O " + where + " não ofereceu STARTTLS (" + detail + ")";
        case CURLE_LOGIN_DENIED:
            return "O " + where + " recusou o usuário \"" + s.user + "\" ou a senha (" + detail +
                   ")";
        default: return "Falha no envio do e-mail pelo " + where + ": " + detail;
    }
}

// Every option is checked, so an option a libcurl build rejects fails with its number instead of
// leaving the transfer silently without it.
void Set(CURL* h, CURLoption option, auto value) {
    if (curl_easy_setopt(h, option, value) != CURLE_OK)
        throw ESmtpError("Opção não aceita pela biblioteca libcurl: " + std::to_string(option));
}

// smtp[s]://host:port/ehlo-name, built by curl's own URL parser so that a host name cannot
// carry a path, a user or another port.
CurlPtr<CURLU> Url(const SmtpServer& s) {
    CurlPtr<CURLU> u(curl_url());
    // Only ImplicitTls uses smtps; StartTls starts in plain smtp and is upgraded through
    // CURLOPT_USE_SSL in SendSmtp.
    const char* scheme = s.security == SmtpSecurity::ImplicitTls ? "smtps" : "smtp";
    std::string host = s.host;
    // An IPv6 literal gets brackets, so "::1" becomes "[::1]"; a host already in brackets is left
    // as it is.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    char ehlo[256] = "localhost";
    // Reading at most 255 bytes keeps the last byte zero; on failure the buffer may be partly
    // written, so it is reset to "localhost".
    if (gethostname(ehlo, sizeof ehlo - 1) != 0) std::snprintf(ehlo, sizeof ehlo, "localhost");
    if (curl_url_set(u.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_PORT, std::to_string(s.port).c_str(), 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_PATH, ehlo, CURLU_URLENCODE) != CURLUE_OK)
        throw ESmtpError("Endereço do servidor SMTP inválido: \"" + s.host + "\"");
    return u;
}

}  // namespace

void SendSmtp(const SmtpServer& server, const SmtpOptions& options,
              const std::string& envelope_from, const std::vector<std::string>& recipients,
              std::string_view data) {
    InitCurl();
    // These checks run before any connection: an empty host, a port outside 1..65535 (such as 0 or
    // 70000) or no recipients all throw.
    if (server.host.empty()) throw ESmtpError("Servidor SMTP não informado");
    if (server.port < 1 || server.port > 65535)
        throw ESmtpError("Porta do servidor SMTP inválida: " + std::to_string(server.port));
    if (recipients.empty()) throw ESmtpError("Nenhum destinatário informado para o e-mail");

    CurlPtr<CURL> h(curl_easy_init());
    if (!h) throw ESmtpError("Não foi possível iniciar uma conexão SMTP (libcurl)");
    CURL* c = h.get();
    // curl writes its failure detail here, and Describe reads it after perform.
    char detail[CURL_ERROR_SIZE] = "";
    CurlPtr<CURLU> url = Url(server);
    Set(c, CURLOPT_ERRORBUFFER, detail);
    Set(c, CURLOPT_CURLU, url.get());
    Set(c, CURLOPT_NOSIGNAL, 1L);  // threads: no SIGALRM for name resolution time-outs
    // Limits the handle to the two schemes that Url can produce.
    Set(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");

    if (server.security != SmtpSecurity::Plain) {
        if (server.security == SmtpSecurity::StartTls)
            Set(c, CURLOPT_USE_SSL, (long)CURLUSESSL_ALL);
        // Sets TLS 1.2 as the minimum version for both STARTTLS and implicit TLS.
        Set(c, CURLOPT_SSLVERSION, (long)CURL_SSLVERSION_TLSv1_2);
        // verify_certificate switches the peer check and the host-name check together.
        Set(c, CURLOPT_SSL_VERIFYPEER, options.verify_certificate ? 1L : 0L);
        Set(c, CURLOPT_SSL_VERIFYHOST, options.verify_certificate ? 2L : 0L);
        // The extra CA file is loaded only when certificates are verified; the callback data
        // points into options, which outlives perform.
        if (options.verify_certificate && !options.extra_ca_file.empty()) {
            Set(c, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
            Set(c, CURLOPT_SSL_CTX_DATA, &options.extra_ca_file);
        }
    }
    // A login is attempted only when there is a user name; the password, possibly empty, goes with
    // it.
    if (!server.user.empty()) {
        Set(c, CURLOPT_USERNAME, server.user.c_str());
        Set(c, CURLOPT_PASSWORD, server.password.c_str());
    }

    Set(c, CURLOPT_CONNECTTIMEOUT, (long)options.connect_seconds);
    Set(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, (long)options.read_seconds);
    // The data phase: less than one byte a second for read_seconds ends it.
    Set(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Set(c, CURLOPT_LOW_SPEED_TIME, (long)options.read_seconds);

    // The sender is wrapped in angle brackets, so an empty envelope_from gives "<>", the null
    // sender.
    std::string from = "<" + envelope_from + ">";
    Set(c, CURLOPT_MAIL_FROM, from.c_str());
    CurlPtr<curl_slist> rcpt;
    for (const std::string& r : recipients) {
        curl_slist* next = curl_slist_append(rcpt.get(), ("<" + r + ">").c_str());
        if (!next) throw ESmtpError("Memória insuficiente para a lista de destinatários");
        // curl_slist_append returns the list head, which after the first call is the pointer rcpt
        // already holds, so it is released before reset to avoid freeing it; on failure rcpt still
        // owns and later frees the list built so far.
        rcpt.release();
        rcpt.reset(next);
    }
    Set(c, CURLOPT_MAIL_RCPT, rcpt.get());

    Upload upload{data};
    Set(c, CURLOPT_UPLOAD, 1L);
    Set(c, CURLOPT_READFUNCTION, &ReadUpload);
    Set(c, CURLOPT_READDATA, &upload);
    // The size is declared up front, so curl knows the whole upload length before sending.
    Set(c, CURLOPT_INFILESIZE_LARGE, (curl_off_t)data.size());
    // A 256 KiB buffer means fewer ReadUpload calls per message.
    Set(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);

    CURLcode code = curl_easy_perform(c);
    // Masked also covers the server's reply text that Describe copies into the message.
    if (code != CURLE_OK) throw ESmtpError(Masked(Describe(code, detail, server, options), server));
}

}  // namespace qv
