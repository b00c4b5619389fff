// The standard library every script sees: the constants and routines of the platform's System
// unit here, the other units in the library_*.cpp files beside this one.
#include <chrono>
#include <cmath>
#include <random>

#include "script/exec.h"
#include "script/library.h"
#include "script/node_impl.h"

namespace qv::script {

namespace {

// One generator per thread with a fixed seed, so each thread repeats the same sequence until
// Randomize reseeds it; Random and Randomize share it.
std::mt19937_64& Rng() {
    thread_local std::mt19937_64 rng(0x5eed);
    return rng;
}

int64_t ToInt64(double t) {
    // The negated range test also rejects NaN, because every comparison with NaN is false. The
    // 9.2e18 bound lies below 2^63, so the cast that follows cannot overflow.
    if (!(t >= -9.2e18 && t <= 9.2e18)) throw EInvalidOp(kInvalidOpMessage);
    return static_cast<int64_t>(t);
}

// Banker's rounding, as the platform's Round.
int64_t RoundBankers(double v) { return ToInt64(std::nearbyint(v)); }

}  // namespace

void RegisterSystemUnit(Unit& u) {
    // The helper captures u by reference and is used only within this call.
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };

    u.AddConst("True", types::Boolean(), Value::Bool(true));
    u.AddConst("False", types::Boolean(), Value::Bool(false));
    u.AddConst("MaxInt", types::Integer(), Value::Int(2147483647));
    u.AddConst("MaxLongInt", types::Integer(), Value::Int(2147483647));
    u.AddConst("Null", types::Variant(), Value::Null());
    u.AddConst("Unassigned", types::Variant(), Value());
    u.AddConst("sLineBreak", types::String(), Value::Str("\r\n"));
    u.AddConst("PI", types::Float(), Value::Float(3.14159265358979323846));

    // ---- text
    fn("function Copy(const S: string; Index: Integer; Count: Integer = 2147483647): string",
       [](CallContext&, Value* a, int) {
           return Value::Str(CopyChars(ArgStr(a, 0), ArgInt(a, 1), ArgInt(a, 2)));
       });
    fn("function Pos(const SubStr, S: string; Offset: Integer = 1): Integer",
       [](CallContext&, Value* a, int) {
           return Value::Int(PosChars(ArgStr(a, 0), ArgStr(a, 1), ArgInt(a, 2)));
       });
    // Delete and Insert change the string in place (it is copied only when shared), so a
    // loop that grows or trims a text at its end does no quadratic work.
    fn("procedure Delete(var S: string; Index, Count: Integer)", [](CallContext&, Value* a, int) {
        // The var parameter arrives as a pointer to the caller's variable. A non-string value is
        // first turned into a string so it can be edited in place.
        Value& target = *a[0].p();
        if (target.kind() != VK::Str) target = Value::Str(target.AsString());
        int64_t idx = ArgInt(a, 1), cnt = ArgInt(a, 2);
        int64_t len = target.s()->Length();
        // Indexes are 1-based characters. An index outside 1..length or a non-positive count
        // changes nothing, and the count is cut to the end of the text: "abcdef" with Delete(S, 5,
        // 10) removes min(10, 2) characters, leaving "abcd".
        if (idx < 1 || idx > len || cnt <= 0) return Value();
        cnt = std::min(cnt, len - idx + 1);
        StrRep* r = target.MutableStr();
        bool ascii = r->IsAscii();
        // Character positions are mapped to byte offsets through ByteOfChar, since the text is
        // UTF-8.
        size_t from = ByteOfChar(*r, idx - 1), to = ByteOfChar(*r, idx - 1 + cnt);
        r->s.erase(from, to - from);
        r->Changed();
        // Removing characters from all-ASCII text leaves it all-ASCII, so the flag is set again
        // after Changed.
        if (ascii) r->ascii = 1;
        return Value();
    });
    fn("procedure Insert(const Source: string; var S: string; Index: Integer)",
       [](CallContext&, Value* a, int) {
           Value& target = *a[1].p();
           if (target.kind() != VK::Str) target = Value::Str(target.AsString());
           // the source is read before the target changes (Insert(S, S, 1))
           const std::string source = ArgStr(a, 0);
           if (source.empty()) return Value();
           int64_t len = target.s()->Length();
           // The index is clamped to 1..length+1, so 0 inserts at the start and any index past the
           // end appends: with length 3, index 10 becomes 4.
           int64_t idx = std::clamp<int64_t>(ArgInt(a, 2), 1, len + 1);
           StrRep* r = target.MutableStr();
           // The result is all-ASCII only when both texts were.
           bool ascii = r->IsAscii() && IsAscii(source);
           CheckTextSize(r->s.size() + source.size());
           r->s.insert(ByteOfChar(*r, idx - 1), source);
           r->Changed();
           if (ascii) r->ascii = 1;
           return Value();
       });
    fn("function UpCase(C: Char): Char",
       [](CallContext&, Value* a, int) { return Value::Str(AsciiUpper(ArgStr(a, 0))); });
    fn("function StringOfChar(C: Char; Count: Integer): string",
       [](CallContext&, Value* a, int) { return Value::Str(Repeat(ArgStr(a, 0), ArgInt(a, 1))); });

