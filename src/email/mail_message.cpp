/*
 * Turns a MailMessage into the bytes sent over SMTP, with GMime building the MIME tree.
 * ComposeMail initializes GMime once and hands the message to Compose. Compose parses and checks
 * every address field, fills the envelope sender and the deduplicated recipient list, and sets the
 * subject, date, Message-ID and priority headers. It then builds the body part, wrapped with the
 * attachment in a multipart/mixed when needed, and serializes the message with CR LF line ends. An
 * invalid address or a failed write throws EMailMessageError, so no partial output is returned.
 */
#include "email/mail_message.h"

#include <gmime/gmime.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/encoding.h"

namespace qv {
namespace {

// Declared ahead so that InitGMime can compose its sample; InitGMime calls Compose, not
// ComposeMail, because ComposeMail would re-enter the same once-only call from inside it.
ComposedMail Compose(const MailMessage& message);

// GMime's process-wide tables are made once and kept to the end. One message is composed here
// too: GLib creates an object class the first time an object of it is made, under locks of its
// own; made here, every class the composer uses exists before any second thread composes, and
// the once-only call orders that for every thread (the thread sanitizer sees it so as well).
void InitGMime() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        // The sample's fields make the group, non-ASCII name, priority and attachment paths each
        // run once.
        MailMessage amostra;
        amostra.from = "Remetente <r@exemplo.com>";
        amostra.to = "Equipe: a@exemplo.com, Zé <b@exemplo.com>;";
        amostra.subject = "Aviso";
        amostra.priority = MailPriority::High;
        amostra.attachment = MailAttachment{"relatório.pdf", "x"};
        Compose(amostra);
    });
}

// Deleter for GPtr: drops one GObject reference when the pointer leaves scope, including when a
// throw unwinds Compose.
struct Unref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

// GMimeFormatOptions has its own free function rather than a GObject reference, so it gets its own
// deleter.
struct FormatOptionsFree {
    void operator()(GMimeFormatOptions* o) const { g_mime_format_options_free(o); }
};

std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // An all-blank text trims to empty, which Parse treats as an absent field.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// local@domain with no blanks, brackets or commas: what a server accepts in RCPT TO.
bool PlainAddress(const std::string& a) {
    size_t at = a.rfind('@');
    // Rejects a missing '@' and an empty local part or domain, so "@b.com" and "a@" both fail.
    if (at == std::string::npos || at == 0 || at + 1 == a.size()) return false;
    for (unsigned char c : a)
        if (c <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == 127)
            return false;
    return true;
}

void CollectAddresses(InternetAddressList* list, std::vector<std::string>& out,
                      const std::string& written) {
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            CollectAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out,
                             written);
            continue;
        }
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
        // A null address from GMime becomes "", which PlainAddress rejects.
        std::string s = addr ? addr : "";
        if (!PlainAddress(s))
            throw EMailMessageError("Endereço de e-mail inválido: \"" + written + "\"");
        out.push_back(s);
    }
}

// The parsed list, or nullptr for a blank text.
GPtr<InternetAddressList> Parse(const std::string& written) {
    std::string text = Trim(written);
    if (text.empty()) return nullptr;
    // A text GMime cannot read at all gives a null or empty list, and both are refused.
    GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, text.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0)
        throw EMailMessageError("Endereço de e-mail inválido: \"" + written + "\"");
    // This is a validation pass only: the collected addresses are discarded, so fields that feed
    // no envelope list, such as Reply-To, are checked too.
    std::vector<std::string> check;
    CollectAddresses(list.get(), check, written);
    return list;
}

void AddHeaderList(GMimeMessage* m, GMimeAddressType type, const std::string& written,
                   std::vector<std::string>* envelope) {
    GPtr<InternetAddressList> list = Parse(written);
    // A blank field adds neither a header nor envelope entries.
    if (!list) return;
    // envelope is null for Reply-To, whose addresses are not made recipients.
    if (envelope) CollectAddresses(list.get(), *envelope, written);
    internet_address_list_append(g_mime_message_get_addresses(m, type), list.get());
}

