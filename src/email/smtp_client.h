#pragma once
// One SMTP conversation through libcurl: connect (plain, STARTTLS or implicit TLS), log in when
// a user is given, hand over one message for its recipients, quit. TLS is 1.2 or newer and the
// server's certificate and host name are checked against the system's trust store (plus an
// optional extra CA file) unless the options turn checking off. Every wait is bounded: the
// connection (TLS handshake included) by connect_seconds, each server reply and the data
// phase by read_seconds.
//
// The password never appears in an error message: curl does not put it there, and whatever
// text comes back from the server is cleaned of it before it is raised.
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"

namespace qv {

// Any failure of the conversation. The message says what failed, in Portuguese, with the
// server's own reply or the library's reason where there is one.
QV_DECLARE_EXCEPTION(ESmtpError, Exception);

enum class SmtpSecurity { Plain, StartTls, ImplicitTls };

struct SmtpServer {
    std::string host;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::Plain;
    std::string user;  // empty: no AUTH
    std::string password;
};

struct SmtpOptions {
    bool verify_certificate = true;
    std::string extra_ca_file;  // PEM; added to the system's trust store
    int connect_seconds = 30;
    int read_seconds = 30;
    // The settings file where the options above are written, named in the advice that a
    // certificate or time-out error gives.
    std::string settings_file;
};

// Sends `data` (a complete message, CR LF line ends) from envelope_from (may be empty: the
// null sender) to every recipient. A recipient the server refuses fails the whole message:
// nothing is delivered to the others either. Raises ESmtpError.
void SendSmtp(const SmtpServer& server, const SmtpOptions& options,
              const std::string& envelope_from, const std::vector<std::string>& recipients,
              std::string_view data);

}  // namespace qv
