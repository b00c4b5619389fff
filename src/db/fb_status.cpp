#include "db/fb_status.h"

#include <cmath>

#include "platform/encoding.h"
#include "platform/exception.h"

namespace qv::fb {

namespace {
// Firebird counts days from 17 November 1858; TDateTime from 30 December 1899.
constexpr long kIscDateOfDelphiZero = 15018;
constexpr long long kTicksPerDay = 864000000LL;  // ISC_TIME counts 1/10000 s

// Splits a TDateTime into a day number and ticks of its time of day; negative values keep
// the time as a positive fraction.
void Split(TDateTime v, long long& day, long long& ticks) {
    double whole = std::trunc(v);
    day = static_cast<long long>(whole);
    // Rounded to the millisecond, as the platform decodes times.
    long long ms = std::llround(std::fabs(v - whole) * 86400000.0);
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        day += v < 0 ? -1 : 1;
    }
    ticks = ms * 10;
}

TDateTime Join(long long day, long long ticks) {
    double frac = static_cast<double>(ticks) / static_cast<double>(kTicksPerDay);
    return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}
}  // namespace

std::string StatusText(const ISC_STATUS* status) {
    std::string text;
    char buf[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!text.empty()) text += '\n';
        text += buf;
    }
    if (text.empty()) text = "Erro desconhecido do Firebird";
    return AnyToUtf8(text);
}

void Check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) throw EDatabaseError(StatusText(status));
}

TDateTime FromIscDate(ISC_DATE d) { return static_cast<double>(d - kIscDateOfDelphiZero); }

TDateTime FromIscTime(ISC_TIME t) { return Join(0, t); }

TDateTime FromIscTimestamp(const ISC_TIMESTAMP& ts) {
    return Join(ts.timestamp_date - kIscDateOfDelphiZero, ts.timestamp_time);
}

ISC_DATE ToIscDate(TDateTime v) {
    long long day, ticks;
    Split(v, day, ticks);
    return static_cast<ISC_DATE>(day + kIscDateOfDelphiZero);
}

ISC_TIME ToIscTime(TDateTime v) {
    long long day, ticks;
    Split(v, day, ticks);
    return static_cast<ISC_TIME>(ticks);
}

ISC_TIMESTAMP ToIscTimestamp(TDateTime v) {
    long long day, ticks;
    Split(v, day, ticks);
    ISC_TIMESTAMP ts;
    ts.timestamp_date = static_cast<ISC_DATE>(day + kIscDateOfDelphiZero);
    ts.timestamp_time = static_cast<ISC_TIME>(ticks);
    return ts;
}

}  // namespace qv::fb
