// The routines of the platform's Math unit. Results that the platform's floating-point unit
// would trap raise instead of coming back as NaN or infinity: a logarithm of zero or a
// negative power of zero EZeroDivide, a square root or logarithm of a negative number
// EInvalidOp, a result too large EOverflow.
#include <cmath>

#include "script/library.h"

namespace qv::script {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Log(double x) {
    if (x == 0.0) throw EZeroDivide(kZeroDivideMessage);
    return CheckedFloat(std::log(x));
}

// Repeated squaring, as the platform's IntPower; a negative exponent divides 1 by the result.
double IntPower(double base, int64_t exponent) {
    uint64_t n = exponent < 0 ? 0 - static_cast<uint64_t>(exponent) : exponent;
    double result = 1.0, factor = base;
    while (n) {
        if (n & 1) result *= factor;
        factor *= factor;
        n >>= 1;
    }
    if (exponent < 0) {
        if (result == 0.0) throw EZeroDivide(kZeroDivideMessage);
        result = 1.0 / result;
    }
    return CheckedFloat(result);
}

double Power(double base, double exponent) {
    if (exponent == 0.0) return 1.0;
    if (base == 0.0 && exponent > 0.0) return 0.0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
        return IntPower(base, static_cast<int64_t>(exponent));
    return CheckedFloat(std::exp(exponent * Log(base)));
}

// 10^digit as the rounding routines scale by it.
double Factor(int64_t digit) { return IntPower(10.0, digit); }

// Banker's rounding of a value known to fit, as the platform's Round.
double RoundEven(double v) { return std::nearbyint(v); }

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The tolerance SameValue and IsZero use when given none: relative to the larger magnitude.
double DefaultEpsilon(double a, double b) {
    return std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
}

}  // namespace

