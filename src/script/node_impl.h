#pragma once
// The generic node classes of the compiled tree: one per family of node_list.h (the operator
// families as templates over the operator). Only the compiler creates them; the fast path
// (fast_nodes.h) replaces some with operand-specialised forms that must compute the same.
// The bodies of the classes that are not templates are in node_impl.cpp.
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
void CheckObject(ObjRef* o, const std::string& member);

// ---- constants and variables ---------------------------------------------------------------

struct ConstExpr final : ExprOf<ExprKind::Const> {
    Value v;
    ConstExpr(Value value, const Type* t) : v(std::move(value)) { type = t; }
    Value Eval(Frame&) override;
    int64_t EvalInt(Frame&) override;
    double EvalFloat(Frame&) override;
    bool EvalBool(Frame&) override;
    bool IsConst() const override { return true; }
};

enum class Where : uint8_t { Local, Global, Outer };

struct VarExpr final : ExprOf<ExprKind::Var> {
    Where where;
    bool byRef;
    int slot, hops;
    bool intFast, floatFast, boolFast;  // the storage holds that kind of value
    VarExpr(Where w, int s, int h, bool ref, const Type* t);
    Value* Ref(Frame& f) override;
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override;
    int64_t EvalInt(Frame& f) override;
    double EvalFloat(Frame& f) override;
    bool EvalBool(Frame& f) override;
    bool SameStorage(const VarExpr& o) const {
        return where == o.where && slot == o.slot && hops == o.hops && byRef == o.byRef;
    }
};

// ---- conversions ---------------------------------------------------------------------------

template <ExprKind K>
struct ConvExpr : ExprOf<K> {
    ExprP e;
    bool Foldable() const override { return e->IsConst() && this->type->k != TK::Class; }
    ConvExpr(ExprP inner, const Type* t) : e(std::move(inner)) {
        this->type = t;
        this->line = e->line;
        this->col = e->col;
    }
};
struct ToIntExpr final : ConvExpr<ExprKind::ToInt> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
    int64_t EvalInt(Frame& f) override;
    double EvalFloat(Frame& f) override;
};
struct ToFloatExpr final : ConvExpr<ExprKind::ToFloat> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
    double EvalFloat(Frame& f) override;
};
struct ToCurrExpr final : ConvExpr<ExprKind::ToCurr> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
};
struct ToBoolExpr final : ConvExpr<ExprKind::ToBool> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
    bool EvalBool(Frame& f) override;
};
struct ToStrExpr final : ConvExpr<ExprKind::ToStr> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
};
struct ToCharExpr final : ConvExpr<ExprKind::ToChar> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
};
struct ToVariantExpr final : ConvExpr<ExprKind::ToVariant> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
};
// Object of a class (nil, objects, or handles held in variants).
struct ToObjExpr final : ConvExpr<ExprKind::ToObj> {
    using ConvExpr::ConvExpr;
    Value Eval(Frame& f) override;
};

