#include "platform/format.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/exception.h"
#include "platform/text.h"

namespace qv {
namespace {

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
    return at <= text.size() && StartsText(text.substr(at), prefix);
}

std::string Pad(int value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

size_t RunLength(std::string_view pattern, size_t at) {
    size_t n = 1;
    while (at + n < pattern.size() && LowerChar(pattern[at + n]) == LowerChar(pattern[at])) ++n;
    return n;
}

// True when an am/pm marker follows in the rest of the pattern (outside quoted text).
bool TwelveHour(std::string_view pattern, size_t from) {
    for (size_t i = from; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\'' || c == '"') {
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p") ||
                   StartsWithNoCase(pattern, i, "ampm")) {
            return true;
        }
    }
    return false;
}

void AppendFormatted(std::string& out, std::string_view pattern, TDateTime value,
                     const TFormatSettings& fs, int depth) {
    if (depth > 2) return;  // a settings format that refers to itself
    const DateParts date = DecodeDate(value);
    const TimeParts time = DecodeTime(value);
    char last = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = LowerChar(pattern[i]);
        const size_t run = RunLength(pattern, i);
        switch (c) {
            case '\'':
            case '"': {
                size_t end = pattern.find(pattern[i], i + 1);
                if (end == std::string_view::npos) end = pattern.size();
                out.append(pattern.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            case 'c':
                AppendFormatted(out, fs.ShortDateFormat, value, fs, depth + 1);
                if (time.hour || time.minute || time.second || time.millisecond) {
                    out += ' ';
                    AppendFormatted(out, fs.LongTimeFormat, value, fs, depth + 1);
                }
                i += 1;
                break;
            case 'd': {
                const int dow = DayOfWeek(value) - 1;
                if (run == 1)
                    out += std::to_string(date.day);
                else if (run == 2)
                    out += Pad(date.day, 2);
                else if (run == 3)
                    out += fs.ShortDayNames[dow];
                else if (run == 4)
                    out += fs.LongDayNames[dow];
                else if (run == 5)
                    AppendFormatted(out, fs.ShortDateFormat, value, fs, depth + 1);
                else
                    AppendFormatted(out, fs.LongDateFormat, value, fs, depth + 1);
                i += run;
                break;
            }
            case 'm':
                if (last == 'h' && run <= 2) {
                    out += run == 1 ? std::to_string(time.minute) : Pad(time.minute, 2);
                } else if (run == 1) {
                    out += std::to_string(date.month);
                } else if (run == 2) {
                    out += Pad(date.month, 2);
                } else if (run == 3) {
                    out += fs.ShortMonthNames[date.month - 1];
                } else {
                    out += fs.LongMonthNames[date.month - 1];
                }
                i += run;
                break;
            case 'y':
                out += run <= 2 ? Pad(date.year % 100, 2) : Pad(date.year, 4);
                i += run;
                break;
            case 'h': {
                int hour = time.hour;
                if (TwelveHour(pattern, i + run)) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                out += run == 1 ? std::to_string(hour) : Pad(hour, 2);
                i += run;
                break;
            }
            case 'n':
                out += run == 1 ? std::to_string(time.minute) : Pad(time.minute, 2);
                i += run;
                break;
            case 's':
                out += run == 1 ? std::to_string(time.second) : Pad(time.second, 2);
                i += run;
                break;
            case 'z':
                out += run == 1 ? std::to_string(time.millisecond) : Pad(time.millisecond, 3);
                i += run;
                break;
            case 't':
                AppendFormatted(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs,
                                depth + 1);
                i += run;
                break;
            case 'a': {
                const bool pm = time.hour >= 12;
                if (StartsWithNoCase(pattern, i, "am/pm")) {
                    out.append(pattern.substr(pm ? i + 3 : i, 2));
                    i += 5;
                } else if (StartsWithNoCase(pattern, i, "a/p")) {
                    out += pattern[pm ? i + 2 : i];
                    i += 3;
                } else if (StartsWithNoCase(pattern, i, "ampm")) {
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 4;
                } else {
                    out += pattern[i];
                    i += 1;
                    continue;
                }
                break;
            }
            case '/':
                out += fs.DateSeparator;
                i += 1;
                continue;
            case ':':
                out += fs.TimeSeparator;
                i += 1;
                continue;
            default:
                out += pattern[i];
                i += 1;
                continue;
        }
        last = c;
    }
}

[[noreturn]] void ConvertError(const char* format, std::string_view text) {
    std::string message = format;
    message.replace(message.find("%s"), 2, std::string(text));
    throw EConvertError(message);
}

// ---- date and time scanning ----

struct Scanner {
    std::string_view text;
    size_t pos = 0;

    void SkipBlanks() {
        while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    bool AtEnd() const { return pos >= text.size(); }
    bool Char(char c) {
        SkipBlanks();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Reads up to 9 digits; digits counts them.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            if (digits == 9) return false;
            value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
};

// The order of day, month and year in the short date format: "DMY", "MDY" or "YMD".
std::string DateOrder(const TFormatSettings& fs) {
    std::string order;
    for (char ch : fs.ShortDateFormat) {
        char c = LowerChar(ch);
        char key = c == 'd' ? 'D' : c == 'm' ? 'M' : c == 'y' ? 'Y' : 0;
        if (key && order.find(key) == std::string::npos) order += key;
    }
    return order.size() == 3 ? order : "DMY";
}

bool ScanDate(Scanner& s, TDateTime& out, const TFormatSettings& fs) {
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    if (!s.Number(n[0], digits[0]) || !s.Char(fs.DateSeparator) || !s.Number(n[1], digits[1]))
        return false;
    int count = 2;
    if (s.Char(fs.DateSeparator)) {
        if (!s.Number(n[2], digits[2])) return false;
        count = 3;
    }
    const std::string order = DateOrder(fs);
    int day = 0, month = 0, year = 0, year_digits = 0;
    if (count == 3) {
        for (int k = 0; k < 3; ++k) {
            if (order[k] == 'D') day = n[k];
            if (order[k] == 'M') month = n[k];
            if (order[k] == 'Y') year = n[k], year_digits = digits[k];
        }
    } else {
        // Two numbers: day and month in the order they keep in the format; this year.
        const bool month_first = order.find('M') < order.find('D');
        month = month_first ? n[0] : n[1];
        day = month_first ? n[1] : n[0];
        year = DecodeDate(Date()).year;
        year_digits = 4;
    }
    if (year_digits <= 2) {
        const int century_base = DecodeDate(Date()).year - fs.TwoDigitYearCenturyWindow;
        year += century_base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < century_base) year += 100;
    }
    return TryEncodeDate(year, month, day, out);
}

bool ScanAmPm(Scanner& s, const TFormatSettings& fs, int& which) {
    s.SkipBlanks();
    const std::string_view rest = s.text.substr(s.pos);
    auto take = [&](std::string_view word, int w) {
        if (word.empty() || !StartsWithNoCase(rest, 0, word)) return false;
        s.pos += word.size();
        which = w;
        return true;
    };
    return take(fs.TimeAMString, 1) || take(fs.TimePMString, 2) || take("am", 1) || take("pm", 2) ||
           take("a", 1) || take("p", 2);
}

bool ScanTime(Scanner& s, TDateTime& out, const TFormatSettings& fs) {
    int hour = 0, minute = 0, second = 0, ms = 0, digits = 0;
    if (!s.Number(hour, digits)) return false;
    bool has_minutes = false;
    if (s.Char(fs.TimeSeparator)) {
        if (!s.Number(minute, digits)) return false;
        has_minutes = true;
        if (s.Char(fs.TimeSeparator)) {
            if (!s.Number(second, digits)) return false;
            if (s.Char('.') || s.Char(fs.DecimalSeparator)) {
                if (!s.Number(ms, digits) || digits > 3) return false;
                for (; digits < 3; ++digits) ms *= 10;
            }
        }
    }
    int ampm = 0;
    if (ScanAmPm(s, fs, ampm)) {
        if (hour < 1 || hour > 12) return false;
        if (ampm == 1 && hour == 12) hour = 0;
        if (ampm == 2 && hour < 12) hour += 12;
    } else if (!has_minutes) {
        return false;
    }
    return TryEncodeTime(hour, minute, second, ms, out);
}

TDateTime Combine(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

}  // namespace

const TFormatSettings& PtBrFormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& fs) {
    std::string out;
    AppendFormatted(out, pattern.empty() ? std::string_view("c") : pattern, value, fs, 0);
    return out;
}

std::string DateToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime("c", value, fs);
}

bool TryStrToDate(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    Scanner s{text};
    TDateTime d;
    if (!ScanDate(s, d, fs)) return false;
    s.SkipBlanks();
    if (!s.AtEnd()) return false;
    out = d;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    Scanner s{text};
    TDateTime t;
    if (!ScanTime(s, t, fs)) return false;
    s.SkipBlanks();
    if (!s.AtEnd()) return false;
    out = t;
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    Scanner s{text};
    TDateTime d = 0, t = 0;
    if (ScanDate(s, d, fs)) {
        s.SkipBlanks();
        if (!s.AtEnd() && !ScanTime(s, t, fs)) return false;
    } else {
        s = Scanner{text};
        if (!ScanTime(s, t, fs)) return false;
    }
    s.SkipBlanks();
    if (!s.AtEnd()) return false;
    out = Combine(d, t);
    return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDate(text, v, fs)) ConvertError("'%s' não é uma data válida", text);
    return v;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(text, v, fs)) ConvertError("'%s' não é um horário válido", text);
    return v;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(text, v, fs)) ConvertError("'%s' não é uma data e hora válida", text);
    return v;
}