void RegisterMathUnit(Unit& u) {
    auto fn = [&u](const char* decl, NativeFn f) { u.AddFunction(decl, std::move(f)); };
    auto real = [&u](const char* name, double (*f)(double)) {
        u.AddFunction(std::string("function ") + name + "(const X: Double): Double",
                      [f](CallContext&, Value* a, int) {
                          return Value::Float(CheckedFloat(f(ArgFloat(a, 0))));
                      });
    };
    u.AddConst("NaN", types::Float(), Value::Float(std::nan("")));
    u.AddConst("Infinity", types::Float(), Value::Float(HUGE_VAL));
    u.AddConst("NegInfinity", types::Float(), Value::Float(-HUGE_VAL));

    fn("function Min(A, B: Int64): Int64", [](CallContext&, Value* a, int) {
        return Value::Int(std::min(ArgInt(a, 0), ArgInt(a, 1)));
    });
    fn("function Min(A, B: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(std::min(ArgFloat(a, 0), ArgFloat(a, 1)));
    });
    fn("function Max(A, B: Int64): Int64", [](CallContext&, Value* a, int) {
        return Value::Int(std::max(ArgInt(a, 0), ArgInt(a, 1)));
    });
    fn("function Max(A, B: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(std::max(ArgFloat(a, 0), ArgFloat(a, 1)));
    });
    fn("function Floor(const X: Double): Int64", [](CallContext&, Value* a, int) {
        double f = std::floor(ArgFloat(a, 0));
        if (!(f >= -9.2e18 && f <= 9.2e18)) throw EInvalidOp(kInvalidOpMessage);
        return Value::Int(static_cast<int64_t>(f));
    });
    fn("function Ceil(const X: Double): Int64", [](CallContext&, Value* a, int) {
        double c = std::ceil(ArgFloat(a, 0));
        if (!(c >= -9.2e18 && c <= 9.2e18)) throw EInvalidOp(kInvalidOpMessage);
        return Value::Int(static_cast<int64_t>(c));
    });
    fn("function Power(const Base, Exponent: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(Power(ArgFloat(a, 0), ArgFloat(a, 1)));
    });
    fn("function IntPower(const Base: Double; const Exponent: Integer): Double",
       [](CallContext&, Value* a, int) {
           return Value::Float(IntPower(ArgFloat(a, 0), ArgInt(a, 1)));
       });
    // RoundTo(1234.567, -2) = 1234.57, halves to even; SimpleRoundTo halves away from zero.
    fn("function RoundTo(const AValue: Double; const ADigit: Integer): Double",
       [](CallContext&, Value* a, int) {
           double factor = Factor(ArgInt(a, 1));
           return Value::Float(CheckedFloat(RoundEven(ArgFloat(a, 0) / factor) * factor));
       });
    fn("function SimpleRoundTo(const AValue: Double; const ADigit: Integer = -2): Double",
       [](CallContext&, Value* a, int) {
           double v = ArgFloat(a, 0), factor = Factor(ArgInt(a, 1));
           double scaled = v < 0 ? std::trunc(v / factor - 0.5) : std::trunc(v / factor + 0.5);
           return Value::Float(CheckedFloat(scaled * factor));
       });

    // ---- logarithms and trigonometry
    fn("function Log10(const X: Double): Double", [](CallContext&, Value* a, int) {
        Log(ArgFloat(a, 0));  // the errors of a logarithm
        return Value::Float(std::log10(ArgFloat(a, 0)));
    });
    fn("function Log2(const X: Double): Double", [](CallContext&, Value* a, int) {
        Log(ArgFloat(a, 0));  // the errors of a logarithm
        return Value::Float(std::log2(ArgFloat(a, 0)));
    });
    fn("function LogN(const Base, X: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(CheckedFloat(Log(ArgFloat(a, 1)) / Log(ArgFloat(a, 0))));
    });
    fn("function LnXP1(const X: Double): Double", [](CallContext&, Value* a, int) {
        double x = ArgFloat(a, 0);
        if (x == -1.0) throw EZeroDivide(kZeroDivideMessage);
        return Value::Float(CheckedFloat(std::log1p(x)));
    });
    real("Tan", [](double x) { return std::tan(x); });
    real("Cotan", [](double x) {
        if (std::tan(x) == 0.0) throw EZeroDivide(kZeroDivideMessage);
        return 1.0 / std::tan(x);
    });
    real("ArcSin", [](double x) { return std::asin(x); });
    real("ArcCos", [](double x) { return std::acos(x); });
    real("Sinh", [](double x) { return std::sinh(x); });
    real("Cosh", [](double x) { return std::cosh(x); });
    real("Tanh", [](double x) { return std::tanh(x); });
    real("DegToRad", [](double x) { return x * kPi / 180.0; });
    real("RadToDeg", [](double x) { return x * 180.0 / kPi; });
    fn("function ArcTan2(const Y, X: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(std::atan2(ArgFloat(a, 0), ArgFloat(a, 1)));
    });
    fn("function Hypot(const X, Y: Double): Double", [](CallContext&, Value* a, int) {
        return Value::Float(CheckedFloat(std::hypot(ArgFloat(a, 0), ArgFloat(a, 1))));
    });

    // ---- tests and ranges
    fn("function Sign(const AValue: Double): Integer",
       [](CallContext&, Value* a, int) { return Value::Int(Sign(ArgFloat(a, 0))); });
    fn("function IsNan(const AValue: Double): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(std::isnan(ArgFloat(a, 0))); });
    fn("function IsInfinite(const AValue: Double): Boolean",
       [](CallContext&, Value* a, int) { return Value::Bool(std::isinf(ArgFloat(a, 0))); });
    fn("function IsZero(const A: Double; Epsilon: Double = 0): Boolean",
       [](CallContext&, Value* a, int) {
           double eps = ArgFloat(a, 1);
           if (eps == 0) eps = 1e-12;
           return Value::Bool(std::fabs(ArgFloat(a, 0)) <= eps);
       });
    fn("function SameValue(const A, B: Double; Epsilon: Double = 0): Boolean",
       [](CallContext&, Value* a, int) {
           double x = ArgFloat(a, 0), y = ArgFloat(a, 1), eps = ArgFloat(a, 2);
           if (eps == 0) eps = DefaultEpsilon(x, y);
           return Value::Bool(x == y || std::fabs(x - y) <= eps);
       });
    fn("function CompareValue(const A, B: Int64): Integer", [](CallContext&, Value* a, int) {
        int64_t x = ArgInt(a, 0), y = ArgInt(a, 1);
        return Value::Int(x < y ? -1 : (x > y ? 1 : 0));
    });
    fn("function CompareValue(const A, B: Double; Epsilon: Double = 0): Integer",
       [](CallContext&, Value* a, int) {
           double x = ArgFloat(a, 0), y = ArgFloat(a, 1), eps = ArgFloat(a, 2);
           if (eps == 0) eps = DefaultEpsilon(x, y);
           if (x == y || std::fabs(x - y) <= eps) return Value::Int(0);
           return Value::Int(x < y ? -1 : 1);
       });
    fn("function InRange(const AValue, AMin, AMax: Int64): Boolean",
       [](CallContext&, Value* a, int) {
           int64_t v = ArgInt(a, 0);
           return Value::Bool(v >= ArgInt(a, 1) && v <= ArgInt(a, 2));
       });
    fn("function InRange(const AValue, AMin, AMax: Double): Boolean",
       [](CallContext&, Value* a, int) {
           double v = ArgFloat(a, 0);
           return Value::Bool(v >= ArgFloat(a, 1) && v <= ArgFloat(a, 2));
       });
    fn("function EnsureRange(const AValue, AMin, AMax: Int64): Int64",
       [](CallContext&, Value* a, int) {
           int64_t v = ArgInt(a, 0), lo = ArgInt(a, 1), hi = ArgInt(a, 2);
           return Value::Int(v < lo ? lo : (v > hi ? hi : v));
       });
    fn("function EnsureRange(const AValue, AMin, AMax: Double): Double",
       [](CallContext&, Value* a, int) {
           double v = ArgFloat(a, 0), lo = ArgFloat(a, 1), hi = ArgFloat(a, 2);
           return Value::Float(v < lo ? lo : (v > hi ? hi : v));
       });
    fn("function IfThen(AValue: Boolean; const ATrue: Int64; const AFalse: Int64 = 0): Int64",
       [](CallContext&, Value* a, int) { return Value::Int(ArgInt(a, ArgBool(a, 0) ? 1 : 2)); });
    fn("function IfThen(AValue: Boolean; const ATrue: Double; const AFalse: Double = 0): Double",
       [](CallContext&, Value* a, int) {
           return Value::Float(ArgFloat(a, ArgBool(a, 0) ? 1 : 2));
       });
    fn("procedure DivMod(Dividend: Integer; Divisor: Word; var Result, Remainder: Word)",
       [](CallContext&, Value* a, int) {
           int64_t n = ArgInt(a, 0), d = ArgInt(a, 1);
           if (d == 0) throw EDivByZero("Divisão por zero");
           SetArg(a, 2, Value::Int(n / d));
           SetArg(a, 3, Value::Int(n % d));
           return Value();
       });
}

}  // namespace qv::script
