// The routines of the platform's DateUtils unit. Spans and increments work on whole
// milliseconds (the date-time as a time stamp), so that adding three hours or counting the
// hours between two times never loses one to the rounding of a fraction of a day. Months and
// years between two moments are approximate, as the platform counts them: the span in days
// over 30,4375 and 365,25.
#include <cmath>

#include "platform/datetime.h"
#include "script/library.h"

namespace qv::script {

namespace {

constexpr int64_t kMsPerDayInt = 86400000;
constexpr int64_t kDateDelta = 693594;  // days from 0001-01-01 to 1899-12-30, plus one

// Whole milliseconds since 0001-01-01 (day one), with the negative-date convention of
// TDateTime folded out: the time of a negative value is its fraction's absolute value.
int64_t ToMs(TDateTime v) {
    double scaled = std::nearbyint(v * kMsPerDay);
    if (!(scaled > -9.2e18 && scaled < 9.2e18)) throw EInvalidOp(kInvalidOpMessage);
    int64_t t = static_cast<int64_t>(scaled);
    int64_t day = t / kMsPerDayInt, time = t < 0 ? -t % kMsPerDayInt : t % kMsPerDayInt;
    return (kDateDelta + day) * kMsPerDayInt + time;
}

TDateTime FromMs(int64_t ms) {
    int64_t day = ms / kMsPerDayInt - kDateDelta, time = ms % kMsPerDayInt;
    double fraction = static_cast<double>(time) / kMsPerDay;
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

int64_t MsBetween(TDateTime a, TDateTime b) {
    int64_t x = ToMs(a), y = ToMs(b);
    return x > y ? x - y : y - x;
}

// count units of `unit` milliseconds later; a result beyond any date fails as a bad date
TDateTime IncMs(TDateTime v, int64_t count, int64_t unit) {
    int64_t delta, ms;
    if (__builtin_mul_overflow(count, unit, &delta) ||
        __builtin_add_overflow(ToMs(v), delta, &ms) || ms < 0 || ms / kMsPerDayInt > 1000000000)
        throw EConvertError("Argumento inválido para codificação de data");
    return FromMs(ms);
}

int Int(Value* a, int i) { return static_cast<int>(ArgInt(a, i)); }

TDateTime EncodeDay(int year, int month, int day) {
    TDateTime d;
    if (!qv::TryEncodeDate(year, month, day, d))
        throw EConvertError("Argumento inválido para codificação de data");
    return d;
}
TDateTime Dt(Value* a, int i) { return ArgDate(a, i); }

TDateTime EndOfDay(TDateTime v) {
    TDateTime d = DateOf(v);
    TDateTime t = (kMsPerDay - 1) / kMsPerDay;
    return d >= 0 ? d + t : d - t;
}

// Monday 1 ... Sunday 7.
int IsoDayOfWeek(TDateTime v) { return (qv::DayOfWeek(v) + 5) % 7 + 1; }

// ISO 8601 week: weeks start on Monday; week 1 holds the year's first Thursday.
int IsoWeek(TDateTime v, int* weekYear = nullptr) {
    TDateTime thursday = DateOf(v) - IsoDayOfWeek(v) + 4;
    int year = qv::DecodeDate(thursday).year;
    if (weekYear) *weekYear = year;
    return static_cast<int>((thursday - EncodeDay(year, 1, 1)) / 7) + 1;
}

int Compare(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

Value Relationship(int c) { return Value::Int(c); }

}  // namespace

void RegisterDateUtils(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };
    u.AddConst("OneHour", types::Float(), Value::Float(1.0 / 24));
    u.AddConst("OneMinute", types::Float(), Value::Float(1.0 / 1440));
    u.AddConst("OneSecond", types::Float(), Value::Float(1.0 / 86400));
    u.AddConst("OneMillisecond", types::Float(), Value::Float(1.0 / 86400000));
    u.AddConst("DaysPerWeek", types::Integer(), Value::Int(7));
    u.AddConst("HoursPerDay", types::Integer(), Value::Int(24));
    u.AddConst("MinsPerHour", types::Integer(), Value::Int(60));
    u.AddConst("SecsPerMin", types::Integer(), Value::Int(60));
    u.AddConst("MSecsPerSec", types::Integer(), Value::Int(1000));
    u.AddConst("MinsPerDay", types::Integer(), Value::Int(1440));
    u.AddConst("SecsPerDay", types::Integer(), Value::Int(86400));
    u.AddConst("MSecsPerDay", types::Integer(), Value::Int(86400000));
    u.AddConst("ApproxDaysPerMonth", types::Float(), Value::Float(30.4375));
    u.AddConst("ApproxDaysPerYear", types::Float(), Value::Float(365.25));
    u.AddConst("DateDelta", types::Integer(), Value::Int(kDateDelta));
    u.AddConst("UnixDateDelta", types::Integer(), Value::Int(25569));

    // ---- parts
    fn("function YearOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeDate(Dt(a, 0)).year); });
    fn("function MonthOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeDate(Dt(a, 0)).month); });
    fn("function MonthOfTheYear(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeDate(Dt(a, 0)).month); });
    fn("function DayOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeDate(Dt(a, 0)).day); });
    fn("function DayOfTheMonth(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeDate(Dt(a, 0)).day); });
    fn("function HourOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeTime(Dt(a, 0)).hour); });
    fn("function MinuteOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeTime(Dt(a, 0)).minute); });
    fn("function SecondOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DecodeTime(Dt(a, 0)).second); });
    fn("function MilliSecondOf(const AValue: TDateTime): Word", [](CallContext&, Value* a, int) {
        return Value::Int(qv::DecodeTime(Dt(a, 0)).millisecond);
    });
    fn("function DayOfTheWeek(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(IsoDayOfWeek(Dt(a, 0))); });
    fn("function DayOfTheYear(const AValue: TDateTime): Word", [](CallContext&, Value* a, int) {
        TDateTime d = DateOf(Dt(a, 0));
        return Value::Int(static_cast<int64_t>(d - EncodeDay(qv::DecodeDate(d).year, 1, 1)) + 1);
    });
    fn("function WeekOf(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(IsoWeek(Dt(a, 0))); });
    fn("function WeekOfTheYear(const AValue: TDateTime): Word",
       [](CallContext&, Value* a, int) { return Value::Int(IsoWeek(Dt(a, 0))); });
    fn("function DaysInMonth(const AValue: TDateTime): Word", [](CallContext&, Value* a, int) {
        DateParts p = qv::DecodeDate(Dt(a, 0));
        return Value::Int(qv::DaysInMonth(p.year, p.month));
    });
    fn("function DaysInAMonth(const AYear, AMonth: Word): Word", [](CallContext&, Value* a, int) {
        return Value::Int(qv::DaysInMonth(Int(a, 0), Int(a, 1)));
    });
    fn("function DaysInYear(const AValue: TDateTime): Word", [](CallContext&, Value* a, int) {
        return Value::Int(qv::IsLeapYear(qv::DecodeDate(Dt(a, 0)).year) ? 366 : 365);
    });
    fn("function DaysInAYear(const AYear: Word): Word", [](CallContext&, Value* a, int) {
        return Value::Int(qv::IsLeapYear(Int(a, 0)) ? 366 : 365);
    });
    fn("function IsInLeapYear(const AValue: TDateTime): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(qv::IsLeapYear(qv::DecodeDate(Dt(a, 0)).year));
    });
    fn("function IsPM(const AValue: TDateTime): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(qv::DecodeTime(Dt(a, 0)).hour >= 12);
    });
    fn("function IsValidDate(const AYear, AMonth, ADay: Word): Boolean",
       [](CallContext&, Value* a, int) {
           return Value::Bool(qv::IsValidDate(Int(a, 0), Int(a, 1), Int(a, 2)));
       });
    fn("function IsValidTime(const AHour, AMinute, ASecond, AMilliSecond: Word): Boolean",
       [](CallContext&, Value* a, int) {
           // midnight at the end of the day counts as a time of that day
           if (Int(a, 0) == 24 && Int(a, 1) == 0 && Int(a, 2) == 0 && Int(a, 3) == 0)
               return Value::Bool(true);
           return Value::Bool(qv::IsValidTime(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)));
       });

    // ---- whole dates and times
    fn("function EncodeDateTime(const AYear, AMonth, ADay, AHour, AMinute, ASecond, "
       "AMilliSecond: Word): TDateTime",
       [](CallContext&, Value* a, int) {
           TDateTime d, t;
           if (!qv::TryEncodeDate(Int(a, 0), Int(a, 1), Int(a, 2), d) ||
               !qv::TryEncodeTime(Int(a, 3), Int(a, 4), Int(a, 5), Int(a, 6), t))
               throw EConvertError("Argumento inválido para codificação de data e hora");
           return Value::Date(d >= 0 ? d + t : d - t);
       });
    fn("procedure DecodeDateTime(const AValue: TDateTime; out AYear, AMonth, ADay, AHour, "
       "AMinute, ASecond, AMilliSecond: Word)",
       [](CallContext&, Value* a, int) {
           DateParts d = qv::DecodeDate(Dt(a, 0));
           TimeParts t = qv::DecodeTime(Dt(a, 0));
           int parts[] = {d.year, d.month, d.day, t.hour, t.minute, t.second, t.millisecond};
           for (int i = 0; i < 7; ++i) SetArg(a, i + 1, Value::Int(parts[i]));
           return Value();
       });
    fn("function DateOf(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(qv::DateOf(Dt(a, 0))); });
    fn("function TimeOf(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(qv::TimeOf(Dt(a, 0))); });
    fn("function Today: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Date()); });
    fn("function Yesterday: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Date() - 1); });
    fn("function Tomorrow: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Date() + 1); });
    fn("function IsToday(const AValue: TDateTime): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(std::trunc(Dt(a, 0)) == std::trunc(qv::Date()));
    });
    fn("function StartOfTheDay(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(qv::DateOf(Dt(a, 0))); });
    fn("function EndOfTheDay(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) { return Value::Date(EndOfDay(Dt(a, 0))); });
    fn("function StartOfTheWeek(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(qv::DateOf(Dt(a, 0)) - (IsoDayOfWeek(Dt(a, 0)) - 1));
       });
    fn("function EndOfTheWeek(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(EndOfDay(qv::DateOf(Dt(a, 0)) - IsoDayOfWeek(Dt(a, 0)) + 7));
       });
    fn("function StartOfTheMonth(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) {
           DateParts p = qv::DecodeDate(Dt(a, 0));
           return Value::Date(EncodeDay(p.year, p.month, 1));
       });
    fn("function EndOfTheMonth(const AValue: TDateTime): TDateTime", [](CallContext&, Value* a,
                                                                        int) {
        DateParts p = qv::DecodeDate(Dt(a, 0));
        return Value::Date(EndOfDay(EncodeDay(p.year, p.month, qv::DaysInMonth(p.year, p.month))));
    });
    fn("function StartOfAMonth(const AYear, AMonth: Word): TDateTime",
       [](CallContext&, Value* a, int) {
           TDateTime d;
           if (!qv::TryEncodeDate(Int(a, 0), Int(a, 1), 1, d))
               throw EConvertError("Argumento inválido para codificação de data");
           return Value::Date(d);
       });
    fn("function EndOfAMonth(const AYear, AMonth: Word): TDateTime",
       [](CallContext&, Value* a, int) {
           TDateTime d;
           if (!qv::TryEncodeDate(Int(a, 0), Int(a, 1), qv::DaysInMonth(Int(a, 0), Int(a, 1)), d))
               throw EConvertError("Argumento inválido para codificação de data");
           return Value::Date(EndOfDay(d));
       });
    fn("function StartOfTheYear(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(EncodeDay(qv::DecodeDate(Dt(a, 0)).year, 1, 1));
       });
    fn("function EndOfTheYear(const AValue: TDateTime): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(EndOfDay(EncodeDay(qv::DecodeDate(Dt(a, 0)).year, 12, 31)));
       });

    // ---- increments
    fn("function IncYear(const AValue: TDateTime; const ANumberOfYears: Integer = 1): TDateTime",
       [](CallContext&, Value* a, int) {
           int64_t years = std::clamp<int64_t>(ArgInt(a, 1), -100000, 100000);
           return Value::Date(AddMonths(Dt(a, 0), years * 12));
       });
    fn("function IncWeek(const AValue: TDateTime; const ANumberOfWeeks: Integer = 1): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(Dt(a, 0) + 7.0 * static_cast<double>(ArgInt(a, 1)));
       });
    fn("function IncDay(const AValue: TDateTime; const ANumberOfDays: Integer = 1): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(Dt(a, 0) + static_cast<double>(ArgInt(a, 1)));
       });
    struct Step {
        const char* decl;
        int64_t ms;
    };
    for (const Step& s :
         {Step{"function IncHour(const AValue: TDateTime; const ANumberOfHours: Int64 = 1): "
               "TDateTime",
               3600000},
          Step{"function IncMinute(const AValue: TDateTime; const ANumberOfMinutes: Int64 = 1): "
               "TDateTime",
               60000},
          Step{"function IncSecond(const AValue: TDateTime; const ANumberOfSeconds: Int64 = 1): "
               "TDateTime",
               1000},
          Step{"function IncMilliSecond(const AValue: TDateTime; const ANumberOfMilliSeconds: "
               "Int64 = 1): TDateTime",
               1}})
        fn(s.decl, [ms = s.ms](CallContext&, Value* a, int) {
            return Value::Date(IncMs(Dt(a, 0), ArgInt(a, 1), ms));
        });

    // ---- spans: whole units between two moments, in either order
    struct Span {
        const char* between;
        const char* span;
        int64_t ms;
    };
    for (const Span& s :
         {Span{"WeeksBetween", "WeekSpan", 7 * kMsPerDayInt},
          Span{"DaysBetween", "DaySpan", kMsPerDayInt}, Span{"HoursBetween", "HourSpan", 3600000},
          Span{"MinutesBetween", "MinuteSpan", 60000}, Span{"SecondsBetween", "SecondSpan", 1000},
          Span{"MilliSecondsBetween", "MilliSecondSpan", 1}}) {
        u.AddFunction(
            std::string("function ") + s.between + "(const ANow, AThen: TDateTime): Int64",
            [ms = s.ms](CallContext&, Value* a, int) {
                return Value::Int(MsBetween(Dt(a, 0), Dt(a, 1)) / ms);
            });
        u.AddFunction(std::string("function ") + s.span + "(const ANow, AThen: TDateTime): Double",
                      [ms = s.ms](CallContext&, Value* a, int) {
                          return Value::Float(static_cast<double>(MsBetween(Dt(a, 0), Dt(a, 1))) /
                                              static_cast<double>(ms));
                      });
    }
    for (const Span& s :
         {Span{"MonthsBetween", "MonthSpan", 0}, Span{"YearsBetween", "YearSpan", 1}}) {
        double days = s.ms ? 365.25 : 30.4375;
        u.AddFunction(
            std::string("function ") + s.between + "(const ANow, AThen: TDateTime): Integer",
            [days](CallContext&, Value* a, int) {
                double span = static_cast<double>(MsBetween(Dt(a, 0), Dt(a, 1))) / kMsPerDay / days;
                return Value::Int(static_cast<int64_t>(span));
            });
        u.AddFunction(std::string("function ") + s.span + "(const ANow, AThen: TDateTime): Double",
                      [days](CallContext&, Value* a, int) {
                          return Value::Float(static_cast<double>(MsBetween(Dt(a, 0), Dt(a, 1))) /
                                              kMsPerDay / days);
                      });
    }

    // ---- comparisons: -1, 0 or 1; times within a millisecond are the same
    fn("function CompareDateTime(const A, B: TDateTime): Integer", [](CallContext&, Value* a, int) {
        int64_t x = ToMs(Dt(a, 0)), y = ToMs(Dt(a, 1));
        return Relationship(x < y ? -1 : (x > y ? 1 : 0));
    });
    fn("function CompareDate(const A, B: TDateTime): Integer", [](CallContext&, Value* a, int) {
        return Relationship(Compare(std::trunc(Dt(a, 0)), std::trunc(Dt(a, 1))));
    });
    fn("function CompareTime(const A, B: TDateTime): Integer", [](CallContext&, Value* a, int) {
        int64_t x = ToMs(Dt(a, 0)) % kMsPerDayInt, y = ToMs(Dt(a, 1)) % kMsPerDayInt;
        return Relationship(x < y ? -1 : (x > y ? 1 : 0));
    });
    fn("function SameDateTime(const A, B: TDateTime): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(ToMs(Dt(a, 0)) == ToMs(Dt(a, 1))); });
    fn("function SameDate(const A, B: TDateTime): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(std::trunc(Dt(a, 0)) == std::trunc(Dt(a, 1)));
    });
    fn("function SameTime(const A, B: TDateTime): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(ToMs(Dt(a, 0)) % kMsPerDayInt == ToMs(Dt(a, 1)) % kMsPerDayInt);
    });
    fn("function IsSameDay(const AValue, ABasis: TDateTime): Boolean",
       [](CallContext&, Value* a, int) {
           return Value::Bool(std::trunc(Dt(a, 0)) == std::trunc(Dt(a, 1)));
       });

    // ---- Unix time (seconds since 1970-01-01, in the same zone as the value)
    fn("function DateTimeToUnix(const AValue: TDateTime): Int64", [](CallContext&, Value* a, int) {
        return Value::Int((ToMs(Dt(a, 0)) - ToMs(25569)) / 1000);
    });
    fn("function UnixToDateTime(const AValue: Int64): TDateTime", [](CallContext&, Value* a, int) {
        return Value::Date(qv::UnixToDateTime(static_cast<double>(ArgInt(a, 0))));
    });
}

}  // namespace qv::script
