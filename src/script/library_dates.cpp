// The date and time routines of the platform's SysUtils unit, with the pt-BR formats
// (dd/mm/yyyy, hh:nn:ss). Encoding an impossible date or time raises EConvertError.
#include "platform/datetime.h"
#include "platform/format.h"
#include "script/library.h"

namespace qv::script {

namespace {

int Int(Value* a, int i) { return static_cast<int>(ArgInt(a, i)); }

TDateTime EncodeDateOrFail(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError("Argumento inválido para codificação de data");
    return d;
}

TDateTime EncodeTimeOrFail(int hour, int minute, int second, int ms) {
    TDateTime t;
    if (!TryEncodeTime(hour, minute, second, ms, t))
        throw EConvertError("Argumento inválido para codificação de hora");
    return t;
}

using TryParse = bool (*)(std::string_view, TDateTime&, const TFormatSettings&);

// StrToX, StrToXDef and TryStrToX for one of the three parsers.
void AddParsers(Unit& u, const std::string& what, TryParse parse, const char* message) {
    u.AddFunction("function StrTo" + what + "(const S: string): TDateTime",
                  [parse, message](CallContext&, Value* a, int) {
                      std::string s = ArgStr(a, 0);
                      TDateTime d;
                      if (!parse(s, d, PtBrFormatSettings()))
                          throw EConvertError("'" + s + "' " + message);
                      return Value::Date(d);
                  });
    u.AddFunction("function StrTo" + what + "Def(const S: string; Default: TDateTime): TDateTime",
                  [parse](CallContext&, Value* a, int) {
                      TDateTime d;
                      if (parse(ArgStr(a, 0), d, PtBrFormatSettings())) return Value::Date(d);
                      return Value::Date(ArgFloat(a, 1));
                  });
    u.AddFunction("function TryStrTo" + what + "(const S: string; out Value: TDateTime): Boolean",
                  [parse](CallContext&, Value* a, int) {
                      TDateTime d;
                      bool ok = parse(ArgStr(a, 0), d, PtBrFormatSettings());
                      if (ok) SetArg(a, 1, Value::Date(d));
                      return Value::Bool(ok);
                  });
}

}  // namespace

void RegisterSysUtilsDates(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };

    fn("function Now: TDateTime", [](CallContext&, Value*, int) { return Value::Date(qv::Now()); });
    fn("function Date: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Date()); });
    fn("function Time: TDateTime",
       [](CallContext&, Value*, int) { return Value::Date(qv::Time()); });
    fn("function EncodeDate(Year, Month, Day: Word): TDateTime", [](CallContext&, Value* a, int) {
        return Value::Date(EncodeDateOrFail(Int(a, 0), Int(a, 1), Int(a, 2)));
    });
    fn("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(EncodeTimeOrFail(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3)));
       });
    fn("function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean",
       [](CallContext&, Value* a, int) {
           TDateTime d;
           bool ok = qv::TryEncodeDate(Int(a, 0), Int(a, 1), Int(a, 2), d);
           if (ok) SetArg(a, 3, Value::Date(d));
           return Value::Bool(ok);
       });
    fn("function TryEncodeTime(Hour, Min, Sec, MSec: Word; out Time: TDateTime): Boolean",
       [](CallContext&, Value* a, int) {
           TDateTime t;
           bool ok = qv::TryEncodeTime(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), t);
           if (ok) SetArg(a, 4, Value::Date(t));
           return Value::Bool(ok);
       });
    fn("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)",
       [](CallContext&, Value* a, int) {
           DateParts p = qv::DecodeDate(ArgDate(a, 0));
           SetArg(a, 1, Value::Int(p.year));
           SetArg(a, 2, Value::Int(p.month));
           SetArg(a, 3, Value::Int(p.day));
           return Value();
       });
    fn("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
       [](CallContext&, Value* a, int) {
           TimeParts p = qv::DecodeTime(ArgDate(a, 0));
           SetArg(a, 1, Value::Int(p.hour));
           SetArg(a, 2, Value::Int(p.minute));
           SetArg(a, 3, Value::Int(p.second));
           SetArg(a, 4, Value::Int(p.millisecond));
           return Value();
       });
    fn("function DayOfWeek(const DateTime: TDateTime): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(qv::DayOfWeek(ArgDate(a, 0))); });
    fn("function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime",
       [](CallContext&, Value* a, int) {
           return Value::Date(AddMonths(ArgDate(a, 0), ArgInt(a, 1)));
       });
    fn("function IsLeapYear(Year: Word): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(qv::IsLeapYear(Int(a, 0))); });
    fn("function CurrentYear: Word",
       [](CallContext&, Value*, int) { return Value::Int(qv::DecodeDate(qv::Date()).year); });

    fn("function FormatDateTime(const Format: string; DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(qv::FormatDateTime(ArgStr(a, 0), ArgDate(a, 1)));
       });
    fn("function DateToStr(const DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) { return Value::Str(qv::DateToStr(ArgDate(a, 0))); });
    fn("function TimeToStr(const DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) { return Value::Str(qv::TimeToStr(ArgDate(a, 0))); });
    fn("function DateTimeToStr(const DateTime: TDateTime): string",
       [](CallContext&, Value* a, int) { return Value::Str(qv::DateTimeToStr(ArgDate(a, 0))); });
    AddParsers(u, "Date", qv::TryStrToDate, "não é uma data válida");
    AddParsers(u, "Time", qv::TryStrToTime, "não é um horário válido");
    AddParsers(u, "DateTime", qv::TryStrToDateTime, "não é uma data e hora válida");
}

}  // namespace qv::script
