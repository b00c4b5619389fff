// The text routines of the platform's SysUtils unit, and its few process routines (Sleep,
// GetTickCount, Abort). The plain forms (UpperCase, CompareText) touch only ASCII letters;
// the Ansi forms follow the pt-BR locale.
#include <chrono>
#include <thread>

#include "script/exec.h"
#include "script/library.h"
#include "script/string_list.h"

namespace qv::script {

namespace {

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// CompareStr and CompareText as Pascal programs print them: the difference between the first
// two characters that differ (ASCII letters upper-cased for CompareText), or the sign of the
// length difference when one string begins the other.
int64_t OrdinalCompare(const std::string& a, const std::string& b, bool ignoreCase) {
    std::u32string x = Wide(a), y = Wide(b);
    auto fold = [ignoreCase](char32_t c) -> int64_t {
        return ignoreCase && c >= U'a' && c <= U'z' ? c - 32 : c;
    };
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        if (fold(x[i]) != fold(y[i])) return fold(x[i]) - fold(y[i]);
    return Sign(static_cast<int>(x.size() > y.size()) - static_cast<int>(x.size() < y.size()));
}

uint64_t MillisecondsSinceStart() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

void RegisterSysUtilsText(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };
    u.AddEnum("TReplaceFlag", {"rfReplaceAll", "rfIgnoreCase"});
    u.AddConst("PathDelim", types::String(), Value::Str("\\"));
    u.AddConst("DriveDelim", types::String(), Value::Str(":"));
    u.AddConst("PathSep", types::String(), Value::Str(";"));

    fn("function Trim(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(TrimText(ArgStr(a, 0), true, true)); });
    fn("function TrimLeft(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(TrimText(ArgStr(a, 0), true, false)); });
    fn("function TrimRight(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(TrimText(ArgStr(a, 0), false, true)); });
    fn("function UpperCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(AsciiUpper(ArgStr(a, 0))); });
    fn("function LowerCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(AsciiLower(ArgStr(a, 0))); });
    fn("function AnsiUpperCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(UpperUtf8(ArgStr(a, 0))); });
    fn("function AnsiLowerCase(const S: string): string",
       [](CallContext&, Value* a, int) { return Value::Str(LowerUtf8(ArgStr(a, 0))); });

    fn("function CompareStr(const S1, S2: string): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(OrdinalCompare(ArgStr(a, 0), ArgStr(a, 1), false));
    });
    fn("function CompareText(const S1, S2: string): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(OrdinalCompare(ArgStr(a, 0), ArgStr(a, 1), true));
    });
    fn("function SameStr(const S1, S2: string): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(ArgStr(a, 0) == ArgStr(a, 1)); });
    fn("function SameText(const S1, S2: string): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(AsciiUpper(ArgStr(a, 0)) == AsciiUpper(ArgStr(a, 1)));
    });
    fn("function AnsiCompareStr(const S1, S2: string): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(CompareLocale(ArgStr(a, 0), ArgStr(a, 1), false));
    });
    fn("function AnsiCompareText(const S1, S2: string): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(CompareLocale(ArgStr(a, 0), ArgStr(a, 1), true));
    });
    fn("function AnsiSameStr(const S1, S2: string): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(CompareLocale(ArgStr(a, 0), ArgStr(a, 1), false) == 0);
    });
    fn("function AnsiSameText(const S1, S2: string): Boolean", [](CallContext&, Value* a, int) {
        return Value::Bool(CompareLocale(ArgStr(a, 0), ArgStr(a, 1), true) == 0);
    });

    fn("function AnsiPos(const Substr, S: string): Integer", [](CallContext&, Value* a, int) {
        return Value::Int(PosChars(ArgStr(a, 0), ArgStr(a, 1)));
    });
    fn("function LastDelimiter(const Delimiters, S: string): Integer",
       [](CallContext&, Value* a, int) {
           std::u32string d = Wide(ArgStr(a, 0)), s = Wide(ArgStr(a, 1));
           size_t p = s.find_last_of(d);
           return Value::Int(p == std::u32string::npos ? 0 : static_cast<int64_t>(p) + 1);
       });
    fn("function StringReplace(const S, OldPattern, NewPattern: string; Flags: array of const): "
       "string",
       [](CallContext&, Value* a, int) {
           bool all = false, ignoreCase = false;
           const Value& flags = Deref(a[3]);
           if (flags.kind() == VK::Arr)
               for (auto& f : flags.a()->items) {
                   if (f.AsInt() == 0) all = true;
                   if (f.AsInt() == 1) ignoreCase = true;
               }
           return Value::Str(
               ReplaceText(ArgStr(a, 0), ArgStr(a, 1), ArgStr(a, 2), all, ignoreCase));
       });
    fn("function QuotedStr(const S: string): string", [](CallContext&, Value* a, int) {
        return Value::Str("'" + ReplaceText(ArgStr(a, 0), "'", "''", true, false) + "'");
    });
    fn("function AnsiQuotedStr(const S: string; Quote: Char): string",
       [](CallContext&, Value* a, int) {
           std::string q = ArgStr(a, 1);
           return Value::Str(q + ReplaceText(ArgStr(a, 0), q, q + q, true, false) + q);
       });
    fn("function IntToStrZero(Value: Int64; Digits: Integer): string",
       [](CallContext&, Value* a, int) {
           char b[64];
           std::snprintf(b, sizeof b, "%0*lld",
                         static_cast<int>(std::clamp<int64_t>(ArgInt(a, 1), 0, 40)),
                         static_cast<long long>(ArgInt(a, 0)));
           return Value::Str(b);
       });

    // ---- the process
    fn("procedure Sleep(Milliseconds: Integer)", [](CallContext& c, Value* a, int) {
        int64_t ms = ArgInt(a, 0);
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
        if (c.exec.stepLimited) return Value();  // a run under a step limit does not wait
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return Value();
    });
    // Milliseconds on a steady clock; the 32-bit form wraps after 49 days, as the platform's.
    fn("function GetTickCount: Cardinal", [](CallContext&, Value*, int) {
        return Value::Int(static_cast<int64_t>(MillisecondsSinceStart() & 0xFFFFFFFFu));
    });
    fn("function GetTickCount64: UInt64", [](CallContext&, Value*, int) {
        return Value::Int(static_cast<int64_t>(MillisecondsSinceStart()));
    });
    fn("procedure ShowMessage(const Msg: string)", [](CallContext& c, Value* a, int) {
        // never blocks: the message goes where Write goes
        if (c.exec.write) c.exec.write(ArgStr(a, 0) + "\n");
        return Value();
    });
    fn("procedure Abort",
       [](CallContext&, Value*, int) -> Value { throw EAbort("Operação cancelada"); });
}

}  // namespace qv::script
