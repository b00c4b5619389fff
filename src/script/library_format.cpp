// Numbers as text in the platform's styles: Format's directives and FloatToStrF's formats
// (general, exponent, fixed, number, currency), with the pt-BR separators and currency.
#include <cmath>
#include <cstdio>

#include "platform/encoding.h"
#include "platform/format.h"
#include "platform/number_mask.h"
#include "script/library.h"

namespace qv::script {

namespace {

enum FloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Keeps `keep` leading digits, rounding halves away from zero on the 18-digit expansion; no
// digit kept leaves zero, or a one in the next place up when the first digit rounds up.
void RoundSignificant(DecimalDigits& v, int keep) {
    if (v.IsZero() || static_cast<int>(v.digits.size()) <= keep) return;
    if (keep < 0) {
        v.digits.clear();
        v.exponent = 0;
        return;
    }
    bool up = v.digits[static_cast<size_t>(keep)] >= '5';
    v.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && v.digits[static_cast<size_t>(i)] == '9')
            v.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++v.digits[static_cast<size_t>(i)];
        } else {
            v.digits.insert(v.digits.begin(), '1');
            ++v.exponent;
        }
    }
    v.digits.erase(v.digits.find_last_not_of('0') + 1);
    if (v.IsZero()) v.exponent = 0;
}

std::string GroupThousands(const std::string& integer) {
    std::string out;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) out += PtBrFormatSettings().ThousandSeparator;
        out += integer[i];
    }
    return out;
}

// "ddd,dd" with `decimals` places from digits already rounded; no sign.
std::string FixedText(const DecimalDigits& v, int decimals, bool thousands) {
    std::string integer, fraction;
    const int e = v.exponent, n = static_cast<int>(v.digits.size());
    if (v.IsZero() || e <= 0)
        integer = "0";
    else
        for (int i = 0; i < e; ++i) integer += i < n ? v.digits[static_cast<size_t>(i)] : '0';
    for (int i = 0; i < decimals; ++i) {
        int at = e + i;  // index into digits of this decimal place
        fraction += (!v.IsZero() && at >= 0 && at < n) ? v.digits[static_cast<size_t>(at)] : '0';
    }
    std::string out = thousands ? GroupThousands(integer) : integer;
    if (decimals > 0) out += PtBrFormatSettings().DecimalSeparator + fraction;
    return out;
}

// "E+ddd": the sign always, at least minDigits digits.
std::string ExponentText(int exponent, int minDigits, bool plus) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return std::string("E") + (exponent < 0 ? "-" : (plus ? "+" : "")) + digits;
}

// d,ddddE+ddd with exactly `precision` digits.
std::string ExponentForm(DecimalDigits v, int precision, int expDigits) {
    RoundSignificant(v, precision);
    std::string digits = v.digits;
    if (digits.empty()) digits = "0";
    digits.resize(static_cast<size_t>(precision), '0');
    std::string out = v.negative && !v.IsZero() ? "-" : "";
    out += digits[0];
    if (precision > 1) out += PtBrFormatSettings().DecimalSeparator + digits.substr(1);
    return out + ExponentText(v.IsZero() ? 0 : v.exponent - 1, expDigits, true);
}

// The shortest form with up to `precision` significant digits: fixed when the integer part
// fits in the precision and the value is at least 0,00001, scientific otherwise.
std::string GeneralForm(DecimalDigits v, int precision, int expDigits) {
    RoundSignificant(v, precision);
    if (v.IsZero()) return "0";
    std::string out = v.negative ? "-" : "";
    const int e = v.exponent, n = static_cast<int>(v.digits.size());
    if (e > precision || e < -4) {
        out += v.digits[0];
        if (n > 1) out += PtBrFormatSettings().DecimalSeparator + v.digits.substr(1);
        return out + ExponentText(e - 1, expDigits, false);
    }
    return out + FixedText(v, std::max(0, n - e), false);
}

std::string CurrencyForm(const std::string& amount, bool negative) {
    const std::string& symbol = PtBrFormatSettings().CurrencyString;
    return (negative ? "-" : "") + symbol + " " + amount;  // "R$ 1,00" and "-R$ 1,00"
}

std::string FloatToTextF(double value, FloatFormat format, int precision, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    precision = std::clamp(precision, 1, 18);
    DecimalDigits v = DecimalDigitsOf(value, 18);
    switch (format) {
        case ffExponent: return ExponentForm(v, precision, std::clamp(digits, 0, 4));
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            // one rounding, at the precision or the decimals, whichever comes first
            digits = std::clamp(digits, 0, 18);
            RoundSignificant(v, std::min(precision, v.exponent + digits));
            if (v.exponent > precision) return GeneralForm(v, precision, 0);
            bool negative = v.negative && !v.IsZero();
            std::string text = FixedText(v, digits, format != ffFixed);
            if (format == ffCurrency) return CurrencyForm(text, negative);
            return negative ? "-" + text : text;
        }
        default: return GeneralForm(v, precision, std::clamp(digits, 0, 4));
    }
}

[[noreturn]] void BadFormat(const std::string& fmt) {
    throw EConvertError("Formato '" + fmt + "' inválido ou incompatível com o argumento");
}

// A negative integer within 32 bits shows its 32-bit pattern in %x, %u and IntToHex, as the
// platform's Integer does.
uint64_t UnsignedPattern(int64_t n) {
    if (n < 0 && n >= INT32_MIN) return static_cast<uint32_t>(n);
    return static_cast<uint64_t>(n);
}

}  // namespace

