// Text and number helpers the library files share.
#include <cmath>
#include <vector>

#include "platform/datetime.h"
#include "platform/encoding.h"
#include "platform/text.h"
#include "script/library.h"
#include "script/node_impl.h"
#include "script/string_list.h"

namespace qv::script {

std::u32string Wide(const std::string& s) {
    std::u32string w;
    w.reserve(s.size());
    for (size_t p = 0; p < s.size();) w.push_back(NextCodePoint(s, p));
    return w;
}

std::string Narrow(const std::u32string& w) {
    std::string s;
    s.reserve(w.size());
    for (char32_t c : w) AppendUtf8(s, c);
    return s;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

int64_t CharLength(const std::string& s) {
    return IsAscii(s) ? static_cast<int64_t>(s.size()) : static_cast<int64_t>(Utf8Length(s));
}

std::string CopyChars(const std::string& s, int64_t index, int64_t count) {
    if (index < 1) index = 1;
    if (count <= 0) return "";
    if (IsAscii(s)) {
        if (index > static_cast<int64_t>(s.size())) return "";
        return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    }
    std::u32string w = Wide(s);
    if (index > static_cast<int64_t>(w.size())) return "";
    return Narrow(w.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

int64_t PosChars(const std::string& sub, const std::string& s, int64_t from) {
    if (sub.empty() || from < 1) return 0;
    if (IsAscii(s)) {
        if (from > static_cast<int64_t>(s.size())) return 0;
        size_t p = s.find(sub, static_cast<size_t>(from - 1));
        return p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1;
    }
    std::u32string w = Wide(s), ws = Wide(sub);
    if (from > static_cast<int64_t>(w.size())) return 0;
    size_t p = w.find(ws, static_cast<size_t>(from - 1));
    return p == std::u32string::npos ? 0 : static_cast<int64_t>(p) + 1;
}

std::string ReplaceText(const std::string& s, const std::string& from, const std::string& to,
                        bool all, bool ignoreCase) {
    if (from.empty()) return s;
    std::string hay = ignoreCase ? UpperUtf8(s) : s;
    std::string needle = ignoreCase ? UpperUtf8(from) : from;
    if (ignoreCase && hay.size() != s.size()) {
        // case folding changed the byte length: work on code points
        std::u32string ws = Wide(s), wh = Wide(hay), wn = Wide(needle), wt = Wide(to);
        std::u32string out;
        size_t p = 0;
        for (;;) {
            size_t f = wh.find(wn, p);
            if (f == std::u32string::npos) break;
            out += ws.substr(p, f - p) + wt;
            p = f + wn.size();
            if (!all) break;
        }
        out += ws.substr(p);
        return Narrow(out);
    }
    std::string out;
    size_t p = 0;
    for (;;) {
        size_t f = hay.find(needle, p);
        if (f == std::string::npos) break;
        out.append(s, p, f - p);
        out += to;
        CheckTextSize(out.size());
        p = f + needle.size();
        if (!all) break;
    }
    out.append(s, p);
    return out;
}

std::string TrimText(const std::string& s, bool left, bool right) {
    if (left && right) return Trim(s);
    if (left) return TrimLeft(s);
    return right ? TrimRight(s) : s;
}

std::string AsciiUpper(std::string s) { return UpperCase(s); }

std::string AsciiLower(std::string s) { return LowerCase(s); }

std::string Repeat(const std::string& s, int64_t count) {
    if (count <= 0 || s.empty()) return "";
    if (static_cast<uint64_t>(count) > kMaxTextBytes / s.size()) CheckTextSize(kMaxTextBytes + 1);
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out += s;
    return out;
}

// ---- locale comparison -------------------------------------------------------------------

namespace {

// Latin-1 letters U+00C0..U+00FF: the base letter and the accent (0 none).
constexpr char kBase[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTY";
constexpr uint8_t kAccent[] = {1, 2, 3, 4, 5, 6, 7, 8, 1,  2, 3, 5, 1, 2, 3,  5,
                               9, 4, 1, 2, 3, 4, 5, 0, 10, 1, 2, 3, 5, 2, 11, 12,
                               1, 2, 3, 4, 5, 6, 7, 8, 1,  2, 3, 5, 1, 2, 3,  5,
                               9, 4, 1, 2, 3, 4, 5, 0, 10, 1, 2, 3, 5, 2, 11, 5};

struct Weight {
    uint32_t primary;  // symbols, then digits, then letters by their base letter
    uint8_t accent;
    uint8_t upper;
};

Weight WeightOf(char32_t c) {
    char32_t base = c;
    uint8_t accent = 0, upper = 0;
    if (c >= 0xC0 && c <= 0xFF && kBase[c - 0xC0] != '\0') {
        base = static_cast<unsigned char>(kBase[c - 0xC0]);
        accent = kAccent[c - 0xC0];
        upper = c < 0xDF;
    } else if (c >= 'a' && c <= 'z') {
        base = c - 32;
    } else if (c >= 'A' && c <= 'Z') {
        upper = 1;
    }
    uint32_t group;
    if (base >= 'A' && base <= 'Z')
        group = 2;
    else if (base >= '0' && base <= '9')
        group = 1;
    else
        group = base < 0x80 ? 0 : 3;  // other scripts after the Latin letters, by code point
    return {group << 24 | static_cast<uint32_t>(base & 0xFFFFFF), accent, upper};
}

std::vector<Weight> Weights(const std::string& s) {
    std::vector<Weight> w;
    w.reserve(s.size());
    for (size_t p = 0; p < s.size();) w.push_back(WeightOf(NextCodePoint(s, p)));
    return w;
}

template <class Key>
int CompareBy(const std::vector<Weight>& a, const std::vector<Weight>& b, Key key) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = key(a[i]), y = key(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int CompareLocale(const std::string& a, const std::string& b, bool ignoreCase) {
    std::vector<Weight> wa = Weights(a), wb = Weights(b);
    if (int c = CompareBy(wa, wb, [](const Weight& w) { return w.primary; })) return c;
    if (int c = CompareBy(wa, wb, [](const Weight& w) { return w.accent; })) return c;
    if (ignoreCase) return 0;
    return CompareBy(wa, wb, [](const Weight& w) { return w.upper; });
}

double ArgDate(Value* a, int i) {
    double d = ArgFloat(a, i);
    if (!(d > -1e9 && d < 1e9)) throw EInvalidOp(kInvalidOpMessage);
    return d;
}

double AddMonths(double value, int64_t months) {
    if (months < -120000 || months > 120000)
        throw EConvertError("Argumento inválido para codificação de data");
    try {
        return IncMonth(value, static_cast<int>(months));
    } catch (const ERangeError&) {
        throw EConvertError("Argumento inválido para codificação de data");
    }
}

double CheckedFloat(double r) {
    if (std::isnan(r)) throw EInvalidOp(kInvalidOpMessage);
    if (std::isinf(r)) throw EOverflow(kOverflowMessage);
    return r;
}

}  // namespace qv::script
