#pragma once
// Node classes of the compiled tree. Only the compiler creates them.
#include <cmath>
#include <string>

#include "platform/encoding.h"
#include "script/nodes.h"
#include "script/unit.h"

namespace qv::script {

Value CharValue(char32_t c);  // shared one-character strings for ASCII
constexpr size_t kMaxTextBytes = size_t{512} << 20;
inline void CheckTextSize(size_t bytes) {
    if (bytes > kMaxTextBytes) throw ERangeError("Texto grande demais");
}
[[noreturn]] void ThrowAt(Expr* e, Exec& x);
void CheckObject(ObjRef* o, const std::string& member);
Value CallNative(const MethodDecl& m, const std::string& name, ObjRef* self, const ClassDecl* cls,
                 std::vector<ExprP>& args, Frame& f);

// ---- constants and variables ---------------------------------------------------------------

struct ConstExpr : Expr {
    Value v;
    explicit ConstExpr(Value value, const Type* t) : v(std::move(value)) { type = t; }
    Value Eval(Frame&) override { return v; }
    int64_t EvalInt(Frame&) override { return v.kind() == VK::Int ? v.i() : v.AsInt(); }
    double EvalFloat(Frame&) override { return v.kind() == VK::Float ? v.d() : v.AsFloat(); }
    bool EvalBool(Frame&) override { return v.kind() == VK::Bool ? v.b() : v.AsBool(); }
    bool IsConst() const override { return true; }
};

enum class Where : uint8_t { Local, Global, Outer };

struct VarExpr : Expr {
    Where where;
    bool byRef;
    int slot, hops;
    bool intFast, floatFast, boolFast;
    VarExpr(Where w, int s, int h, bool ref, const Type* t)
        : where(w), byRef(ref), slot(s), hops(h) {
        type = t;
        intFast = t->k == TK::Int || t->k == TK::Enum;
        floatFast = t->k == TK::Float || t->k == TK::Date;
        boolFast = t->k == TK::Bool;
    }
    Value* Ref(Frame& f) override {
        Value* p;
        if (where == Where::Local)
            p = &f.v[slot];
        else if (where == Where::Global)
            p = &f.x->globals[slot];
        else {
            Frame* fr = &f;
            for (int i = 0; i < hops; ++i) fr = fr->up;
            p = &fr->v[slot];
        }
        return byRef ? p->p() : p;
    }
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override { return *Ref(f); }
    int64_t EvalInt(Frame& f) override {
        Value* p = Ref(f);
        return intFast ? p->i() : p->AsInt();
    }
    double EvalFloat(Frame& f) override {
        Value* p = Ref(f);
        if (floatFast) return p->d();
        if (intFast) return static_cast<double>(p->i());
        return p->AsFloat();
    }
    bool EvalBool(Frame& f) override {
        Value* p = Ref(f);
        return boolFast ? p->b() : p->AsBool();
    }
};

// Local integer variable, the most common operand of loops and arithmetic.
struct LocalIntExpr : Expr {
    int slot;
    LocalIntExpr(int s, const Type* t) : slot(s) { type = t; }
    Value* Ref(Frame& f) override { return &f.v[slot]; }
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override { return f.v[slot]; }
    int64_t EvalInt(Frame& f) override { return f.v[slot].i(); }
    double EvalFloat(Frame& f) override { return static_cast<double>(f.v[slot].i()); }
};

struct LocalFloatExpr : Expr {
    int slot;
    LocalFloatExpr(int s, const Type* t) : slot(s) { type = t; }
    Value* Ref(Frame& f) override { return &f.v[slot]; }
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override { return f.v[slot]; }
    double EvalFloat(Frame& f) override { return f.v[slot].d(); }
    int64_t EvalInt(Frame& f) override { return f.v[slot].AsInt(); }
};

// ---- conversions ---------------------------------------------------------------------------

struct ConvExpr : Expr {
    ExprP e;
    bool Foldable() const override { return e->IsConst() && type->k != TK::Class; }
    ConvExpr(ExprP inner, const Type* t) : e(std::move(inner)) {
        type = t;
        line = e->line;
        col = e->col;
    }
};
struct ToIntExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    int64_t EvalInt(Frame& f) override {
        if (e->type->k == TK::Float || e->type->k == TK::Date) {
            double d = std::nearbyint(e->EvalFloat(f));
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw EInvalidCast("Valor fora do intervalo de inteiros");
            return static_cast<int64_t>(d);
        }
        return e->EvalInt(f);
    }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
};
struct ToFloatExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override {
        double d = e->EvalFloat(f);
        return type->k == TK::Date ? Value::Date(d) : Value::Float(d);
    }
    double EvalFloat(Frame& f) override { return e->EvalFloat(f); }
};
struct ToCurrExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override { return Value::CurrScaled(e->Eval(f).AsCurrScaled()); }
};
struct ToBoolExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override { return Value::Bool(e->EvalBool(f)); }
    bool EvalBool(Frame& f) override { return e->EvalBool(f); }
};
struct ToStrExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override {
        Value v = e->Eval(f);
        if (v.kind() == VK::Str || v.kind() == VK::Empty) return v;
        if (v.kind() == VK::Int && e->type->k == TK::Char)
            return CharValue(static_cast<char32_t>(v.i()));
        return Value::Str(v.AsString());
    }
};
struct ToCharExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override {
        Value v = e->Eval(f);
        if (v.kind() == VK::Int) return CharValue(static_cast<char32_t>(v.i()));
        if (v.kind() == VK::Str) {
            if (v.s()->Length() == 1) return v;
            if (v.s()->Length() == 0) return CharValue(0);
            return CharValue(v.s()->At(1));
        }
        std::string s = v.AsString();
        size_t p = 0;
        return CharValue(s.empty() ? 0 : NextCodePoint(s, p));
    }
};
struct ToVariantExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override { return e->Eval(f); }
};
// Object of a class (nil, objects, or handles held in variants).
struct ToObjExpr : ConvExpr {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override { return ConvertTo(e->Eval(f), type, *f.x); }
};

