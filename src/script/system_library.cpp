// System routines of the standard library: conversions, text, math, dates, variants.
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "platform/datetime.h"
#include "platform/encoding.h"
#include "platform/format.h"
#include "platform/number_mask.h"
#include "script/exec.h"
#include "script/node_impl.h"
#include "script/string_list.h"
#include "script/unit.h"

namespace qv::script {

namespace {

const Value& D(const Value& v) { return v.kind() == VK::Ref ? *v.p() : v; }
std::string S(Value* a, int i) { return D(a[i]).AsString(); }
int64_t I(Value* a, int i) { return D(a[i]).AsInt(); }
double F(Value* a, int i) { return D(a[i]).AsFloat(); }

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
bool Ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string CopyChars(const std::string& s, int64_t index, int64_t count) {
    if (index < 1) index = 1;
    if (count <= 0) return "";
    if (Ascii(s)) {
        if (index > static_cast<int64_t>(s.size())) return "";
        return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    }
    std::u32string w = Wide(s);
    if (index > static_cast<int64_t>(w.size())) return "";
    return Narrow(w.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

int64_t PosChars(const std::string& sub, const std::string& s, int64_t from = 1) {
    if (sub.empty() || from < 1) return 0;
    if (Ascii(s)) {
        if (from > static_cast<int64_t>(s.size())) return 0;
        size_t p = s.find(sub, static_cast<size_t>(from - 1));
        return p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1;
    }
    std::u32string w = Wide(s), ws = Wide(sub);
    if (from > static_cast<int64_t>(w.size())) return 0;
    size_t p = w.find(ws, static_cast<size_t>(from - 1));
    return p == std::u32string::npos ? 0 : static_cast<int64_t>(p) + 1;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& s, bool left, bool right) {
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && IsBlank(s[b])) ++b;
    if (right)
        while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string AsciiUpper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}
std::string AsciiLower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Banker's rounding, as the platform's Round.
int64_t RoundBankers(double v) {
    double r = std::nearbyint(v);
    if (!(r >= -9.2e18 && r <= 9.2e18)) throw EInvalidCast("Valor fora do intervalo de inteiros");
    return static_cast<int64_t>(r);
}

Value NumberResult(double v, const Value& like1, const Value& like2) {
    if (D(like1).kind() == VK::Int && D(like2).kind() == VK::Int)
        return Value::Int(static_cast<int64_t>(v));
    return Value::Float(v);
}

std::mt19937_64& Rng() {
    thread_local std::mt19937_64 rng(0x5eed);
    return rng;
}

std::string ReplaceAll(const std::string& s, const std::string& from, const std::string& to,
                       bool all, bool ignoreCase) {
    if (from.empty()) return s;
    std::string hay = ignoreCase ? UpperUtf8(s) : s;
    std::string needle = ignoreCase ? UpperUtf8(from) : from;
    if (ignoreCase && hay.size() != s.size()) {
        // case folding changed the byte length: fall back to code points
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
        out += s.substr(p, f - p);
        out += to;
        p = f + needle.size();
        if (!all) break;
    }
    out += s.substr(p);
    return out;
}

}  // namespace

// Format with Delphi's directives: %[index:][-][width][.prec]type, types d u e f g n m p s x.
std::string FormatText(const std::string& fmt, const Value& args) {
    const std::vector<Value>* items = nullptr;
    std::vector<Value> none;
    if (args.kind() == VK::Arr)
        items = &args.a()->items;
    else
        items = &none;
    std::string out;
    size_t argi = 0;
    auto bad = [&]() -> void {
        throw EConvertError("Formato '" + fmt + "' inválido ou incompatível com o argumento");
    };
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= fmt.size()) bad();
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        int width = -1, prec = -1;
        auto num = [&](int& target) {
            if (fmt[i] == '*') {
                if (argi >= items->size()) bad();
                int64_t v = (*items)[argi++].AsInt();
                if (v < -10000 || v > 10000) bad();
                target = static_cast<int>(v);
                ++i;
                return;
            }
            int v = 0;
            bool any = false;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = v * 10 + (fmt[i] - '0');
                if (v > 10000) bad();
                ++i;
                any = true;
            }
            if (any) target = v;
        };
        int idx = -1;
        num(idx);
        if (i < fmt.size() && fmt[i] == ':') {
            argi = static_cast<size_t>(idx);
            idx = -1;
            ++i;
        } else if (idx >= 0) {
            width = idx;
            idx = -1;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        if (width < 0 && i < fmt.size()) num(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            prec = 0;
            num(prec);
        }
        if (i >= fmt.size()) bad();
        char t = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        if (argi >= items->size()) bad();
        const Value& v = (*items)[argi++];
        std::string piece;
        switch (t) {
            case 'd':
            case 'u': {
                if (v.kind() != VK::Int && v.kind() != VK::Bool) bad();
                int64_t n = v.AsInt();
                piece = std::to_string(n < 0 ? -n : n);
                if (prec > 0 && static_cast<int>(piece.size()) < prec)
                    piece.insert(0, static_cast<size_t>(prec) - piece.size(), '0');
                if (n < 0) piece.insert(0, "-");
                break;
            }
            case 'x': {
                if (v.kind() != VK::Int) bad();
                char b[32];
                std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v.AsInt()));
                piece = b;
                if (prec > 0 && static_cast<int>(piece.size()) < prec)
                    piece.insert(0, static_cast<size_t>(prec) - piece.size(), '0');
                break;
            }
            case 'f':
            case 'n':
            case 'm': {
                if (!v.IsNumeric()) bad();
                int p = prec < 0 ? 2 : prec;
                std::string mask = t == 'f' ? "0" : "#,##0";
                if (p > 0) mask += "." + std::string(static_cast<size_t>(p), '0');
                piece = FormatFloat(mask, v.AsFloat());
                if (t == 'm') piece = "R$ " + piece;
                break;
            }
            case 'e': {
                if (!v.IsNumeric()) bad();
                char b[64];
                std::snprintf(b, sizeof b, "%.*E", prec < 0 ? 14 : (prec > 0 ? prec - 1 : 0),
                              v.AsFloat());
                piece = b;
                for (auto& ch : piece)
                    if (ch == '.') ch = ',';
                break;
            }
            case 'g': {
                if (!v.IsNumeric()) bad();
                piece = FloatToStr(v.AsFloat());
                break;
            }
            case 's': {
                if (v.kind() == VK::Obj || v.kind() == VK::Arr) bad();
                piece = v.AsString();
                if (prec >= 0) piece = CopyChars(piece, 1, prec);
                break;
            }
            case 'p': {
                char b[32];
                std::snprintf(b, sizeof b, "%016llX",
                              static_cast<unsigned long long>(v.AsHandle()));
                piece = b;
                break;
            }
            default: bad();
        }
        int len = static_cast<int>(Utf8Length(piece));
        if (width > len) {
            std::string pad(static_cast<size_t>(width - len), ' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

void RegisterSystemLibrary(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };

    u.AddConst("True", types::Boolean(), Value::Bool(true));
    u.AddConst("False", types::Boolean(), Value::Bool(false));
    u.AddConst("MaxInt", types::Integer(), Value::Int(2147483647));
    u.AddConst("Null", types::Variant(), Value::Null());
    u.AddConst("Unassigned", types::Variant(), Value());
    u.AddConst("sLineBreak", types::String(), Value::Str("\r\n"));
    u.AddConst("PI", types::Float(), Value::Float(3.14159265358979323846));
    u.AddEnum("TReplaceFlag", {"rfReplaceAll", "rfIgnoreCase"});

    // ---- conversions
    fn("function IntToStr(Value: Int64): string",
       [](CallContext&, Value* a, int) { return Value::Str(std::to_string(I(a, 0))); });
    fn("function StrToInt(const S: string): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(StrToInt(S(a, 0))); });
    fn("function StrToIntDef(const S: string; Default: Int64): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(StrToIntDef(S(a, 0), I(a, 1))); });
    fn("function StrToInt64(const S: string): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(StrToInt(S(a, 0))); });
    fn("function IntToHex(Value: Int64; Digits: Integer): string", [](CallContext&, Value* a, int) {
        char b[32];
        std::snprintf(b, sizeof b, "%0*llX", static_cast<int>(std::clamp<int64_t>(I(a, 1), 0, 16)),
                      static_cast<unsigned long long>(I(a, 0)));
        return Value::Str(b);
    });
    fn("function FloatToStr(Value: Double): string",
       [](CallContext&, Value* a, int) { return Value::Str(FloatToStr(F(a, 0))); });
    fn("function StrToFloat(const S: string): Double",
       [](CallContext&, Value* a, int) { return Value::Float(StrToFloat(S(a, 0))); });
    fn("function StrToFloatDef(const S: string; Default: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(StrToFloatDef(S(a, 0), F(a, 1))); });
    fn("function CurrToStr(Value: Currency): string",
       [](CallContext&, Value* a, int) { return Value::Str(CurrText(D(a[0]).AsCurrScaled())); });
    fn("function StrToCurr(const S: string): Currency",
       [](CallContext&, Value* a, int) { return Value::Curr(StrToFloat(S(a, 0))); });
    fn("function FormatFloat(const Format: string; Value: Double): string",
       [](CallContext&, Value* a, int) { return Value::Str(FormatFloat(S(a, 0), F(a, 1))); });
    fn("function Format(const Format: string; const Args: array of const): string",
       [](CallContext&, Value* a, int) { return Value::Str(FormatText(S(a, 0), D(a[1]))); });
    fn("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string",
       [](CallContext&, Value* a, int) {
           bool b = D(a[0]).AsBool();
           if (D(a[1]).AsBool()) return Value::Str(b ? "True" : "False");
           return Value::Str(b ? "-1" : "0");
       });
    fn("function StrToBool(const S: string): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(D(a[0]).AsBool()); });
    fn("function VarToStr(const V: Variant): string", [](CallContext&, Value* a, int) {
        const Value& v = D(a[0]);
        if (v.IsNull() || v.IsEmpty()) return Value::Str("");
        return Value::Str(v.AsString());
    });
    fn("function VarIsNull(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(D(a[0]).IsNull()); });
    fn("function VarIsEmpty(const V: Variant): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(D(a[0]).IsEmpty()); });
    fn("function VarToStrDef(const V: Variant; const Default: string): string",
       [](CallContext&, Value* a, int) {
           const Value& v = D(a[0]);
           if (v.IsNull() || v.IsEmpty()) return Value::Str(S(a, 1));
           return Value::Str(v.AsString());
       });

    // ---- text
    fn("function Copy(const S: string; Index, Count: Integer): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(CopyChars(S(a, 0), I(a, 1), I(a, 2)));
       });
    fn("function Pos(const SubStr, S: string): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(PosChars(S(a, 0), S(a, 1))); });
    fn("function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(PosChars(S(a, 0), S(a, 1), I(a, 2))); });
    fn("procedure Delete(var S: string; Index, Count: Integer)", [](CallContext&, Value* a, int) {
        Value& target = *a[0].p();
        std::string s = target.AsString();
        int64_t idx = I(a, 1), cnt = I(a, 2);
        std::u32string w = Wide(s);
        if (idx >= 1 && idx <= static_cast<int64_t>(w.size()) && cnt > 0) {
            w.erase(static_cast<size_t>(idx - 1),
                    static_cast<size_t>(
                        std::min<int64_t>(cnt, static_cast<int64_t>(w.size()) - idx + 1)));
            target = Value::Str(Narrow(w));
        }
        return Value();
    });
    fn("procedure Insert(const Source: string; var S: string; Index: Integer)",
       [](CallContext&, Value* a, int) {
           Value& target = *a[1].p();
           std::u32string w = Wide(target.AsString());
           int64_t idx = std::clamp<int64_t>(I(a, 2), 1, static_cast<int64_t>(w.size()) + 1);
           w.insert(static_cast<size_t>(idx - 1), Wide(S(a, 0)));
           target = Value::Str(Narrow(w));
           return Value();
       });
    fn("function Trim(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(Trim(S(a, 0), true, true)); });
    fn("function TrimLeft(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(Trim(S(a, 0), true, false)); });
    fn("function TrimRight(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(Trim(S(a, 0), false, true)); });
    fn("function UpperCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(AsciiUpper(S(a, 0))); });
    fn("function LowerCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(AsciiLower(S(a, 0))); });
    fn("function AnsiUpperCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(UpperUtf8(S(a, 0))); });
    fn("function AnsiLowerCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(LowerUtf8(S(a, 0))); });
    fn("function UpCase(C: Char): Char",
       [](CallContext&, Value* a, int) { return Value::Str(AsciiUpper(S(a, 0))); });
    fn("function CompareText(const S1, S2: string): Integer", [](CallContext&, Value* a, int) {
        int c = AsciiUpper(S(a, 0)).compare(AsciiUpper(S(a, 1)));
        return Value::Int(c < 0 ? -1 : c > 0);
    });
    fn("function AnsiCompareText(const S1, S2: string): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(CompareTextUtf8(S(a, 0), S(a, 1))); });
    fn("function CompareStr(const S1, S2: string): Integer", [](CallContext&, Value* a, int) {
        int c = S(a, 0).compare(S(a, 1));
        return Value::Int(c < 0 ? -1 : c > 0);
    });
    fn("function SameText(const S1, S2: string): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(AsciiUpper(S(a, 0)) == AsciiUpper(S(a, 1)));
    });
    fn("function AnsiSameText(const S1, S2: string): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(CompareTextUtf8(S(a, 0), S(a, 1)) == 0);
    });
    fn("function StringReplace(const S, OldPattern, NewPattern: string; Flags: array of const): "
       "string",
       [](CallContext&, Value* a, int) {
           bool all = false, ic = false;
           const Value& flags = D(a[3]);
           if (flags.kind() == VK::Arr)
               for (auto& f : flags.a()->items) {
                   if (f.AsInt() == 0) all = true;
                   if (f.AsInt() == 1) ic = true;
               }
           return Value::Str(ReplaceAll(S(a, 0), S(a, 1), S(a, 2), all, ic));
       });
    fn("function StringOfChar(C: Char; Count: Integer): string", [](CallContext&, Value* a, int) {
        std::string c = S(a, 0), out;
        int64_t n = I(a, 1);
        if (n > 0 && !c.empty() && static_cast<uint64_t>(n) > kMaxTextBytes / c.size())
            CheckTextSize(kMaxTextBytes + 1);
        for (int64_t i = 0; i < n; ++i) out += c;
        return Value::Str(out);
    });
    fn("function DupeString(const S: string; Count: Integer): string",
       [](CallContext&, Value* a, int) {
           std::string c = S(a, 0), out;
           int64_t n = I(a, 1);
           if (n > 0 && !c.empty() && static_cast<uint64_t>(n) > kMaxTextBytes / c.size())
               CheckTextSize(kMaxTextBytes + 1);
           for (int64_t i = 0; i < n; ++i) out += c;
           return Value::Str(out);
       });
    fn("function QuotedStr(const S: string): string", [](CallContext&, Value* a, int) {
        return Value::Str("'" + ReplaceAll(S(a, 0), "'", "''", true, false) + "'");
    });
    fn("function Odd(X: Int64): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(I(a, 0) & 1); });
    fn("function IntToStrZero(Value: Int64; Digits: Integer): string", [](CallContext&, Value* a,
                                                                          int) {
        char b[64];
        std::snprintf(b, sizeof b, "%0*lld", static_cast<int>(std::clamp<int64_t>(I(a, 1), 0, 40)),
                      static_cast<long long>(I(a, 0)));
        return Value::Str(b);
    });

    // ---- math
    fn("function Abs(X: Int64): Int64", [](CallContext&, Value* a, int) {
        int64_t v = I(a, 0);
        return Value::Int(v < 0 ? -v : v);
    });
    fn("function Abs(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::fabs(F(a, 0))); });
    fn("function Sqr(X: Int64): Int64", [](CallContext&, Value* a, int) {
        int64_t v = I(a, 0);
        return Value::Int(v * v);
    });
    fn("function Sqr(X: Double): Double", [](CallContext&, Value* a, int) {
        double v = F(a, 0);
        return Value::Float(v * v);
    });
    fn("function Sqrt(X: Double): Double", [](CallContext&, Value* a, int) {
        double v = F(a, 0);
        if (v < 0) throw EInvalidCast("Operação de ponto flutuante inválida");
        return Value::Float(std::sqrt(v));
    });
    fn("function Round(X: Double): Int64", [](CallContext&, Value* a, int) {
        const Value& v = D(a[0]);
        if (v.kind() == VK::Curr) {
            int64_t q = v.i() / 10000, r = v.i() % 10000;
            if (r > 5000 || (r == 5000 && (q & 1)))
                ++q;
            else if (r < -5000 || (r == -5000 && (q & 1)))
                --q;
            return Value::Int(q);
        }
        return Value::Int(RoundBankers(v.AsFloat()));
    });
    fn("function Trunc(X: Double): Int64", [](CallContext&, Value* a, int) {
        double t = std::trunc(F(a, 0));
        if (!(t >= -9.2e18 && t <= 9.2e18))
            throw EInvalidCast("Valor fora do intervalo de inteiros");
        return Value::Int(static_cast<int64_t>(t));
    });
    fn("function Int(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::trunc(F(a, 0))); });
    fn("function Frac(X: Double): Double", [](CallContext&, Value* a, int) {
        double v = F(a, 0);
        return Value::Float(v - std::trunc(v));
    });
    fn("function Ceil(X: Double): Int64", [](CallContext&, Value* a, int) {
        return Value::Int(static_cast<int64_t>(std::ceil(F(a, 0))));
    });
    fn("function Floor(X: Double): Int64", [](CallContext&, Value* a, int) {
        return Value::Int(static_cast<int64_t>(std::floor(F(a, 0))));
    });
    fn("function Power(Base, Exponent: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::pow(F(a, 0), F(a, 1))); });
    fn("function Exp(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::exp(F(a, 0))); });
    fn("function Ln(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::log(F(a, 0))); });
    fn("function Min(A, B: Int64): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(std::min(I(a, 0), I(a, 1))); });
    fn("function Min(A, B: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::min(F(a, 0), F(a, 1))); });
    fn("function Max(A, B: Int64): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(std::max(I(a, 0), I(a, 1))); });
    fn("function Max(A, B: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::max(F(a, 0), F(a, 1))); });
    fn("function Random(Range: Integer = 0): Variant", [](CallContext&, Value* a, int) {
        int64_t r = I(a, 0);
        if (r > 0) return Value::Int(static_cast<int64_t>(Rng()() % static_cast<uint64_t>(r)));
        return Value::Float(std::uniform_real_distribution<double>(0.0, 1.0)(Rng()));
    });
    fn("procedure Randomize", [](CallContext&, Value*, int) {
        Rng().seed(
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return Value();
    });
    (void)NumberResult;

    // ---- dates
    fn("function Now: TDateTime", [](CallContext&, Value*, int) { return Value::Date(qv::Now()); });
    fn("function Date: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Date()); });
    fn("function Time: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Time()); });
    fn("function EncodeDate(Year, Month, Day: Word): TDateTime", [](CallContext&, Value* a, int) {
        return Value::Date(qv::EncodeDate(static_cast<int>(I(a, 0)), static_cast<int>(I(a, 1)),
                                          static_cast<int>(I(a, 2))));
    });
    fn("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(qv::EncodeTime(static_cast<int>(I(a, 0)), static_cast<int>(I(a, 1)),
                                             static_cast<int>(I(a, 2)), static_cast<int>(I(a, 3))));
       });
    fn("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)",
       [](CallContext&, Value* a, int) {
           DateParts p = qv::DecodeDate(F(a, 0));
           *a[1].p() = Value::Int(p.year);
           *a[2].p() = Value::Int(p.month);
           *a[3].p() = Value::Int(p.day);
           return Value();
       });
    fn("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
       [](CallContext&, Value* a, int) {
           TimeParts p = qv::DecodeTime(F(a, 0));
           *a[1].p() = Value::Int(p.hour);
           *a[2].p() = Value::Int(p.minute);
           *a[3].p() = Value::Int(p.second);
           *a[4].p() = Value::Int(p.millisecond);
           return Value();
       });
    fn("function DayOfWeek(const DateTime: TDateTime): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DayOfWeek(F(a, 0))); });
    fn("function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(qv::IncMonth(F(a, 0), static_cast<int>(I(a, 1))));
       });
    fn("function IncDay(const DateTime: TDateTime; NumberOfDays: Integer = 1): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(F(a, 0) + static_cast<double>(I(a, 1)));
       });
    fn("function IsLeapYear(Year: Word): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(qv::IsLeapYear(static_cast<int>(I(a, 0))));
    });
    fn("function DaysInAMonth(Year, Month: Word): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(qv::DaysInMonth(static_cast<int>(I(a, 0)), static_cast<int>(I(a, 1))));
    });
    fn("function DaysInMonth(const DateTime: TDateTime): Integer", [](CallContext&, Value* a, int) {
        DateParts p = qv::DecodeDate(F(a, 0));
        return Value::Int(qv::DaysInMonth(p.year, p.month));
    });
    fn("function FormatDateTime(const Format: string; DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(qv::FormatDateTime(S(a, 0), F(a, 1)));
       });
    fn("function DateToStr(const DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) { return Value::Str(qv::DateToStr(F(a, 0))); });
    fn("function TimeToStr(const DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) { return Value::Str(qv::TimeToStr(F(a, 0))); });
    fn("function DateTimeToStr(const DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) { return Value::Str(qv::DateTimeToStr(F(a, 0))); });
    fn("function StrToDate(const S: string): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(qv::StrToDate(S(a, 0))); });
    fn("function StrToTime(const S: string): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(qv::StrToTime(S(a, 0))); });
    fn("function StrToDateTime(const S: string): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(qv::StrToDateTime(S(a, 0))); });
    fn("function StrToDateDef(const S: string; Default: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) {
           TDateTime d;
           return Value::Date(qv::TryStrToDate(S(a, 0), d) ? d : F(a, 1));
       });

    // ---- misc
    fn("procedure Sleep(Milliseconds: Integer)", [](CallContext& c, Value* a, int) {
        int64_t ms = I(a, 0);
        if (c.exec.stop) {  // waits in slices, so that a stop request is not kept waiting
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            for (;;) {
                c.exec.Step();
                const auto left = until - std::chrono::steady_clock::now();
                if (left <= std::chrono::milliseconds(0)) return Value();
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    left, std::chrono::milliseconds(50)));
            }
        }
        if (c.exec.steps >= 0) return Value();  // a run under a step limit does not wait
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return Value();
    });
    fn("procedure ShowMessage(const Msg: string)", [](CallContext& c, Value* a, int) {
        // never blocks: the message goes where Write goes
        if (c.exec.write) c.exec.write(S(a, 0) + "\n");
        return Value();
    });
    fn("procedure Abort",
       [](CallContext&, Value*, int) -> Value { throw EAbort("Operação cancelada"); });
}

}  // namespace qv::script