std::string FormatText(const std::string& fmt, const Value& args) {
    static const std::vector<Value> none;
    const std::vector<Value>& items = args.kind() == VK::Arr ? args.a()->items : none;
    std::string out;
    size_t argi = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= fmt.size()) BadFormat(fmt);
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        int width = -1, prec = -1;
        auto number = [&](int& target) {
            if (fmt[i] == '*') {
                if (argi >= items.size()) BadFormat(fmt);
                int64_t v = items[argi++].AsInt();
                if (v < -10000 || v > 10000) BadFormat(fmt);
                target = static_cast<int>(v);
                ++i;
                return;
            }
            int v = 0;
            bool any = false;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = v * 10 + (fmt[i] - '0');
                if (v > 10000) BadFormat(fmt);
                ++i;
                any = true;
            }
            if (any) target = v;
        };
        int index = -1;
        number(index);
        if (i < fmt.size() && fmt[i] == ':') {
            argi = static_cast<size_t>(index < 0 ? 0 : index);
            ++i;
        } else if (index >= 0) {
            width = index;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        if (width < 0 && i < fmt.size()) number(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            prec = 0;
            number(prec);
        }
        if (i >= fmt.size()) BadFormat(fmt);
        char t = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        if (argi >= items.size()) BadFormat(fmt);
        const Value& v = items[argi++];
        std::string piece;
        switch (t) {
            case 'd':
            case 'u': {
                if (v.kind() != VK::Int) BadFormat(fmt);
                int64_t n = v.i();
                bool negative = n < 0 && t == 'd';
                piece = negative ? std::to_string(0 - static_cast<uint64_t>(n))
                                 : std::to_string(UnsignedPattern(n));
                if (prec > 0 && static_cast<int>(piece.size()) < prec)
                    piece.insert(0, static_cast<size_t>(prec) - piece.size(), '0');
                if (negative) piece.insert(0, "-");
                break;
            }
            case 'x': {
                if (v.kind() != VK::Int) BadFormat(fmt);
                char b[32];
                std::snprintf(b, sizeof b, "%llX",
                              static_cast<unsigned long long>(UnsignedPattern(v.i())));
                piece = b;
                if (prec > 0 && static_cast<int>(piece.size()) < prec)
                    piece.insert(0, static_cast<size_t>(prec) - piece.size(), '0');
                break;
            }
            case 'f':
            case 'n':
            case 'm': {
                if (!v.IsNumeric()) BadFormat(fmt);
                int places = prec >= 0 ? prec : 2;
                FloatFormat ff = t == 'f' ? ffFixed : t == 'n' ? ffNumber : ffCurrency;
                piece = FloatToTextF(v.AsFloat(), ff, 18, places);
                break;
            }
            case 'e':
                if (!v.IsNumeric()) BadFormat(fmt);
                piece = FloatToTextF(v.AsFloat(), ffExponent, prec >= 0 ? prec : 15, 3);
                break;
            case 'g':
                if (!v.IsNumeric()) BadFormat(fmt);
                piece = FloatToTextF(v.AsFloat(), ffGeneral, prec >= 0 ? prec : 15, 0);
                break;
            case 's':
                if (v.kind() == VK::Obj || v.kind() == VK::Arr) BadFormat(fmt);
                piece = v.AsString();
                if (prec >= 0) piece = CopyChars(piece, 1, prec);
                break;
            case 'p': {
                char b[32];
                std::snprintf(b, sizeof b, "%016llX",
                              static_cast<unsigned long long>(v.AsHandle()));
                piece = b;
                break;
            }
            default: BadFormat(fmt);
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

void RegisterFormatRoutines(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };
    u.AddEnum("TFloatFormat", {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"});

    fn("function Format(const Format: string; const Args: array of const): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(FormatText(ArgStr(a, 0), Deref(a[1])));
       });
    fn("function FloatToStrF(Value: Double; Format: TFloatFormat; Precision, Digits: Integer): "
       "string",
       [](CallContext&, Value* a, int) {
           return Value::Str(FloatToTextF(ArgFloat(a, 0), static_cast<FloatFormat>(ArgInt(a, 1)),
                                          static_cast<int>(ArgInt(a, 2)),
                                          static_cast<int>(ArgInt(a, 3))));
       });
    fn("function CurrToStrF(Value: Currency; Format: TFloatFormat; Digits: Integer): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(FloatToTextF(ArgFloat(a, 0), static_cast<FloatFormat>(ArgInt(a, 1)),
                                          19, static_cast<int>(ArgInt(a, 2))));
       });
    fn("function FormatFloat(const Format: string; Value: Double): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(qv::FormatFloat(ArgStr(a, 0), ArgFloat(a, 1)));
       });
    fn("function FormatCurr(const Format: string; Value: Currency): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(qv::FormatFloat(ArgStr(a, 0), ArgFloat(a, 1)));
       });
    fn("function IntToHex(Value: Int64; Digits: Integer): string", [](CallContext&, Value* a, int) {
        char b[32];
        std::snprintf(b, sizeof b, "%0*llX",
                      static_cast<int>(std::clamp<int64_t>(ArgInt(a, 1), 0, 16)),
                      static_cast<unsigned long long>(UnsignedPattern(ArgInt(a, 0))));
        return Value::Str(b);
    });
}

}  // namespace qv::script
