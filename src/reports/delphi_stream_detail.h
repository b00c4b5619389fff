#pragma once
// What the two readers of component streams share: their limits, the text conversions and the
// description of where a reader is, for its messages. Private to delphi_*.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "reports/delphi_stream.h"

namespace qv::report::delphi::detail {

constexpr int kMaxDepth = 64;
// Objects, properties and values together. A large real layout holds tens of thousands; the
// bound keeps a hostile stream of tiny elements from costing far more memory than its size.
constexpr size_t kMaxElements = 500000;

// Valid UTF-8 unchanged; each invalid byte becomes U+FFFD.
inline std::string ValidUtf8(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) AppendUtf8(out, NextCodePoint(s, pos));
    return out;
}

// Names and identifiers: UTF-8 from newer writers, the ANSI code page from older ones.
inline std::string NameText(std::string_view s) { return AnyToUtf8(s); }

// A UTF-16 code unit sequence to UTF-8; unpaired surrogates become U+FFFD.
class Utf16Builder {
public:
    explicit Utf16Builder(std::string& out) : out_(out) {}
    void Add(char32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            Flush();
            high_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (high_ != 0) {
                AppendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
                high_ = 0;
            } else {
                AppendUtf8(out_, 0xFFFD);
            }
            return;
        }
        Flush();
        AppendUtf8(out_, unit);
    }
    void Flush() {
        if (high_ != 0) AppendUtf8(out_, 0xFFFD);
        high_ = 0;
    }

private:
    std::string& out_;
    char32_t high_ = 0;
};

// Where the reader is in the tree, for messages: "ppReport1 > ppLabel1, propriedade Caption".
class Context {
public:
    void Enter(const std::string& label) { objects_.push_back(label); }
    void Leave() { objects_.pop_back(); }
    std::string property;

    std::string Describe() const {
        std::string s;
        for (const std::string& o : objects_) s += (s.empty() ? "" : " > ") + o;
        if (!property.empty()) s += (s.empty() ? "propriedade " : ", propriedade ") + property;
        return s;
    }

private:
    std::vector<std::string> objects_;
};

inline std::string Label(const Object& o) { return o.name.empty() ? o.className : o.name; }

Object ReadBinary(std::string_view bytes);
Object ReadText(std::string_view text);

}  // namespace qv::report::delphi::detail
