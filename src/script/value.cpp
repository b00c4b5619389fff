/*
 * Implements script values: reference-counted string and array reps with copy-on-write access,
 * immortal copies for the shared unit, and the conversions and comparison between kinds. Strings
 * are UTF-8 with a lazily built code-point form, so Length and indexing count characters. Arrays
 * are freed under a depth guard. Text-to-number conversion takes a comma as decimal point, and
 * failures raise EConvertError or EInvalidCast.
 */
#include "script/value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/datetime.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/format.h"
#include "script/runtime.h"

namespace qv::script {

void FreeRep(StrRep* s) { delete s; }

namespace {
// Freeing an array releases its items, which may free the arrays they hold in turn: a value
// nested a million levels deep (an array of Variant holding one that holds one...) would
// recurse a million calls deep. Past a few levels, arrays to free are listed instead and the
// outermost call frees them one after another.
constexpr int kDirectFreeDepth = 32;
thread_local int freeDepth = 0;
thread_local std::vector<ArrRep*>* freeLater = nullptr;
}  // namespace

// At depth 0 this call is the outermost one. It installs the list and deletes the array; nested
// frees recurse up to kDirectFreeDepth levels and queue the rest. It then deletes the queued
// arrays one at a time, and each of these may queue more.
void FreeRep(ArrRep* a) {
    // Past the limit the array is only queued; freeLater is set here because a depth above 0 means
    // an outermost call is running on this thread.
    if (freeDepth >= kDirectFreeDepth) {
        freeLater->push_back(a);
        return;
    }
    if (freeDepth > 0) {
        ++freeDepth;
        delete a;
        --freeDepth;
        return;
    }
    std::vector<ArrRep*> later;
    freeLater = &later;
    freeDepth = 1;
    delete a;
    while (!later.empty()) {
        ArrRep* r = later.back();
        later.pop_back();
        delete r;
    }
    freeDepth = 0;
    freeLater = nullptr;
}

// ascii caches the scan: below 0 means not yet known, 1 means every byte is below 0x80, and 0
// means otherwise.
bool StrRep::IsAscii() {
    if (ascii < 0) {
        ascii = 1;
        for (unsigned char c : s)
            if (c >= 0x80) {
                ascii = 0;
                break;
            }
    }
    return ascii == 1;
}

const std::u32string& StrRep::Wide() {
    if (!wide) {
        wide = new std::u32string;
        wide->reserve(s.size());
        size_t pos = 0;
        while (pos < s.size()) wide->push_back(NextCodePoint(s, pos));
    }
    return *wide;
}

int64_t StrRep::Length() {
    // ASCII text counts bytes and skips decoding; otherwise Length counts code points, so "é" (two
    // UTF-8 bytes) has length 1.
    if (IsAscii()) return static_cast<int64_t>(s.size());
    return static_cast<int64_t>(Wide().size());
}

// index1 counts from 1 and must lie within 1..Length(); it picks a byte for ASCII text and a code
// point otherwise.
char32_t StrRep::At(int64_t index1) {
    if (IsAscii()) return static_cast<unsigned char>(s[static_cast<size_t>(index1 - 1)]);
    return Wide()[static_cast<size_t>(index1 - 1)];
}

Value Value::Str(std::string v) {
    Value r;
    r.kind_ = VK::Str;
    r.u_.s = new StrRep(std::move(v));
    return r;
}

Value Value::Char(char32_t c) {
    std::string s;
    AppendUtf8(s, c);
    return Str(std::move(s));
}

// Currency holds the amount times 10000 rounded to nearest: 1.23456 becomes 12346.
Value Value::Curr(double v) {
    return CurrScaled(static_cast<int64_t>(std::nearbyint(v * 10000.0)));
}

// Returns a rep that this value alone owns, so it can be changed in place. A non-string becomes an
// empty string. A shared rep is copied and released, and an immortal count is left untouched.
StrRep* Value::MutableStr() {
    if (kind_ != VK::Str) {
        *this = Str(std::string());
        return u_.s;
    }
    if (u_.s->rc != 1) {
        StrRep* copy = new StrRep(u_.s->s);
        copy->ascii = u_.s->ascii;
        if (u_.s->rc != kImmortal) u_.s->rc--;
        u_.s = copy;
    }
    return u_.s;
}

ArrRep* CopyOfPinned(const ArrRep* a) {
    auto* copy = new ArrRep;
    copy->low = a->low;
    copy->items = a->items;
    return copy;
}

// Assigns into an array whose block is pinned. A source with the same item count has its items
// copied into the existing block, so the pins still see the data; any other source replaces the
// rep through Swap.
void Value::AssignPinned(const Value& o) noexcept {
    const Value& src = o.kind_ == VK::Ref ? *o.u_.p : o;
    ArrRep* d = u_.a;
    if (src.kind_ == VK::Arr && src.u_.a == d) return;
    if (src.kind_ != VK::Arr || src.u_.a->items.size() != d->items.size()) {
        // not a value of the same shape: the owner takes it, the pins keep the old block
        Value t(src);
        Swap(t);
        return;
    }
    Value keep(src);  // the source stays alive while its items are copied over
    const ArrRep* s = keep.u_.a;
    d->low = s->low;
    for (size_t i = 0; i < d->items.size(); ++i) d->items[i] = s->items[i];
}

// Returns the array rep to change, first copying it when Owners() is not 1; returns nullptr for a
// value that is not an array.
ArrRep* Value::MutableArr() {
    if (kind_ != VK::Arr) return nullptr;
    if (u_.a->Owners() != 1) {
        ArrRep* copy = new ArrRep;
        copy->low = u_.a->low;
        copy->items = u_.a->items;
        if (u_.a->rc != kImmortal) u_.a->rc--;
        u_.a = copy;
    }
    return u_.a;
}

ImmortalStore::~ImmortalStore() {
    for (StrRep* s : strs) delete s;
    for (ArrRep* a : arrs) delete a;
}

// Makes a deep copy whose string and array reps are marked kImmortal and recorded in keep, which
// frees them. The ASCII flag and code-point form are filled in up front, so later reads never
// write to the rep. Other kinds are returned as they are.
Value MakeImmortal(const Value& v, ImmortalStore& keep) {
    if (v.kind() == VK::Str) {
        auto* rep = new StrRep(v.s()->s);
        rep->rc = kImmortal;
        rep->IsAscii();
        rep->Wide();
        keep.strs.push_back(rep);
        return Value::Str(rep);
    }
    if (v.kind() == VK::Arr) {
        auto* rep = new ArrRep;
        rep->rc = kImmortal;
        rep->low = v.a()->low;
        for (const Value& item : v.a()->items) rep->items.push_back(MakeImmortal(item, keep));
        keep.arrs.push_back(rep);
        Value r = Value::Arr(rep);
        return r;
    }
    return v;
}

std::string_view Value::StrView() const {
    if (kind_ == VK::Str) return u_.s->s;
    return {};
}

// Accepts leading blanks, a sign, and decimal or hexadecimal digits ($, x, X, 0x, 0X). Any other
// character, a trailing blank, or overflow returns false.
bool ParseIntText(std::string_view text, int64_t& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    if (i >= text.size()) return false;
    uint64_t v = 0;
    // hexadecimal: $1F, x1F, X1F, 0x1F, 0X1F
    bool hex0 = text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X' || hex0) {
        i += hex0 ? 2 : 1;
        if (i >= text.size()) return false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            // Above UINT64_MAX >> 4, one more hexadecimal digit would push bits out of the top.
            if (v > (UINT64_MAX >> 4)) return false;
            v = v * 16 + static_cast<uint64_t>(d);
        }
        out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        return true;
    }
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        // The decimal limit is INT64_MAX + 1 so that "-9223372036854775808" parses; a positive
        // value that large is rejected below.
        if (v > (static_cast<uint64_t>(INT64_MAX) + 1 - static_cast<uint64_t>(c - '0')) / 10)
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!neg && v > static_cast<uint64_t>(INT64_MAX)) return false;
    out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// Trims blanks on both sides and reads a comma as the point, so " 1,5 " gives 1.5. Letters other