// ---- numbers ----

std::string IntToStr(int64_t value) { return std::to_string(value); }

namespace {

// The integer rule of the platform's Val: leading spaces, a sign, then decimal digits or
// hexadecimal ones after "$", "x", "X", "0x" or "0X"; nothing may follow, not even a blank.
// A decimal value must fit in `bits` as a signed number; a hexadecimal one may use every
// bit and wraps to a negative value ("$FFFFFFFF" is -1 as a 32-bit integer).
bool ParseInteger(std::string_view text, int bits, int64_t& out) {
    size_t i = 0;
    const size_t end = text.size();
    while (i < end && text[i] == ' ') ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < end && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (end - i >= 2 && text[i] == '0' && LowerChar(text[i + 1]) == 'x') {
        base = 16;
        i += 2;
    }
    if (i >= end) return false;
    const uint64_t span = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    const uint64_t limit = base == 16 ? span : (span >> 1) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    for (; i < end; ++i) {
        const char c = LowerChar(text[i]);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (negative) magnitude = 0 - magnitude;
    if (bits < 64) {
        // sign-extend the low bits: hexadecimal text may set the sign bit
        const uint64_t sign = uint64_t{1} << (bits - 1);
        magnitude &= span;
        out = static_cast<int64_t>((magnitude ^ sign) - sign);
    } else {
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int64_t& out) { return ParseInteger(text, 64, out); }

bool TryStrToInt32(std::string_view text, int32_t& out) {
    int64_t v;
    if (!ParseInteger(text, 32, v)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

int64_t StrToInt(std::string_view text) {
    int64_t v;
    if (!TryStrToInt(text, v)) ConvertError("'%s' não é um valor inteiro válido", text);
    return v;
}

int64_t StrToIntDef(std::string_view text, int64_t fallback) {
    int64_t v;
    return TryStrToInt(text, v) ? v : fallback;
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int point = exponent + 1;  // digits before the decimal separator
    std::string out = value < 0 ? "-" : "";
    if (point > 15 || point < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += fs.DecimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        if (exponent < 0) out += '-';
        out += std::to_string(std::abs(exponent));
    } else if (point <= 0) {
        out += '0';
        out += fs.DecimalSeparator;
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else {
        const size_t ip = static_cast<size_t>(point);
        if (digits.size() <= ip) {
            out += digits;
            out.append(ip - digits.size(), '0');
        } else {
            out.append(digits, 0, ip);
            out += fs.DecimalSeparator;
            out.append(digits, ip);
        }
    }
    return out;
}

bool TryStrToFloat(std::string_view text, double& out, const TFormatSettings& fs) {
    size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    std::string c_text;  // rewritten for strtod, which expects '.'
    if (i < end && (text[i] == '+' || text[i] == '-')) c_text += text[i++];
    size_t mantissa_digits = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
        c_text += text[i++];
        ++mantissa_digits;
    }
    if (i < end && text[i] == fs.DecimalSeparator) {
        c_text += '.';
        ++i;
        while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
            c_text += text[i++];
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) return false;
    if (i < end && LowerChar(text[i]) == 'e') {
        c_text += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) c_text += text[i++];
        size_t exp_digits = 0;
        while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
            c_text += text[i++];
            ++exp_digits;
        }
        if (exp_digits == 0) return false;
    }
    if (i != end) return false;
    errno = 0;
    const double v = std::strtod(c_text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs))
        ConvertError("'%s' não é um valor de ponto flutuante válido", text);
    return v;
}

double StrToFloatDef(std::string_view text, double fallback, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(text, v, fs) ? v : fallback;
}

std::string CurrToStr(double value, const TFormatSettings& fs) {
    // Whole ten-thousandths, half away from zero, as the four-decimal currency type keeps it.
    const double scaled = std::round(value * 10000.0);
    if (!(std::fabs(scaled) < 9.3e18)) return FloatToStr(value, fs);
    const int64_t units = static_cast<int64_t>(scaled);
    const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : units;
    std::string out = units < 0 ? "-" : "";
    out += std::to_string(magnitude / 10000);
    std::string frac = Pad(static_cast<int>(magnitude % 10000), 4);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) {
        out += fs.DecimalSeparator;
        out += frac;
    }
    return out;
}

}  // namespace qv