// ---- operators -----------------------------------------------------------------------------

enum class Op : uint8_t {
    Add,
    Sub,
    Mul,
    FDiv,
    IDiv,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge
};

inline int64_t DivCheck(int64_t b) {
    if (b == 0) throw EDivByZero("Divisão por zero");
    return b;
}

// Integer arithmetic wraps around like the native types; division checks its divisor.
template <Op op>
inline int64_t IntOp(int64_t x, int64_t y) {
    if constexpr (op == Op::Add)
        return static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y));
    if constexpr (op == Op::Sub)
        return static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(y));
    if constexpr (op == Op::Mul)
        return static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y));
    if constexpr (op == Op::IDiv) {
        DivCheck(y);
        return (x == INT64_MIN && y == -1) ? x : x / y;
    }
    if constexpr (op == Op::Mod) {
        DivCheck(y);
        return y == -1 ? 0 : x % y;
    }
    if constexpr (op == Op::And) return x & y;
    if constexpr (op == Op::Or) return x | y;
    if constexpr (op == Op::Xor) return x ^ y;
    if constexpr (op == Op::Shl)
        return y >= 64 || y < 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y);
    if constexpr (op == Op::Shr)
        return y >= 64 || y < 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) >> y);
    return 0;
}

template <Op op>
inline double FloatOp(double x, double y) {
    if constexpr (op == Op::Add) return x + y;
    if constexpr (op == Op::Sub) return x - y;
    if constexpr (op == Op::Mul) return x * y;
    if constexpr (op == Op::FDiv) {
        if (y == 0.0) {
            if (x == 0.0 || std::isnan(x)) throw EInvalidOp(kInvalidOpMessage);
            throw EZeroDivide(kZeroDivideMessage);
        }
        return x / y;
    }
    return 0;
}

template <Op op, class T>
inline bool CmpOp(T x, T y) {
    if constexpr (op == Op::Eq) return x == y;
    if constexpr (op == Op::Ne) return x != y;
    if constexpr (op == Op::Lt) return x < y;
    if constexpr (op == Op::Le) return x <= y;
    if constexpr (op == Op::Gt) return x > y;
    return x >= y;
}