// than e/E fail, and so do results that overflow to a non-finite value, such as "1e999".
bool ParseFloatText(std::string_view text, double& out) {
    std::string t;
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    if (b == e) return false;
    for (size_t i = b; i < e; ++i) {
        char c = text[i];
        if (c == ',')
            c = '.';
        else if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' ||
                   c == 'E'))
            return false;
        t += c;
    }
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string FloatText(double v) { return qv::FloatToStr(v); }

// Formats a scaled Currency with a comma and drops trailing zeros: 12500 gives "1,25", 30000 gives
// "3", and -5 gives "-0,0005".
std::string CurrText(int64_t scaled) {
    bool neg = scaled < 0;
    uint64_t a = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string s = std::to_string(a / 10000);
    uint64_t frac = a % 10000;
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04llu", static_cast<unsigned long long>(frac));
        std::string f(buf);
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += "," + f;
    }
    return neg ? "-" + s : s;
}

namespace {

std::string DateTimeText(double v) { return qv::DateTimeToStr(v); }

[[noreturn]] void NotInteger(const Value& v) {
    throw EConvertError("'" + v.AsString() + "' não é um valor inteiro válido");
}
[[noreturn]] void NotFloat(const Value& v) {
    throw EConvertError("'" + v.AsString() + "' não é um valor de ponto flutuante válido");
}

}  // namespace

