#include "script/write_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::script {
namespace {

constexpr int kRoundingDigits = 15;  // digits a Double is rounded from for fewer digits
constexpr int kMaxDigits = 17;       // digits that tell every Double apart

// Decimal digits of |v| rounded to `digits` significant digits, and the exponent of the first.
// Up to 15 digits the rounding is half away from zero on the value's 15 significant digits,
// so 2.675 (stored as 2.67499999...) rounds to 2.68 as the compilers' run-time libraries do.
void Digits(double v, int digits, std::string& out, int& exponent) {
    char buf[64];
    int take = digits > kRoundingDigits ? digits : kRoundingDigits;
    std::snprintf(buf, sizeof buf, "%.*e", take - 1, std::fabs(v));
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mant += *p;
    exponent = std::atoi(p + 1);
    if (digits >= take) {
        out = mant;
        return;
    }
    if (digits < 0) {
        out.clear();
        return;
    }
    bool up = mant[static_cast<size_t>(digits)] >= '5';
    out = mant.substr(0, static_cast<size_t>(digits));
    if (up) {
        int i = digits - 1;
        while (i >= 0 && out[static_cast<size_t>(i)] == '9') out[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++out[static_cast<size_t>(i)];
        else {
            out.insert(out.begin(), '1');
            out.pop_back();
            ++exponent;
        }
    }
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "Nan";
    return v < 0 ? "-Inf" : "+Inf";
}

}  // namespace

std::string PadToWidth(std::string text, int64_t width) {
    if (width <= 0) return text;
    size_t len = Utf8Length(text);
    if (static_cast<uint64_t>(width) <= len) return text;
    CheckTextSize(static_cast<size_t>(width));
    return std::string(static_cast<size_t>(width) - len, ' ') + text;
}

std::string RealExponentText(double v, int64_t width) {
    if (!std::isfinite(v)) return PadToWidth(NonFinite(v), width);
    int decimals = kMaxDigits - 1;
    if (width >= 0) decimals = static_cast<int>(std::clamp<int64_t>(width - 8, 1, decimals));
    std::string digits;
    int exponent = 0;
    Digits(v, decimals + 1, digits, exponent);
    if (v == 0) exponent = 0;
    std::string out(1, std::signbit(v) ? '-' : ' ');
    out += digits[0];
    out += '.';
    out.append(digits, 1, std::string::npos);
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += ex;
    return PadToWidth(std::move(out), width);
}

std::string RealFixedText(double v, int64_t decimals) {
    if (!std::isfinite(v)) return NonFinite(v);
    decimals = std::clamp<int64_t>(decimals, 0, 1000);
    std::string digits;
    int exponent = 0;
    Digits(v, kRoundingDigits, digits, exponent);  // 15 digits: d.ddd... x 10^exponent
    // keep the digits down to the last decimal, rounding at the first one dropped
    int64_t keep = exponent + 1 + decimals;
    std::string kept;
    if (v != 0 && keep >= 0) {
        if (keep == 0) {
            // no digit kept: the value rounds to one unit of the last decimal or to zero
            kept = digits[0] >= '5' ? "1" : "0";
            ++exponent;
        } else if (keep < kRoundingDigits) {
            Digits(v, static_cast<int>(keep), kept, exponent);
            if (static_cast<int64_t>(kept.size()) < exponent + 1 + decimals)
                kept.append(static_cast<size_t>(exponent + 1 + decimals - kept.size()), '0');
        } else {
            kept = digits + std::string(static_cast<size_t>(keep - kRoundingDigits), '0');
        }
    }
    // kept holds the digits from 10^exponent down to 10^-decimals
    std::string intPart, frac;
    int64_t intDigits = exponent + 1;
    if (kept.empty()) {
        intPart = "0";
        frac.assign(static_cast<size_t>(decimals), '0');
    } else if (intDigits <= 0) {
        intPart = "0";
        frac = std::string(static_cast<size_t>(-intDigits), '0') + kept;
        frac.resize(static_cast<size_t>(decimals), '0');
    } else {
        intPart = kept.substr(0, static_cast<size_t>(intDigits));
        frac = kept.substr(static_cast<size_t>(intDigits));
    }
    std::string out = std::signbit(v) ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + frac;
    return out;
}

std::string WriteFieldExpr::Text(Frame& f) {
    int64_t w = width ? width->EvalInt(f) : -1;
    std::string s;
    switch (e->type->k) {
        case TK::Float:
        case TK::Date:
        case TK::Curr: {
            double d = e->EvalFloat(f);
            int64_t dec = decimals ? decimals->EvalInt(f) : -1;
            if (dec < 0) return RealExponentText(d, w);
            s = RealFixedText(d, dec);
            break;
        }
        case TK::Bool: s = e->EvalBool(f) ? "TRUE" : "FALSE"; break;
        case TK::Int: s = std::to_string(e->EvalInt(f)); break;
        case TK::Enum: {  // the value's name, padded on the right as Free Pascal writes it
            int64_t i = e->EvalInt(f);
            const std::vector<std::string>& names = e->type->enumNames;
            if (!e->type->writtenByName || i < 0 || static_cast<uint64_t>(i) >= names.size()) {
                s = std::to_string(i);
                break;
            }
            s = names[static_cast<size_t>(i)];
            size_t len = Utf8Length(s);
            if (w > 0 && static_cast<uint64_t>(w) > len) {
                CheckTextSize(static_cast<size_t>(w));
                s.append(static_cast<size_t>(w) - len, ' ');
            }
            return s;
        }
        default: {
            Value v = e->Eval(f);
            if (v.kind() == VK::Int && e->type->k == TK::Char)
                s = CharValue(static_cast<char32_t>(v.i())).AsString();
            else if (v.kind() == VK::Obj)
                s = v.o() ? "(" + v.o()->cls->name + ")" : "nil";
            else
                s = v.AsString();
        }
    }
    return PadToWidth(std::move(s), w);
}

Value WriteFieldExpr::Eval(Frame& f) {
    if (!target) return Value::Str(Text(f));
    std::string text = Text(f);
    *target->Ref(f) = Value::Str(std::move(text));
    return Value();
}

}  // namespace qv::script