template <Op op>
struct IntBin : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    IntBin(ExprP l, ExprP r, const Type* t) : a(std::move(l)), b(std::move(r)) { type = t; }
    int64_t EvalInt(Frame& f) override {
        int64_t x = a->EvalInt(f);  // left operand first
        return IntOp<op>(x, b->EvalInt(f));
    }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
};

template <Op op>
inline int64_t IntOpK(int64_t x, int64_t y) {
    if constexpr (op == Op::IDiv)
        return x / y;
    else if constexpr (op == Op::Mod)
        return x % y;
    else
        return IntOp<op>(x, y);
}

template <Op op>
struct IntBinK : Expr {
    ExprP a;
    int64_t y;
    bool Foldable() const override { return a->IsConst(); }
    IntBinK(ExprP l, int64_t k, const Type* t) : a(std::move(l)), y(k) { type = t; }
    // y is never 0 or -1 here, so division needs no check
    int64_t EvalInt(Frame& f) override { return IntOpK<op>(a->EvalInt(f), y); }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
};

template <Op op>
struct IntCmpK : Expr {
    ExprP a;
    int64_t y;
    bool Foldable() const override { return a->IsConst(); }
    IntCmpK(ExprP l, int64_t k) : a(std::move(l)), y(k) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override { return CmpOp<op>(a->EvalInt(f), y); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct FloatBin : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    FloatBin(ExprP l, ExprP r, const Type* t) : a(std::move(l)), b(std::move(r)) { type = t; }
    double EvalFloat(Frame& f) override {
        double x = a->EvalFloat(f);
        return FloatOp<op>(x, b->EvalFloat(f));
    }
    Value Eval(Frame& f) override {
        double d = EvalFloat(f);
        return type->k == TK::Date ? Value::Date(d) : Value::Float(d);
    }
    int64_t EvalInt(Frame& f) override {
        return static_cast<int64_t>(std::nearbyint(EvalFloat(f)));
    }
};

template <Op op>
struct CurrBin : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    CurrBin(ExprP l, ExprP r, const Type* t) : a(std::move(l)), b(std::move(r)) { type = t; }
    Value Eval(Frame& f) override {
        int64_t x = a->Eval(f).AsCurrScaled(), y = b->Eval(f).AsCurrScaled();
        if constexpr (op == Op::Add) return Value::CurrScaled(x + y);
        if constexpr (op == Op::Sub) return Value::CurrScaled(x - y);
        if constexpr (op == Op::Mul) {
            __int128 p = static_cast<__int128>(x) * y;
            __int128 q = p / 10000, r = p % 10000;
            if (r * 2 > 10000 || (r * 2 == 10000 && (q & 1)))
                ++q;
            else if (r * 2 < -10000 || (r * 2 == -10000 && (q & 1)))
                --q;
            return Value::CurrScaled(static_cast<int64_t>(q));
        }
        return Value();
    }
};

template <Op op>
bool CmpResult(int c) {
    if constexpr (op == Op::Eq) return c == 0;
    if constexpr (op == Op::Ne) return c != 0;
    if constexpr (op == Op::Lt) return c < 0;
    if constexpr (op == Op::Le) return c <= 0;
    if constexpr (op == Op::Gt) return c > 0;
    return c >= 0;
}