// Wraps the bytes in a memory stream as part content; the caller owns the returned wrapper, and
// only the local stream reference is dropped here.
GMimeDataWrapper* Content(const std::string& bytes) {
    GPtr<GMimeStream> s(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    return g_mime_data_wrapper_new_with_stream(s.get(), GMIME_CONTENT_ENCODING_DEFAULT);
}

// Text in GMime is written with LF line ends; the output filter makes them CR LF.
std::string UnixLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both CR LF and a lone CR become LF, and a lone LF is kept: "a\r\nb\rc" gives "a\nb\nc".
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

GPtr<GMimePart> BodyPart(const MailBody& body) {
    std::string type = body.mime_type, subtype = "plain";
    size_t slash = type.find('/');
    // "text/html" splits into text and html; a type without a slash, such as "text", keeps the
    // subtype plain.
    if (slash != std::string::npos) subtype = type.substr(slash + 1), type = type.substr(0, slash);
    GPtr<GMimePart> part(g_mime_part_new_with_type(type.c_str(), subtype.c_str()));
    // The charset parameter is taken from the body as given, so the bytes must really be in that
    // character set.
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset",
                                             body.charset.c_str());
    GPtr<GMimeDataWrapper> content(Content(UnixLines(body.bytes)));
    g_mime_part_set_content(part.get(), content.get());
    // Quoted-printable keeps non-ASCII text 7-bit clean.
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return part;
}