// ---- operators -----------------------------------------------------------------------------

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
    // the count is taken modulo 64, as the processor's shift (and compiled Pascal) does
    if constexpr (op == Op::Shl) return static_cast<int64_t>(static_cast<uint64_t>(x) << (y & 63));
    if constexpr (op == Op::Shr) return static_cast<int64_t>(static_cast<uint64_t>(x) >> (y & 63));
    return 0;
}
// The integer operators that have a node (the arithmetic ones but '/', the bitwise ones).
constexpr bool IsIntOp(Op op) {
    return (ClassOf(op) == OpClass::Arith && op != Op::FDiv) || ClassOf(op) == OpClass::IntOnly ||
           ClassOf(op) == OpClass::Logic;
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
constexpr bool IsFloatOp(Op op) { return ClassOf(op) == OpClass::Arith; }
constexpr bool IsCurrOp(Op op) { return op == Op::Add || op == Op::Sub || op == Op::Mul; }

template <Op op, class T>
inline bool CmpOp(T x, T y) {
    if constexpr (op == Op::Eq) return x == y;
    if constexpr (op == Op::Ne) return x != y;
    if constexpr (op == Op::Lt) return x < y;
    if constexpr (op == Op::Le) return x <= y;
    if constexpr (op == Op::Gt) return x > y;
    return x >= y;
}
// The result of a comparison from a three-way compare (-1, 0, 1).
template <Op op>
bool CmpResult(int c) {
    return CmpOp<op>(c, 0);
}
constexpr bool IsCmpOp(Op op) { return ClassOf(op) == OpClass::Compare; }

// Nodes of two operands; `binop` is the operator (for the typed families, also their template
// argument).
template <ExprKind K>
struct BinExpr : ExprOf<K> {
    Op binop;
    ExprP a, b;
    BinExpr(Op o, ExprP l, ExprP r, const Type* t) : binop(o), a(std::move(l)), b(std::move(r)) {
        this->type = t;
    }
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
};

template <Op op>
struct IntBin : BinExpr<ExprKind::IntBin> {
    IntBin(ExprP l, ExprP r, const Type* t) : BinExpr(op, std::move(l), std::move(r), t) {}
    int64_t EvalInt(Frame& f) override {
        int64_t x = a->EvalInt(f);  // left operand first
        return IntOp<op>(x, b->EvalInt(f));
    }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
};

template <Op op>
struct FloatBin : BinExpr<ExprKind::FloatBin> {
    FloatBin(ExprP l, ExprP r, const Type* t) : BinExpr(op, std::move(l), std::move(r), t) {}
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

int64_t CurrMul(int64_t x, int64_t y);  // scaled product, rounded half to even

template <Op op>
struct CurrBin : BinExpr<ExprKind::CurrBin> {
    CurrBin(ExprP l, ExprP r, const Type* t) : BinExpr(op, std::move(l), std::move(r), t) {}
    Value Eval(Frame& f) override {
        int64_t x = a->Eval(f).AsCurrScaled(), y = b->Eval(f).AsCurrScaled();
        if constexpr (op == Op::Add) return Value::CurrScaled(x + y);
        if constexpr (op == Op::Sub) return Value::CurrScaled(x - y);
        return Value::CurrScaled(CurrMul(x, y));
    }
};

template <Op op>
struct IntCmp : BinExpr<ExprKind::IntCmp> {
    IntCmp(ExprP l, ExprP r) : BinExpr(op, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override {
        int64_t x = a->EvalInt(f);
        return CmpOp<op>(x, b->EvalInt(f));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct FloatCmp : BinExpr<ExprKind::FloatCmp> {
    FloatCmp(ExprP l, ExprP r) : BinExpr(op, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override {
        double x = a->EvalFloat(f);
        return CmpOp<op>(x, b->EvalFloat(f));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct BoolCmp : BinExpr<ExprKind::BoolCmp> {
    BoolCmp(ExprP l, ExprP r) : BinExpr(op, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override {
        int x = a->EvalBool(f), y = b->EvalBool(f);
        return CmpOp<op>(x, y);
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct StrCmp : BinExpr<ExprKind::StrCmp> {
    StrCmp(ExprP l, ExprP r) : BinExpr(op, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override {
        Value x = a->Eval(f), y = b->Eval(f);
        int c = x.StrView().compare(y.StrView());
        return CmpResult<op>(c < 0 ? -1 : c > 0);
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

template <Op op>
struct VarCmp : BinExpr<ExprKind::VarCmp> {
    VarCmp(ExprP l, ExprP r) : BinExpr(op, std::move(l), std::move(r), types::Boolean()) {}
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

// Boolean and, or, xor; and and or stop at the left operand when it decides.
struct AndExpr final : BinExpr<ExprKind::And> {
    AndExpr(ExprP l, ExprP r) : BinExpr(Op::And, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override;
};
struct OrExpr final : BinExpr<ExprKind::Or> {
    OrExpr(ExprP l, ExprP r) : BinExpr(Op::Or, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override;
};
struct XorExpr final : BinExpr<ExprKind::Xor> {
    XorExpr(ExprP l, ExprP r) : BinExpr(Op::Xor, std::move(l), std::move(r), types::Boolean()) {}
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override;
};

// String concatenation of two string-typed operands.
struct ConcatExpr final : BinExpr<ExprKind::Concat> {
    ConcatExpr(ExprP l, ExprP r) : BinExpr(Op::Add, std::move(l), std::move(r), types::String()) {}
    Value Eval(Frame& f) override;
};

Value VariantArith(Op op, const Value& a, const Value& b);

// Arithmetic and logic on variants: the operation follows the values' kinds.
struct VarBin final : BinExpr<ExprKind::VarBin> {
    VarBin(Op o, ExprP l, ExprP r, const Type* t) : BinExpr(o, std::move(l), std::move(r), t) {}
    Value Eval(Frame& f) override;
};

template <ExprKind K>
struct UnaryExpr : ExprOf<K> {
    ExprP a;
    explicit UnaryExpr(ExprP e, const Type* t) : a(std::move(e)) { this->type = t; }
    bool Foldable() const override { return a->IsConst(); }
};
struct NotBoolExpr final : UnaryExpr<ExprKind::NotBool> {
    explicit NotBoolExpr(ExprP e) : UnaryExpr(std::move(e), types::Boolean()) {}
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override;
};
struct NotIntExpr final : UnaryExpr<ExprKind::NotInt> {
    explicit NotIntExpr(ExprP e) : UnaryExpr(std::move(e), types::Int64()) {}
    int64_t EvalInt(Frame& f) override;
    Value Eval(Frame& f) override;
};
// not on a variant: logical for Booleans, bitwise for numbers.
struct NotVarExpr final : UnaryExpr<ExprKind::NotVar> {
    explicit NotVarExpr(ExprP e) : UnaryExpr(std::move(e), types::Variant()) {}
    Value Eval(Frame& f) override;
};
struct NegExpr final : UnaryExpr<ExprKind::Neg> {
    explicit NegExpr(ExprP e) : UnaryExpr(std::move(e), nullptr) { type = a->type; }
    int64_t EvalInt(Frame& f) override;
    double EvalFloat(Frame& f) override;
    Value Eval(Frame& f) override;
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

// Every statement starts with this: a stop the host requested, then the host's line event,
// when there is one. One read of one flag when neither is there.
inline void Mark(Stmt* s, Exec& x) {
    if (x.attention->load(std::memory_order_relaxed)) [[unlikely]]
        x.Attend(s->line, s->col);
}

// An error leaving statement `s`: its position is the error's, unless a statement inside it
// was already named.
[[gnu::cold]] void PlaceError(Exec& x, const Stmt* s);

// Runs a statement inside another; an error leaving it is placed at it. Every statement that
// runs statements runs them through here, so an error names the innermost statement that
// raised it without any statement recording its position on the way in.
inline Flow RunChild(Stmt* s, Frame& f) {
    try {
        return s->Run(f);
    } catch (...) {
        PlaceError(*f.x, s);
        throw;
    }
}

struct ExprStmt final : StmtOf<StmtKind::Expr> {
    ExprP e;
    Flow Run(Frame& f) override;
};

struct AssignStmt final : StmtOf<StmtKind::Assign> {
    ExprP target, value;
    Flow Run(Frame& f) override;
};
struct AssignIntStmt final : StmtOf<StmtKind::AssignInt> {
    ExprP target, value;
    int bits = 64;
    bool isUnsigned = false;
    Flow Run(Frame& f) override;
};
struct AssignFloatStmt final : StmtOf<StmtKind::AssignFloat> {
    ExprP target, value;
    bool date = false;
    Flow Run(Frame& f) override;
};
// s := s + a + b..., each piece appended in place when the text is not shared.
struct AppendStmt final : StmtOf<StmtKind::Append> {
    ExprP target;
    std::vector<ExprP> pieces;
    Flow Run(Frame& f) override;
};

struct BlockStmt final : StmtOf<StmtKind::Block> {
    std::vector<StmtP> body;
    Flow Run(Frame& f) override;
};

// The if and while statements run their test through RunTested, so that a statement rebuilt
// around a test of a known node type can call the test's own evaluation directly.
struct IfStmt : StmtOf<StmtKind::If> {
    ExprP cond;
    StmtP then, els;
    Flow Run(Frame& f) override;
    template <class Test>
    Flow RunTested(Frame& f, Test test) {
        Mark(this, *f.x);
        if (test()) return then ? RunChild(then.get(), f) : Flow::Normal;
        return els ? RunChild(els.get(), f) : Flow::Normal;
    }
};

struct WhileStmt : StmtOf<StmtKind::While> {
    ExprP cond;
    StmtP body;
    Flow Run(Frame& f) override;
    template <class Test>
    Flow RunTested(Frame& f, Test test) {
        Mark(this, *f.x);
        Exec& x = *f.x;
        while (test()) {
            if (x.steps >= 0) x.Step();
            if (!body) continue;
            Flow fl = RunChild(body.get(), f);
            if (fl == Flow::Break) break;
            if (fl == Flow::Exit) return fl;
        }
        return Flow::Normal;
    }
};

struct RepeatStmt final : StmtOf<StmtKind::Repeat> {
    ExprP cond;
    StmtP body;
    Flow Run(Frame& f) override;
};

struct ForStmt final : StmtOf<StmtKind::For> {
    ExprP var, from, to;
    StmtP body;
    bool down = false;
    bool charVar = false;
    int localSlot = -1;  // fast path: the loop variable is an integer of this frame
    Flow Run(Frame& f) override;
};

struct CaseStmt final : StmtOf<StmtKind::Case> {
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
    Flow Run(Frame& f) override;
};

struct FlowStmt final : StmtOf<StmtKind::Flow> {
    Flow flow;
    explicit FlowStmt(Flow fl) : flow(fl) {}
    Flow Run(Frame& f) override;
};

}  // namespace qv::script
