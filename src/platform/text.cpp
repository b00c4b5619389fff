#include "platform/text.h"

namespace qv {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

size_t FirstKept(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return b;
}

size_t EndKept(std::string_view s, size_t from) {
    size_t e = s.size();
    while (e > from && IsBlank(s[e - 1])) --e;
    return e;
}

// Position of the first match of `from` at or after `pos`, or npos.
size_t FindText(std::string_view text, std::string_view from, size_t pos) {
    for (; pos + from.size() <= text.size(); ++pos)
        if (SameText(text.substr(pos, from.size()), from)) return pos;
    return std::string_view::npos;
}

template <typename Find>
std::string Replace(std::string_view text, std::string_view from, std::string_view to, Find find) {
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    for (size_t hit = find(text, from, pos); hit != std::string_view::npos;
         hit = find(text, from, pos)) {
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace

std::string Trim(std::string_view s) {
    size_t b = FirstKept(s);
    return std::string(s.substr(b, EndKept(s, b) - b));
}

std::string TrimLeft(std::string_view s) { return std::string(s.substr(FirstKept(s))); }

std::string TrimRight(std::string_view s) { return std::string(s.substr(0, EndKept(s, 0))); }

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperChar(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerChar(c);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Bytes compare unsigned, so text with accented letters sorts after plain ASCII.
        auto x = static_cast<unsigned char>(UpperChar(a[i]));
        auto y = static_cast<unsigned char>(UpperChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool StartsText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           SameText(text.substr(text.size() - suffix.size()), suffix);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return Replace(text, from, to, [](std::string_view t, std::string_view f, size_t pos) {
        return t.find(f, pos);
    });
}

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to) {
    return Replace(text, from, to, FindText);
}

}  // namespace qv