// A media type by the file name's extension; application/octet-stream when unknown.
std::string MediaTypeFor(const std::string& file_name) {
    // Built once; the keys are lower-case and include the dot.
    static const std::map<std::string, std::string> kTypes = {
        {".pdf", "application/pdf"},
        {".zip", "application/zip"},
        {".xml", "application/xml"},
        {".txt", "text/plain"},
        {".csv", "text/csv"},
        {".htm", "text/html"},
        {".html", "text/html"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".xls", "application/vnd.ms-excel"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".doc", "application/msword"},
        {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    size_t dot = file_name.rfind('.');
    if (dot == std::string::npos) return "application/octet-stream";
    // Takes the extension from the last dot and lower-cases it: "Relatório.PDF" gives ".pdf", that
    // is application/pdf; "a.tar.gz" gives ".gz", which is unknown and falls back to
    // application/octet-stream.
    auto it = kTypes.find(Lower(file_name.substr(dot)));
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// The name an attachment is sent under. GMime writes an ASCII name as it stands inside quotes,
// so a line break in it would end the part's headers and let the name write the part; control
// characters become '_'. A name that is not UTF-8 (a file named on Windows) is read as
// Windows-1252, so its accented letters are encoded (RFC 2231) as the letters they are.
std::string AttachmentName(const std::string& file_name) {
    std::string name = AnyToUtf8(file_name);
    // Works byte by byte: bytes from 0x80 up, which belong to UTF-8 letters, are left alone, and
    // only C0 controls and DEL change, so "a\nb.pdf" becomes "a_b.pdf".
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return name;
}

GPtr<GMimePart> AttachmentPart(const MailAttachment& file) {
    std::string name = AttachmentName(file.file_name);
    // The media type comes from the sanitized name, so its extension is the one that is sent.
    std::string media = MediaTypeFor(name);
    // Every value MediaTypeFor returns contains a '/', so slash is never npos here.
    size_t slash = media.find('/');
    GPtr<GMimePart> part(
        g_mime_part_new_with_type(media.substr(0, slash).c_str(), media.substr(slash + 1).c_str()));
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part.get(), name.c_str());
    GPtr<GMimeDataWrapper> content(Content(file.bytes));
    g_mime_part_set_content(part.get(), content.get());
    // Base64 carries any file bytes unchanged over 7-bit relays.
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    return part;
}

// Returns the X-Priority text and sets *importance to the matching Importance value; None returns
// null and leaves *importance untouched, so Compose adds neither header.
const char* PriorityText(MailPriority p, const char** importance) {
    switch (p) {
        case MailPriority::Highest: *importance = "high"; return "1 (Highest)";
        case MailPriority::High: *importance = "high"; return "2 (High)";
        case MailPriority::Normal: *importance = "normal"; return "3 (Normal)";
        case MailPriority::Low: *importance = "low"; return "4 (Low)";
        case MailPriority::Lowest: *importance = "low"; return "5 (Lowest)";
        case MailPriority::None: break;
    }
    return nullptr;
}

std::string MessageIdDomain(const std::string& envelope_from) {
    size_t at = envelope_from.rfind('@');
    if (at != std::string::npos) return envelope_from.substr(at + 1);
    char host[256] = "localhost";
    // Reading at most 255 bytes leaves the zero-initialized last byte as the terminator even when
    // the name is truncated.
    if (gethostname(host, sizeof host - 1) != 0) return "localhost";
    return host;
}

}  // namespace

ComposedMail ComposeMail(const MailMessage& message) {
    // GMime must be initialized before any GMime call that Compose makes.
    InitGMime();
    return Compose(message);
}

namespace {

ComposedMail Compose(const MailMessage& message) {
    ComposedMail out;
    GPtr<GMimeMessage> m(g_mime_message_new(FALSE));

    std::vector<std::string> from;
    AddHeaderList(m.get(), GMIME_ADDRESS_TYPE_FROM, message.from, &from);
    // Only the first From address becomes the envelope sender; with no From, envelope_from stays
    // "", the null sender.
    if (!from.empty()) out.envelope_from = from.front();
    AddHeaderList(m.get(), GMIME_ADDRESS_TYPE_REPLY_TO, message.reply_to, nullptr);
    AddHeaderList(m.get(), GMIME_ADDRESS_TYPE_TO, message.to, &out.recipients);
    AddHeaderList(m.get(), GMIME_ADDRESS_TYPE_CC, message.cc, &out.recipients);
    // Bcc is parsed and its addresses go only to the envelope; no header is added for it.
    if (GPtr<InternetAddressList> bcc = Parse(message.bcc))
        CollectAddresses(bcc.get(), out.recipients, message.bcc);
    // One RCPT per address, in order of first appearance.
    std::vector<std::string> unique;
    for (const std::string& r : out.recipients)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const std::string& u) { return Lower(u) == Lower(r); }))
            unique.push_back(r);
    out.recipients = std::move(unique);

    // Declared as UTF-8, so GMime encodes a non-ASCII subject when writing.
    g_mime_message_set_subject(m.get(), message.subject.c_str(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(m.get(), now);
    g_date_time_unref(now);
    // The generated ID is allocated by GLib and released with g_free once it has been set on the
    // message.
    char* id = g_mime_utils_generate_message_id(MessageIdDomain(out.envelope_from).c_str());
    g_mime_message_set_message_id(m.get(), id);
    g_free(id);
    const char* importance = nullptr;
    if (const char* x = PriorityText(message.priority, &importance)) {
        g_mime_object_set_header(GMIME_OBJECT(m.get()), "X-Priority", x, nullptr);
        g_mime_object_set_header(GMIME_OBJECT(m.get()), "Importance", importance, nullptr);
    }

    GPtr<GMimePart> body = BodyPart(message.body);
    // A multipart/mixed is built when there is an attachment or when the body asks for one;
    // otherwise the body part alone is the message content.
    if (message.attachment || message.body.inside_multipart) {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(body.get()));
        if (message.attachment) {
            GPtr<GMimePart> file = AttachmentPart(*message.attachment);
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(file.get()));
        }
        g_mime_message_set_mime_part(m.get(), GMIME_OBJECT(mixed.get()));
    } else {
        g_mime_message_set_mime_part(m.get(), GMIME_OBJECT(body.get()));
    }

    std::unique_ptr<GMimeFormatOptions, FormatOptionsFree> format(g_mime_format_options_new());
    // Every LF, including those left by UnixLines, is written as CR LF.
    g_mime_format_options_set_newline_format(format.get(), GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    // A negative result from the write means composition failed.
    if (g_mime_object_write_to_stream(GMIME_OBJECT(m.get()), format.get(), stream.get()) < 0)
        throw EMailMessageError("Não foi possível compor a mensagem de e-mail");
    // The byte array belongs to the stream, so it is copied into out.data before the stream is
    // released at return.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    out.data.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    return out;
}

}  // namespace
}  // namespace qv
