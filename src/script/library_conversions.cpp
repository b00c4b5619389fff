// Conversions between text and numbers, currency and Booleans, with the platform's rules: an
// integer takes leading blanks but no trailing ones, a real takes blanks on both sides and the
// decimal comma only, and a failure raises EConvertError with the platform's message.
#include <cmath>

#include "platform/format.h"
#include "script/library.h"
#include "script/string_list.h"

namespace qv::script {

namespace {

[[noreturn]] void NotInteger(const std::string& s) {
    throw EConvertError("'" + s + "' não é um valor inteiro válido");
}
[[noreturn]] void NotFloat(const std::string& s) {
    throw EConvertError("'" + s + "' não é um valor de ponto flutuante válido");
}

// Currency holds 922337203685477,5807 at most.
bool TryStrToCurrScaled(const std::string& s, int64_t& out) {
    double d;
    if (!TryStrToFloat(s, d)) return false;
    double scaled = std::nearbyint(d * 10000.0);
    if (!(scaled > -9.2233720368547758e18 && scaled < 9.2233720368547758e18)) return false;
    out = static_cast<int64_t>(scaled);
    return true;
}

bool TryStrToBool(const std::string& s, bool& out) {
    double d;
    if (TryStrToFloat(s, d)) {
        out = d != 0;
        return true;
    }
    if (CompareTextUtf8(s, "True") == 0) {
        out = true;
        return true;
    }
    if (CompareTextUtf8(s, "False") == 0) {
        out = false;
        return true;
    }
    return false;
}

}  // namespace

void RegisterSysUtilsConversions(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };

    // ---- integers
    fn("function IntToStr(Value: Int64): string",
       [](CallContext&, Value* a, int) { return Value::Str(std::to_string(ArgInt(a, 0))); });
    fn("function StrToInt(const S: string): Integer", [](CallContext&, Value* a, int) {
        std::string s = ArgStr(a, 0);
        int32_t v;
        if (!TryStrToInt32(s, v)) NotInteger(s);
        return Value::Int(v);
    });
    fn("function StrToIntDef(const S: string; Default: Integer): Integer",
       [](CallContext&, Value* a, int) {
           int32_t v;
           return Value::Int(TryStrToInt32(ArgStr(a, 0), v) ? v : ArgInt(a, 1));
       });
    fn("function TryStrToInt(const S: string; out Value: Integer): Boolean",
       [](CallContext&, Value* a, int) {
           int32_t v = 0;
           bool ok = TryStrToInt32(ArgStr(a, 0), v);
           SetArg(a, 1, Value::Int(ok ? v : 0));
           return Value::Bool(ok);
       });
    fn("function StrToInt64(const S: string): Int64", [](CallContext&, Value* a, int) {
        std::string s = ArgStr(a, 0);
        int64_t v;
        if (!TryStrToInt(s, v)) NotInteger(s);
        return Value::Int(v);
    });
    fn("function StrToInt64Def(const S: string; Default: Int64): Int64",
       [](CallContext&, Value* a, int) {
           int64_t v;
           return Value::Int(TryStrToInt(ArgStr(a, 0), v) ? v : ArgInt(a, 1));
       });
    fn("function TryStrToInt64(const S: string; out Value: Int64): Boolean",
       [](CallContext&, Value* a, int) {
           int64_t v = 0;
           bool ok = TryStrToInt(ArgStr(a, 0), v);
           SetArg(a, 1, Value::Int(ok ? v : 0));
           return Value::Bool(ok);
       });

    // ---- reals
    fn("function FloatToStr(Value: Double): string",
       [](CallContext&, Value* a, int) { return Value::Str(FloatToStr(ArgFloat(a, 0))); });
    fn("function StrToFloat(const S: string): Double", [](CallContext&, Value* a, int) {
        std::string s = ArgStr(a, 0);
        double d;
        if (!TryStrToFloat(s, d)) NotFloat(s);
        return Value::Float(d);
    });
    fn("function StrToFloatDef(const S: string; Default: Double): Double",
       [](CallContext&, Value* a, int) {
           double d;
           return Value::Float(TryStrToFloat(ArgStr(a, 0), d) ? d : ArgFloat(a, 1));
       });
    fn("function TryStrToFloat(const S: string; out Value: Double): Boolean",
       [](CallContext&, Value* a, int) {
           double d = 0;
           bool ok = TryStrToFloat(ArgStr(a, 0), d);
           if (ok) SetArgReal(a, 1, d);
           return Value::Bool(ok);
       });

    // ---- currency
    fn("function CurrToStr(Value: Currency): string", [](CallContext&, Value* a, int) {
        return Value::Str(CurrText(Deref(a[0]).AsCurrScaled()));
    });
    fn("function StrToCurr(const S: string): Currency", [](CallContext&, Value* a, int) {
        std::string s = ArgStr(a, 0);
        int64_t v;
        if (!TryStrToCurrScaled(s, v)) NotFloat(s);
        return Value::CurrScaled(v);
    });
    fn("function StrToCurrDef(const S: string; Default: Currency): Currency",
       [](CallContext&, Value* a, int) {
           int64_t v;
           if (TryStrToCurrScaled(ArgStr(a, 0), v)) return Value::CurrScaled(v);
           return Value::CurrScaled(Deref(a[1]).AsCurrScaled());
       });
    fn("function TryStrToCurr(const S: string; out Value: Currency): Boolean",
       [](CallContext&, Value* a, int) {
           int64_t v = 0;
           bool ok = TryStrToCurrScaled(ArgStr(a, 0), v);
           if (ok) SetArg(a, 1, Value::CurrScaled(v));
           return Value::Bool(ok);
       });

    // ---- Booleans
    fn("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string",
       [](CallContext&, Value* a, int) {
           bool b = ArgBool(a, 0);
           if (ArgBool(a, 1)) return Value::Str(b ? "True" : "False");
           return Value::Str(b ? "-1" : "0");
       });
    fn("function StrToBool(const S: string): Boolean", [](CallContext&, Value* a, int) {
        std::string s = ArgStr(a, 0);
        bool b;
        if (!TryStrToBool(s, b)) throw EConvertError("'" + s + "' não é um valor booleano válido");
        return Value::Bool(b);
    });
    fn("function StrToBoolDef(const S: string; Default: Boolean): Boolean",
       [](CallContext&, Value* a, int) {
           bool b;
           return Value::Bool(TryStrToBool(ArgStr(a, 0), b) ? b : ArgBool(a, 1));
       });
    fn("function TryStrToBool(const S: string; out Value: Boolean): Boolean",
       [](CallContext&, Value* a, int) {
           bool b = false;
           bool ok = TryStrToBool(ArgStr(a, 0), b);
           if (ok) SetArg(a, 1, Value::Bool(b));
           return Value::Bool(ok);
       });
}

}  // namespace qv::script
