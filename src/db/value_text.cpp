/*
 * Converts numbers and dates to and from pt-BR text, with a comma before decimals and the day
 * first in dates. The formatters build text with snprintf and then adjust it to that style. The
 * parsers trim the input, require every character to be used, and raise EConvertError through Bad,
 * quoting the text as given. ParseDateTime reads its parts with ReadInt and ReadTime, which share
 * an index that they move forward through the string.
 */
#include "db/value_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/exception.h"
#include "platform/text.h"

namespace qv::text {

namespace {

// Reads up to max_digits decimal digits starting at i and moves i past them; it returns true only
// when at least one digit was read. For "2024-01" with max_digits 4 it stores 2024 and leaves i at
// the '-'. With a limit of 2, "123" gives 12 and leaves the 3 for the caller to reject.
bool ReadInt(std::string_view s, size_t& i, int& out, int max_digits) {
    int n = 0, v = 0;
    while (i < s.size() && n < max_digits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        ++n;
    }
    out = v;
    return n > 0;
}

// Reads "hh:nn" with an optional ":ss", each part at most two digits. The range check is left to
// TryEncodeTime, so "25:00" reads fine here and then fails there.
bool ReadTime(std::string_view s, size_t& i, TDateTime& out) {
    int h, m, sec = 0;
    if (!ReadInt(s, i, h, 2) || i >= s.size() || s[i++] != ':' || !ReadInt(s, i, m, 2))
        return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ReadInt(s, i, sec, 2)) return false;
    }
    return TryEncodeTime(h, m, sec, 0, out);
}

[[noreturn]] void Bad(std::string_view s, const char* what) {
    throw EConvertError("'" + std::string(s) + "' não é " + what);
}

}  // namespace

std::string FloatText(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[64];
    // Tries 1 to 15 significant digits and stops at the first that reads back exactly; if none
    // does, buf keeps the 15-digit text. For 0.1, "%.1g" already gives "0.1", which reads back at
    // once.
    for (int p = 1; p <= 15; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    std::string s = buf;
    auto e = s.find('e');
    if (e != std::string::npos) {
        // 1e+20 -> 1E20, 1e-05 -> 1E-5
        std::string mant = s.substr(0, e), exp = s.substr(e + 1);
        // Leading zeros of the exponent are skipped, but at least one digit is always kept, so
        // "e+00" becomes "E0".
        bool neg = exp[0] == '-';
        size_t k = (exp[0] == '+' || exp[0] == '-') ? 1 : 0;
        while (k + 1 < exp.size() && exp[k] == '0') ++k;
        s = mant + "E" + (neg ? "-" : "") + exp.substr(k);
    }
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string DecimalText(const Decimal& v) { return v.ToString(','); }

std::string DateTimeText(TDateTime v, TFieldType type) {
    char buf[40];
    DateParts d = DecodeDate(v);
    TimeParts t = DecodeTime(v);
    // A time field prints only the clock. Any other type that falls exactly on midnight prints as
    // a date alone, so an ftDateTime at 00:00:00.000 shows "dd/mm/yyyy".
    if (type == ftTime) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    } else if (type == ftDate ||
               (t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0)) {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    } else {
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.day, d.month, d.year,
                      t.hour, t.minute, t.second);
    }
    return buf;
}

std::int64_t ParseInt64(std::string_view s) {
    std::string t = Trim(s);
    if (t.empty()) Bad(s, "um valor inteiro válido");
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // strtoll sets ERANGE on overflow, so a value past the int64 range is rejected rather than
    // clamped. end must reach the terminator, so "12a" fails.
    if (errno != 0 || *end != '\0') Bad(s, "um valor inteiro válido");
    return v;
}

double ParseFloat(std::string_view s) {
    std::string t = Trim(s);
    for (char& c : t)
        if (c == ',') c = '.';
    if (t.empty()) Bad(s, "um valor de ponto flutuante válido");
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // Commas are already dots at this point, so "1,5" and "1.5" both read as 1.5. Any x or n
    // letter is refused, so strtod cannot accept hex floats, "nan", "inf" or "infinity".
    if (*end != '\0' || t.find_first_of("xXnN") != std::string::npos)
        Bad(s, "um valor de ponto flutuante válido");
    return v;
}

TDateTime ParseDateTime(std::string_view s) {
    std::string t = Trim(s);
    size_t i = 0;
    TDateTime date = 0, time = 0;
    int a, b, c;
    // Text with a colon but no date separator is read as a bare time and returned with no date
    // part.
    if (t.find(':') != std::string::npos && t.find_first_of("/-") == std::string::npos) {
        if (!ReadTime(t, i, time) || i != t.size()) Bad(s, "uma data e hora válida");
        return time;
    }
    if (!ReadInt(t, i, a, 4) || i >= t.size()) Bad(s, "uma data e hora válida");
    // The separator sets the order: '/' means day/month/year and '-' means year-month-day, and the
    // second separator must match the first. Both "05/03/2024" and "2024-03-05" encode the same
    // date.
    char sep = t[i++];
    if ((sep != '/' && sep != '-') || !ReadInt(t, i, b, 2) || i >= t.size() || t[i++] != sep ||
        !ReadInt(t, i, c, 4))
        Bad(s, "uma data e hora válida");
    bool ok = sep == '/' ? TryEncodeDate(c, b, a, date) : TryEncodeDate(a, b, c, date);
    if (!ok) Bad(s, "uma data e hora válida");
    if (i < t.size()) {
        // A date may be followed by one space or 'T' and then a time that must end the text. The
        // time fraction is added to the date.
        if (t[i] != ' ' && t[i] != 'T') Bad(s, "uma data e hora válida");
        ++i;
        if (!ReadTime(t, i, time) || i != t.size()) Bad(s, "uma data e hora válida");
    }
    return date + time;
}

}  // namespace qv::text