// True converts to -1. A real rounds to nearest, and a NaN or a value beyond about ±9.2e18 raises
// EInvalidCast.
int64_t Value::AsInt() const {
    switch (kind_) {
        case VK::Int: return u_.i;
        case VK::Bool: return u_.b ? -1 : 0;
        case VK::Float:
        case VK::Date: {
            double r = std::nearbyint(u_.d);
            if (!(r >= -9.2e18 && r <= 9.2e18))
                throw EInvalidCast("Valor fora do intervalo de inteiros");
            return static_cast<int64_t>(r);
        }
        case VK::Curr: {
            // Divides out the scale and rounds to nearest, ties to even under the default mode, so
            // 25000 gives 2.
            double r = std::nearbyint(static_cast<double>(u_.i) / 10000.0);
            return static_cast<int64_t>(r);
        }
        case VK::Str: {
            int64_t out;
            // Text is tried as an integer first, then as a real in range rounded to nearest: "3,7"
            // gives 4.
            if (ParseIntText(u_.s->s, out)) return out;
            double d;
            if (ParseFloatText(u_.s->s, d) && d >= -9.2e18 && d <= 9.2e18)
                return static_cast<int64_t>(std::nearbyint(d));
            NotInteger(*this);
        }
        case VK::Obj: return static_cast<int64_t>(AsHandle());
        case VK::Ref: return u_.p->AsInt();
        default: return 0;
    }
}

double Value::AsFloat() const {
    switch (kind_) {
        case VK::Int: return static_cast<double>(u_.i);
        case VK::Bool: return u_.b ? -1.0 : 0.0;
        case VK::Float:
        case VK::Date: return u_.d;
        case VK::Curr: return static_cast<double>(u_.i) / 10000.0;
        case VK::Str: {
            double d;
            if (ParseFloatText(u_.s->s, d)) return d;
            NotFloat(*this);
        }
        case VK::Ref: return u_.p->AsFloat();
        case VK::Obj: throw EInvalidCast("Conversão de tipo inválida: objeto para número");
        default: return 0.0;
    }
}

// An integer is scaled exactly; other kinds go through AsFloat, and a result out of range raises
// EInvalidCast.
int64_t Value::AsCurrScaled() const {
    if (kind_ == VK::Curr) return u_.i;
    if (kind_ == VK::Int) return u_.i * 10000;
    double d = AsFloat() * 10000.0;
    if (!(d >= -9.2e18 && d <= 9.2e18)) throw EInvalidCast("Valor fora do intervalo de Currency");
    return static_cast<int64_t>(std::nearbyint(d));
}

bool Value::AsBool() const {
    switch (kind_) {
        case VK::Bool: return u_.b;
        case VK::Int:
        case VK::Curr: return u_.i != 0;
        case VK::Float:
        case VK::Date: return u_.d != 0.0;
        // Accepts true or false in any case, or any number, with nonzero meaning True; "0,0" is
        // False.
        case VK::Str: {
            std::string t(u_.s->s);
            for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (t == "true") return true;
            if (t == "false") return false;
            double d;
            if (ParseFloatText(t, d)) return d != 0.0;
            throw EConvertError("'" + u_.s->s + "' não é um valor booleano válido");
        }
        case VK::Obj: return u_.o != nullptr;
        case VK::Ref: return u_.p->AsBool();
        default: return false;
    }
}