template <Op op>
struct IntCmp : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    IntCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override {
        int64_t x = a->EvalInt(f);
        return CmpOp<op>(x, b->EvalInt(f));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct FloatCmp : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    FloatCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override {
        double x = a->EvalFloat(f);
        return CmpOp<op>(x, b->EvalFloat(f));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct BoolCmp : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    BoolCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override {
        int x = a->EvalBool(f), y = b->EvalBool(f);
        return CmpResult<op>(x < y ? -1 : x > y);
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct StrCmp : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    StrCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override {
        Value x = a->Eval(f), y = b->Eval(f);
        int c = x.StrView().compare(y.StrView());
        return CmpResult<op>(c < 0 ? -1 : c > 0);
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct VarCmp : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    VarCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override {
        Value x = a->Eval(f), y = b->Eval(f);
        if constexpr (op == Op::Eq || op == Op::Ne) {
            // Null equals only Null, as variants compare
            if (x.IsNull() != y.IsNull()) return op == Op::Ne;
        }
        return CmpResult<op>(CompareValues(x, y));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

struct AndExpr : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    AndExpr(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override { return a->EvalBool(f) && b->EvalBool(f); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};
struct OrExpr : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    OrExpr(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override { return a->EvalBool(f) || b->EvalBool(f); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};
struct XorExpr : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    XorExpr(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override { return a->EvalBool(f) != b->EvalBool(f); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};
struct NotBoolExpr : Expr {
    ExprP a;
    bool Foldable() const override { return a->IsConst(); }
    explicit NotBoolExpr(ExprP e) : a(std::move(e)) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override { return !a->EvalBool(f); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};
struct NotIntExpr : Expr {
    ExprP a;
    bool Foldable() const override { return a->IsConst(); }
    explicit NotIntExpr(ExprP e) : a(std::move(e)) { type = types::Int64(); }
    int64_t EvalInt(Frame& f) override { return ~a->EvalInt(f); }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
};
struct NegExpr : Expr {
    ExprP a;
    bool Foldable() const override { return a->IsConst(); }
    explicit NegExpr(ExprP e) : a(std::move(e)) { type = a->type; }
    int64_t EvalInt(Frame& f) override {
        return static_cast<int64_t>(0 - static_cast<uint64_t>(a->EvalInt(f)));
    }
    double EvalFloat(Frame& f) override {
        if (type->k == TK::Int) return static_cast<double>(EvalInt(f));
        return -a->EvalFloat(f);
    }
    Value Eval(Frame& f) override {
        if (type->k == TK::Int) return Value::Int(EvalInt(f));
        Value v = a->Eval(f);
        switch (v.kind()) {
            case VK::Int: return Value::Int(static_cast<int64_t>(0 - static_cast<uint64_t>(v.i())));
            case VK::Curr: return Value::CurrScaled(-v.i());
            case VK::Float: return Value::Float(-v.d());
            case VK::Date: return Value::Date(-v.d());
            case VK::Null: return v;
            default: {
                double d = v.AsFloat();
                if (d == std::trunc(d) && std::fabs(d) < 9e18)
                    return Value::Int(-static_cast<int64_t>(d));
                return Value::Float(-d);
            }
        }
    }
};
// not on a variant: logical for Booleans, bitwise for numbers.
struct NotVarExpr : Expr {
    ExprP a;
    bool Foldable() const override { return a->IsConst(); }
    explicit NotVarExpr(ExprP e) : a(std::move(e)) { type = types::Variant(); }
    Value Eval(Frame& f) override {
        Value v = a->Eval(f);
        if (v.kind() == VK::Bool) return Value::Bool(!v.b());
        if (v.kind() == VK::Str) {
            int64_t i;
            if (!ParseIntText(v.StrView(), i)) return Value::Bool(!v.AsBool());
            return Value::Int(~i);
        }
        return Value::Int(~v.AsInt());
    }
};

// String concatenation of two string-typed operands.
struct ConcatExpr : Expr {
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    ConcatExpr(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = types::String(); }
    Value Eval(Frame& f) override {
        Value x = a->Eval(f);
        Value y = b->Eval(f);
        if (y.kind() != VK::Str) return x.kind() == VK::Str ? x : Value();
        if (x.kind() != VK::Str) return y;
        CheckTextSize(x.s()->s.size() + y.s()->s.size());
        std::string s;
        s.reserve(x.s()->s.size() + y.s()->s.size());
        s += x.s()->s;
        s += y.s()->s;
        Value r = Value::Str(std::move(s));
        if (x.s()->ascii == 1 && y.s()->ascii == 1) r.s()->ascii = 1;
        return r;
    }
};

Value VariantArith(Op op, const Value& a, const Value& b);

struct VarBin : Expr {
    Op op;
    ExprP a, b;
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
    VarBin(Op o, ExprP l, ExprP r, const Type* t) : op(o), a(std::move(l)), b(std::move(r)) {
        type = t;
    }
    Value Eval(Frame& f) override {
        if (op == Op::And || op == Op::Or) {
            Value x = a->Eval(f);
            if (x.kind() == VK::Bool) {
                if (op == Op::And && !x.b()) return x;
                if (op == Op::Or && x.b()) return x;
                Value y = b->Eval(f);
                if (y.kind() == VK::Bool || y.kind() == VK::Str) return Value::Bool(y.AsBool());
                return VariantArith(op, x, y);
            }
            return VariantArith(op, x, b->Eval(f));
        }
        Value x = a->Eval(f);
        return VariantArith(op, x, b->Eval(f));
    }
};

// ---- statements ----------------------------------------------------------------------------

// An integer stored into a type of fewer bits (bits < 64) keeps its low bits, read back with
// the type's sign.
inline int64_t NarrowInt(int64_t v, int bits, bool isUnsigned) {
    uint64_t mask = (uint64_t{1} << bits) - 1;
    uint64_t u = static_cast<uint64_t>(v) & mask;
    if (!isUnsigned && (u >> (bits - 1))) u |= ~mask;
    return static_cast<int64_t>(u);
}

inline void Mark(Stmt* s, Exec& x) {
    x.line = s->line;
    x.col = s->col;
    if (x.onRunLine) x.onRunLine(s->line, s->col);
}

struct ExprStmt : Stmt {
    ExprP e;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        e->Eval(f);
        return Flow::Normal;
    }
};

struct AssignStmt : Stmt {
    ExprP target, value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        Value v = value->Eval(f);
        *target->Ref(f) = std::move(v);
        return Flow::Normal;
    }
};
struct AssignIntStmt : Stmt {
    ExprP target, value;
    int bits = 64;
    bool isUnsigned = false;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        int64_t v = value->EvalInt(f);
        target->Ref(f)->i() = bits < 64 ? NarrowInt(v, bits, isUnsigned) : v;
        return Flow::Normal;
    }
};
template <bool narrow>
struct AssignLocalIntStmt : Stmt {
    int slot;
    ExprP value;
    int bits = 64;
    bool isUnsigned = false;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        int64_t v = value->EvalInt(f);
        if constexpr (narrow) v = NarrowInt(v, bits, isUnsigned);
        f.v[slot].i() = v;
        return Flow::Normal;
    }
};
struct AssignLocalFloatStmt : Stmt {
    int slot;
    ExprP value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        f.v[slot].d() = value->EvalFloat(f);
        return Flow::Normal;
    }
};
struct AssignFloatStmt : Stmt {
    ExprP target, value;
    bool date = false;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        double v = value->EvalFloat(f);
        *target->Ref(f) = date ? Value::Date(v) : Value::Float(v);
        return Flow::Normal;
    }
};
// s := s + expr, appended in place when the text is not shared.
struct AppendStmt : Stmt {
    ExprP target, value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        Value v = value->Eval(f);
        Value* p = target->Ref(f);
        if (v.kind() != VK::Str) return Flow::Normal;
        StrRep* r = p->MutableStr();
        CheckTextSize(r->s.size() + v.s()->s.size());
        bool ascii = r->IsAscii() && v.s()->IsAscii();
        r->s += v.s()->s;
        delete r->wide;
        r->wide = nullptr;
        r->ascii = ascii ? 1 : 0;
        return Flow::Normal;
    }
};

struct BlockStmt : Stmt {
    std::vector<StmtP> body;
    Flow Run(Frame& f) override {
        for (auto& s : body) {
            Flow fl = s->Run(f);
            if (fl != Flow::Normal) return fl;
        }
        return Flow::Normal;
    }
};

// The if and while statements run their test through RunTested, so that a statement rebuilt
// around a test of a known node type can call the test's own evaluation directly.
struct IfStmt : Stmt {
    ExprP cond;
    StmtP then, els;
    Flow Run(Frame& f) override {
        return RunTested(f, [&] { return cond->EvalBool(f); });
    }
    template <class Test>
    Flow RunTested(Frame& f, Test test) {
        Mark(this, *f.x);
        if (test()) return then ? then->Run(f) : Flow::Normal;
        return els ? els->Run(f) : Flow::Normal;
    }
};

struct WhileStmt : Stmt {
    ExprP cond;
    StmtP body;
    Flow Run(Frame& f) override {
        return RunTested(f, [&] { return cond->EvalBool(f); });
    }
    template <class Test>
    Flow RunTested(Frame& f, Test test) {
        Mark(this, *f.x);
        Exec& x = *f.x;
        while (test()) {
            if (x.steps >= 0) x.Step();
            if (!body) continue;
            Flow fl = body->Run(f);
            if (fl == Flow::Break) break;
            if (fl == Flow::Exit) return fl;
        }
        return Flow::Normal;
    }
};

struct RepeatStmt : Stmt {
    ExprP cond;
    StmtP body;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        Exec& x = *f.x;
        do {
            if (x.steps >= 0) x.Step();
            Flow fl = body->Run(f);
            if (fl == Flow::Break) break;
            if (fl == Flow::Exit) return fl;
        } while (!cond->EvalBool(f));
        return Flow::Normal;
    }
};

struct ForStmt : Stmt {
    ExprP var, from, to;
    StmtP body;
    bool down = false;
    bool charVar = false;
    int localSlot = -1;  // the loop variable is an integer of this frame
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        int64_t a, b;
        if (charVar) {
            a = Ord(from->Eval(f));
            b = Ord(to->Eval(f));
        } else {
            a = from->EvalInt(f);
            b = to->EvalInt(f);
        }
        if (down ? a < b : a > b) return Flow::Normal;
        if (localSlot >= 0) {
            Value* p = &f.v[localSlot];
            Exec& x = *f.x;
            for (int64_t i = a;; down ? --i : ++i) {
                if (x.steps >= 0) x.Step();
                p->i() = i;
                if (body) {
                    Flow fl = body->Run(f);
                    if (fl == Flow::Break) break;
                    if (fl == Flow::Exit) return fl;
                }
                if (i == b) break;
            }
            return Flow::Normal;
        }
        for (int64_t i = a;; down ? --i : ++i) {
            if (f.x->steps >= 0) f.x->Step();
            Value* p = var->Ref(f);
            if (charVar)
                *p = CharValue(static_cast<char32_t>(i));
            else if (p->kind() == VK::Int)
                p->i() = i;
            else
                *p = Value::Int(i);
            if (body) {
                Flow fl = body->Run(f);
                if (fl == Flow::Break) break;
                if (fl == Flow::Exit) return fl;
            }
            if (i == b) break;
        }
        return Flow::Normal;
    }
    static int64_t Ord(const Value& v) {
        if (v.kind() == VK::Str) return v.s()->Length() ? v.s()->At(1) : 0;
        return v.AsInt();
    }
};

struct CaseStmt : Stmt {
    struct Label {
        Value lo, hi;
        bool range;
    };
    struct Branch {
        std::vector<Label> labels;
        StmtP body;
    };
    ExprP sel;
    std::vector<Branch> branches;
    StmtP els;
    bool intSel = false;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        Value v = sel->Eval(f);
        for (auto& br : branches)
            for (auto& l : br.labels) {
                bool hit = l.range ? CompareValues(v, l.lo) >= 0 && CompareValues(v, l.hi) <= 0
                                   : CompareValues(v, l.lo) == 0;
                if (hit) return br.body ? br.body->Run(f) : Flow::Normal;
            }
        return els ? els->Run(f) : Flow::Normal;
    }
};

struct FlowStmt : Stmt {
    Flow flow;
    explicit FlowStmt(Flow fl) : flow(fl) {}
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        return flow;
    }
};

}  // namespace qv::script
