#pragma once
// An e-mail message composed for sending: the headers, the body and at most one attached file,
// written as mail software expects to read it.
//
// - Address fields are lists as people write them ("Loja <a@b.com>, c@d.com") and are parsed
//   as mail software parses them; the envelope takes the sender's address and every address
//   of To, Cc and Bcc (Bcc never appears in the headers).
// - Non-ASCII subjects and display names are encoded (RFC 2047), attachment names too
//   (RFC 2231); control characters in an attachment's name (a line break would end the part's
//   headers) become '_'.
// - Every part is sent 7-bit clean: text as quoted-printable in the character set the part
//   declares, files as base64, lines at most 76 characters, CR LF line ends. So 8-bit-hostile
//   relays carry it unchanged.
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace qv {

// A message that cannot be composed: an address that is not one, an empty recipient list.
QV_DECLARE_EXCEPTION(EMailMessageError, Exception);

struct MailBody {
    std::string mime_type = "text/plain";  // "text/plain" or "text/html"
    std::string charset = "utf-8";         // the character set `bytes` are in
    std::string bytes;                     // the text; lines end with LF or CR LF
    // The body as the only part of a multipart/mixed message.
    bool inside_multipart = false;
};

struct MailAttachment {
    std::string file_name;  // UTF-8, without a folder
    std::string bytes;
};

enum class MailPriority { None, Highest, High, Normal, Low, Lowest };

struct MailMessage {
    std::string from, to, cc, bcc, reply_to;
    std::string subject;  // UTF-8
    MailPriority priority = MailPriority::None;
    MailBody body;
    std::optional<MailAttachment> attachment;
};

struct ComposedMail {
    std::string envelope_from;            // "" for the null sender
    std::vector<std::string> recipients;  // To, Cc and Bcc, each address once
    std::string data;                     // the message as it goes over the wire
};

ComposedMail ComposeMail(const MailMessage& message);

}  // namespace qv