    // ---- numbers
    fn("function Odd(X: Int64): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(ArgInt(a, 0) & 1); });
    fn("function Abs(X: Int64): Int64", [](CallContext&, Value* a, int) {
        int64_t v = ArgInt(a, 0);
        // Negating through uint64_t avoids signed overflow; the minimum Int64 maps back to itself.
        return Value::Int(v < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v);
    });
    fn("function Abs(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::fabs(ArgFloat(a, 0))); });
    fn("function Sqr(X: Int64): Int64", [](CallContext&, Value* a, int) {
        // The unsigned product wraps modulo 2^64 instead of overflowing a signed integer.
        uint64_t v = static_cast<uint64_t>(ArgInt(a, 0));
        return Value::Int(static_cast<int64_t>(v * v));
    });
    fn("function Sqr(X: Double): Double", [](CallContext&, Value* a, int) {
        double v = ArgFloat(a, 0);
        return Value::Float(CheckedFloat(v * v));
    });
    fn("function Sqrt(X: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(CheckedFloat(std::sqrt(ArgFloat(a, 0))));
    });
    fn("function Round(X: Double): Int64", [](CallContext&, Value* a, int) {
        const Value& v = Deref(a[0]);
        if (v.kind() == VK::Curr) {
            // Currency holds value times 10000, so q is the integer part and r the signed
            // remainder. Halves go to the even neighbour: 2.5 stays 2, 3.5 becomes 4, -2.5 stays
            // -2, and -3.5 becomes -4.
            int64_t q = v.i() / 10000, r = v.i() % 10000;
            if (r > 5000 || (r == 5000 && (q & 1)))
                ++q;
            else if (r < -5000 || (r == -5000 && (q & 1)))
                --q;
            return Value::Int(q);
        }
        // std::nearbyint rounds in the current floating-point mode, which by default is to the
        // nearest value with ties to even.
        return Value::Int(RoundBankers(v.AsFloat()));
    });
    fn("function Trunc(X: Double): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(ToInt64(std::trunc(ArgFloat(a, 0)))); });
    fn("function Int(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::trunc(ArgFloat(a, 0))); });
    fn("function Frac(X: Double): Double", [](CallContext&, Value* a, int) {
        double v = ArgFloat(a, 0);
        return Value::Float(v - std::trunc(v));
    });
    fn("function Exp(X: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(CheckedFloat(std::exp(ArgFloat(a, 0))));
    });
    fn("function Ln(X: Double): Double", [](CallContext&, Value* a, int) {
        double x = ArgFloat(a, 0);
        // Zero raises a division error; other values go through std::log and then CheckedFloat.
        if (x == 0.0) throw EZeroDivide(kZeroDivideMessage);
        return Value::Float(CheckedFloat(std::log(x)));
    });
    fn("function Sin(X: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(CheckedFloat(std::sin(ArgFloat(a, 0))));
    });
    fn("function Cos(X: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(CheckedFloat(std::cos(ArgFloat(a, 0))));
    });
    fn("function ArcTan(X: Double): Double",
       [](CallContext&, Value* a, int) { return Value::Float(std::atan(ArgFloat(a, 0))); });
    fn("function Random(Range: Integer = 0): Variant", [](CallContext&, Value* a, int) {
        int64_t r = ArgInt(a, 0);
        // A positive range gives an integer in 0..Range-1 by remainder; zero or a negative range
        // gives a float in [0, 1).
        if (r > 0) return Value::Int(static_cast<int64_t>(Rng()() % static_cast<uint64_t>(r)));
        return Value::Float(std::uniform_real_distribution<double>(0.0, 1.0)(Rng()));
    });
    fn("procedure Randomize", [](CallContext&, Value*, int) {
        // Reseeds the shared generator from the steady clock's tick count.
        Rng().seed(
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return Value();
    });
}

void RegisterSystemLibrary(Unit& u) {
    // Every unit's routines and constants go into the same Unit, with the System unit's registered
    // first.
    RegisterSystemUnit(u);
    RegisterSysUtilsConversions(u);
    RegisterFormatRoutines(u);
    RegisterSysUtilsText(u);
    RegisterSysUtilsDates(u);
    RegisterStrUtils(u);
    RegisterDateUtils(u);
    RegisterMathUnit(u);
    RegisterVariantsUnit(u);
    RegisterFileRoutines(u);
    RegisterFileSearch(u);
    RegisterTextFiles(u);
}

}  // namespace qv::script
