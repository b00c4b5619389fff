#include "reports/delphi_stream.h"

#include <cmath>
#include <cstdio>

#include "platform/text.h"
#include "reports/delphi_stream_detail.h"

namespace qv::report::delphi {

namespace {

std::string_view SkipBomAndBlanks(std::string_view s) {
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    while (!s.empty() && static_cast<unsigned char>(s[0]) <= ' ' && s[0] != '\0')
        s.remove_prefix(1);
    return s;
}

bool StartsWithWord(std::string_view s, std::string_view word) {
    return s.size() > word.size() && SameText(s.substr(0, word.size()), word) &&
           static_cast<unsigned char>(s[word.size()]) <= ' ' && s[word.size()] != '\0';
}

}  // namespace

std::optional<double> Value::AsNumber() const {
    switch (kind) {
        case ValueKind::Integer: return static_cast<double>(integer);
        case ValueKind::Float:
        case ValueKind::Single:
        case ValueKind::Currency:
        case ValueKind::Date:
            if (std::isfinite(number)) return number;
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::string Value::Describe() const {
    switch (kind) {
        case ValueKind::Null: return "Null";
        case ValueKind::Integer: return std::to_string(integer);
        case ValueKind::Float:
        case ValueKind::Single:
        case ValueKind::Currency:
        case ValueKind::Date: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", number);
            return buf;
        }
        case ValueKind::String: {
            std::string t = text;
            if (Utf8Length(t) > 40) {
                size_t pos = 0;
                for (int i = 0; i < 40; ++i) NextCodePoint(t, pos);
                t = t.substr(0, pos) + "...";
            }
            return "'" + t + "'";
        }
        case ValueKind::Identifier: return text;
        case ValueKind::Boolean: return boolean ? "True" : "False";
        case ValueKind::Set: {
            std::string s = "[";
            for (size_t i = 0; i < elements.size(); ++i) s += (i ? ", " : "") + elements[i];
            return s + "]";
        }
        case ValueKind::List: return "(" + std::to_string(list.size()) + " valores)";
        case ValueKind::Collection: return "<" + std::to_string(items.size()) + " itens>";
        case ValueKind::Binary: return "{" + std::to_string(text.size()) + " bytes}";
        case ValueKind::Nil: return "nil";
    }
    return "?";
}

const Property* Object::Find(std::string_view propertyName) const {
    for (const Property& p : properties)
        if (SameText(p.name, propertyName)) return &p;
    return nullptr;
}

bool Object::Is(std::string_view cls) const { return SameText(className, cls); }

bool IsComponentStream(std::string_view bytes) {
    if (bytes.substr(0, 4) == "TPF0") return true;
    std::string_view s = SkipBomAndBlanks(bytes);
    return StartsWithWord(s, "object") || StartsWithWord(s, "inherited") ||
           StartsWithWord(s, "inline");
}

Object ReadComponentStream(std::string_view bytes) {
    if (bytes.substr(0, 4) == "TPF0") return ReadBinaryStream(bytes);
    return ReadTextStream(bytes);
}

Object ReadBinaryStream(std::string_view bytes) { return detail::ReadBinary(bytes); }

Object ReadTextStream(std::string_view text) { return detail::ReadText(text); }

}  // namespace qv::report::delphi