std::string Value::AsString() const {
    switch (kind_) {
        case VK::Str: return u_.s->s;
        case VK::Int: return std::to_string(u_.i);
        case VK::Float: return FloatText(u_.d);
        case VK::Date: return DateTimeText(u_.d);
        case VK::Curr: return CurrText(u_.i);
        case VK::Bool: return u_.b ? "True" : "False";
        case VK::Ref: return u_.p->AsString();
        case VK::Obj: throw EInvalidCast("Conversão de tipo inválida: objeto para texto");
        case VK::Arr: throw EInvalidCast("Conversão de tipo inválida: array para texto");
        case VK::Proc: throw EInvalidCast("Conversão de tipo inválida: rotina para texto");
        default: return "";
    }
}

uint64_t Value::AsHandle() const {
    if (kind_ == VK::Obj) return u_.o ? u_.o->handle : 0;
    if (kind_ == VK::Int) return static_cast<uint64_t>(u_.i);
    if (kind_ == VK::Ref) return u_.p->AsHandle();
    return 0;
}

// Returns -1, 0 or 1, trying these in order: text against text (Empty counts as empty text) by
// bytes, routines by identity, objects, Null below all else, equal Int, Bool or Curr kinds
// exactly, text against a number, and the rest through AsFloat.
int CompareValues(const Value& a, const Value& b) {
    VK ka = a.kind(), kb = b.kind();
    if (ka == VK::Ref) return CompareValues(*a.p(), b);
    if (kb == VK::Ref) return CompareValues(a, *b.p());
    bool sa = ka == VK::Str || ka == VK::Empty, sb = kb == VK::Str || kb == VK::Empty;
    if (sa && sb) {
        int c = a.StrView().compare(b.StrView());
        return c < 0 ? -1 : c > 0;
    }
    if (ka == VK::Proc || kb == VK::Proc) {  // routines compare by identity; nil is none
        const ScriptFunc* fa = ka == VK::Proc ? a.fn() : nullptr;
        const ScriptFunc* fb = kb == VK::Proc ? b.fn() : nullptr;
        // A routine may meet only another routine or nil; a nil object counts as no routine.
        if ((ka != VK::Proc && !(ka == VK::Obj && !a.o())) ||
            (kb != VK::Proc && !(kb == VK::Obj && !b.o())))
            throw EInvalidCast("Conversão de tipo inválida: rotina comparada a um valor");
        return fa == fb ? 0 : (std::less<const ScriptFunc*>()(fa, fb) ? -1 : 1);
    }
    if (ka == VK::Obj || kb == VK::Obj) {
        uint64_t x = a.AsHandle(), y = b.AsHandle();
        ObjRef* oa = ka == VK::Obj ? a.o() : nullptr;
        ObjRef* ob = kb == VK::Obj ? b.o() : nullptr;
        // Two objects compare by the address of their reference; an object against a number
        // compares handles.
        if (ka == VK::Obj && kb == VK::Obj) return oa == ob ? 0 : (oa < ob ? -1 : 1);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    if (ka == VK::Null || kb == VK::Null) {
        if (ka == kb) return 0;
        return ka == VK::Null ? -1 : 1;
    }
    if (ka == VK::Int && kb == VK::Int) return a.i() < b.i() ? -1 : a.i() > b.i();
    if (ka == VK::Bool && kb == VK::Bool) return a.b() < b.b() ? -1 : a.b() > b.b();
    if (ka == VK::Curr && kb == VK::Curr) return a.i() < b.i() ? -1 : a.i() > b.i();
    if ((sa || sb) && !(sa && sb)) {
        // text against a number: compare as numbers when the text is one, else as text
        double d;
        const Value& s = sa ? a : b;
        if (!ParseFloatText(s.StrView(), d)) {
            int c = a.AsString().compare(b.AsString());
            return c < 0 ? -1 : c > 0;
        }
    }
    // Mixed numeric kinds meet here, so 1 equals 1.0 and True equals -1.
    double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : x > y;
}

bool ValuesEqual(const Value& a, const Value& b) { return CompareValues(a, b) == 0; }

}  // namespace qv::script
