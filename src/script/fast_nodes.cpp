// Operand-specialised nodes (fast_nodes.h). Each one derives from the generic node it
// replaces, keeps its children (so the tree owns the same objects) and only overrides
// evaluation.
#include "script/fast_nodes.h"

#include <typeinfo>

namespace qv::script {
namespace {

// A slot of the running frame; debug builds check the compiler's slot number against it.
inline Value& Slot(Frame& f, int slot) {
    // Release builds index with no check at all, so the compiler's slot numbers must lie within
    // the frame.
    assert(f.Holds(slot) && "a local slot within its frame");
    return f.v[slot];
}

// ---- operand readers -------------------------------------------------------------------------

struct LI {  // local integer
    int slot;
    // Built only for nodes IntKind reported as LocalInt, which the static_cast relies on.
    explicit LI(Expr* e) : slot(static_cast<LocalIntExpr*>(e)->slot) {}
    int64_t I(Frame& f) const { return Slot(f, slot).i(); }
    double F(Frame& f) const { return static_cast<double>(Slot(f, slot).i()); }
};
struct KI {  // integer constant
    int64_t k;
    explicit KI(Expr* e) : k(static_cast<ConstExpr*>(e)->v.i()) {}
    int64_t I(Frame&) const { return k; }
    double F(Frame&) const { return static_cast<double>(k); }
};
// LF and KF offer only F, so they can appear only in the float forms FloatPair builds.
struct LF {  // local float
    int slot;
    explicit LF(Expr* e) : slot(static_cast<LocalFloatExpr*>(e)->slot) {}
    double F(Frame& f) const { return Slot(f, slot).d(); }
};
struct KF {  // numeric constant read as a float
    double k;
    // AsFloat reads an integer constant as a double too, so Valor * 2 reads 2.0 inline.
    explicit KF(Expr* e) : k(static_cast<ConstExpr*>(e)->v.AsFloat()) {}
    double F(Frame&) const { return k; }
};
struct N {  // any other node
    Expr* e;
    // Reads through the node's virtual evaluation: the fallback for every operand without an
    // inline form.
    explicit N(Expr* x) : e(x) {}
    int64_t I(Frame& f) const { return e->EvalInt(f); }
    double F(Frame& f) const { return e->EvalFloat(f); }
};

// The operand classes the choosers tell apart; IntKind yields LI, KI or N, and FloatKind LF, KF or
// N.
enum class K { LI, LF, KI, KF, N };

bool IsIntConst(const Expr* e) {
    return e->kind == ExprKind::Const && static_cast<const ConstExpr*>(e)->v.kind() == VK::Int;
}
K IntKind(Expr* e) {
    if (e->kind == ExprKind::LocalInt) return K::LI;
    if (IsIntConst(e)) return K::KI;
    return K::N;
}
// Float operators read float locals and constants inline (Total + Valor, Valor * 1.1,
// Date - 1); an integer local or a constant on the left is read through its node.
K FloatKind(Expr* e) {
    if (e->kind == ExprKind::LocalFloat) return K::LF;
    if (e->kind == ExprKind::Const && static_cast<ConstExpr*>(e)->v.IsNumeric()) return K::KF;
    return K::N;
}

// ---- stores into locals and tests --------------------------------------------------------------

template <class Node>
struct StoreLocalInt final : StmtOf<StmtKind::FastStore> {
    int slot, bits;
    bool isUnsigned;
    ExprP value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        // The qualified call Node::EvalInt is bound statically, skipping virtual dispatch; Node is
        // a final type, so the static_cast to it is exact.
        int64_t v = static_cast<Node*>(value.get())->Node::EvalInt(f);
        // Targets narrower than 64 bits go through NarrowInt with their width and signedness;
        // 64-bit targets take the value as computed.
        Slot(f, slot).i() = bits < 64 ? NarrowInt(v, bits, isUnsigned) : v;
        return Flow::Normal;
    }
};
// local := node, with the node's evaluation called directly (it is of a known final type).
template <class Node>
StmtP IntStore(ExprP& self, int slot, int bits, bool isUnsigned) {
    // Returning before the move leaves the expression in `self`, so the caller can still build a
    // general store from it.
    if (bits == 0) return nullptr;  // not an integer target
    auto s = std::make_unique<StoreLocalInt<Node>>();
    s->slot = slot;
    s->bits = bits;
    s->isUnsigned = isUnsigned;
    s->value = std::move(self);
    return s;
}

// if and while statements whose test is a node of a known final type.
template <class C>
struct IfOn final : IfStmt {
    // The kind FastTest takes the node out of the If and While branch of Specialize, so it is not
    // wrapped again.
    IfOn() { kind = StmtKind::FastTest; }
    Flow Run(Frame& f) override {
        C* c = static_cast<C*>(cond.get());
        // The test is a lambda whose qualified call c->C::EvalBool is bound at compile time, since
        // C is a known final type.
        return RunTested(f, [&] { return c->C::EvalBool(f); });
    }
};
template <class C>
struct WhileOn final : WhileStmt {
    WhileOn() { kind = StmtKind::FastTest; }
    Flow Run(Frame& f) override {
        C* c = static_cast<C*>(cond.get());
        return RunTested(f, [&] { return c->C::EvalBool(f); });
    }
};
template <class C>
StmtP Tested(StmtP& s) {
    // The children move into the new node, leaving the old statement empty, so the caller must use
    // the result; any other statement gets nullptr and keeps its children.
    if (auto* o = As<IfStmt>(s.get())) {
        auto n = std::make_unique<IfOn<C>>();
        n->cond = std::move(o->cond);
        n->then = std::move(o->then);
        n->els = std::move(o->els);
        return n;
    }
    if (auto* o = As<WhileStmt>(s.get())) {
        auto n = std::make_unique<WhileOn<C>>();
        n->cond = std::move(o->cond);
        n->body = std::move(o->body);
        return n;
    }
    return nullptr;
}

// ---- operators with a constant right operand ---------------------------------------------------

template <Op op>
inline int64_t IntOpK(int64_t x, int64_t y) {
    // No zero or -1 check here: HasConstForm admits IDiv and Mod only for other divisors, since x
    // / 0 and INT64_MIN / -1 are undefined in C++.
    if constexpr (op == Op::IDiv)
        return x / y;
    else if constexpr (op == Op::Mod)
        return x % y;
    else
        return IntOp<op>(x, y);
}
// The operators with a constant form; division only by a divisor that needs no check.
bool HasConstForm(Op op, int64_t y) {
    if (op == Op::Add || op == Op::Sub || op == Op::Mul) return true;
    return (op == Op::IDiv || op == Op::Mod) && y != 0 && y != -1;
}

template <Op op>
struct IntBinK : ExprOf<ExprKind::IntBinK> {
    ExprP a;
    int64_t y;
    bool Foldable() const override { return a->IsConst(); }
    IntBinK(ExprP l, int64_t k, const Type* t) : a(std::move(l)), y(k) { type = t; }
    int64_t EvalInt(Frame& f) override { return IntOpK<op>(a->EvalInt(f), y); }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
};

template <Op op>
struct IntCmpK : ExprOf<ExprKind::IntCmpK> {
    ExprP a;
    int64_t y;
    bool Foldable() const override { return a->IsConst(); }
    IntCmpK(ExprP l, int64_t k) : a(std::move(l)), y(k) { type = types::Boolean(); }
    bool EvalBool(Frame& f) override { return CmpOp<op>(a->EvalInt(f), y); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

// ---- operators reading their operands inline ------------------------------------------------

template <Op op, class A, class B>
struct IntBinS final : IntBin<op> {
    A x;
    B y;
    // The base takes the children moved out of n; members are initialised after the base, so x and
    // y read this->a and this->b, the nodes this one now owns.
    explicit IntBinS(IntBin<op>& n)
        : IntBin<op>(std::move(n.a), std::move(n.b), n.type), x(this->a.get()), y(this->b.get()) {
        this->kind = ExprKind::FastBin;
    }
    int64_t EvalInt(Frame& f) override {
        // Reading the left side into a local fixes the order, which passing both reads as
        // arguments would leave unspecified; operands with side effects run left to right.
        int64_t l = x.I(f);  // left operand first
        return IntOp<op>(l, y.I(f));
    }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
    // Lets StoreIntLocal turn local := this expression into a StoreLocalInt bound to this exact
    // type.
    StmtP StoreToLocal(ExprP& self, int slot, int bits, bool isUnsigned) override {
        return IntStore<IntBinS>(self, slot, bits, isUnsigned);
    }
};

template <Op op, class A>
struct IntBinKS final : IntBinK<op> {
    A x;
    explicit IntBinKS(IntBinK<op>& n) : IntBinK<op>(std::move(n.a), n.y, n.type), x(this->a.get()) {
        this->kind = ExprKind::FastBin;
    }
    int64_t EvalInt(Frame& f) override { return IntOpK<op>(x.I(f), this->y); }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
    StmtP StoreToLocal(ExprP& self, int slot, int bits, bool isUnsigned) override {
        return IntStore<IntBinKS>(self, slot, bits, isUnsigned);
    }
};

template <Op op, class A, class B>
struct IntCmpS final : IntCmp<op> {
    A x;
    B y;
    explicit IntCmpS(IntCmp<op>& n)
        : IntCmp<op>(std::move(n.a), std::move(n.b)), x(this->a.get()), y(this->b.get()) {
        this->kind = ExprKind::FastBin;
    }
    bool EvalBool(Frame& f) override {
        int64_t l = x.I(f);
        return CmpOp<op>(l, y.I(f));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
    // Lets Specialize turn an if or while tested by this comparison into IfOn or WhileOn of this
    // exact type.
    StmtP TestedBy(StmtP& s) override { return Tested<IntCmpS>(s); }
};

template <Op op, class A>
struct IntCmpKS final : IntCmpK<op> {
    A x;
    explicit IntCmpKS(IntCmpK<op>& n) : IntCmpK<op>(std::move(n.a), n.y), x(this->a.get()) {
        this->kind = ExprKind::FastBin;
    }
    bool EvalBool(Frame& f) override { return CmpOp<op>(x.I(f), this->y); }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
    StmtP TestedBy(StmtP& s) override { return Tested<IntCmpKS>(s); }
};

template <Op op, class A, class B>
struct FloatBinS final : FloatBin<op> {
    A x;
    B y;
    explicit FloatBinS(FloatBin<op>& n)
        : FloatBin<op>(std::move(n.a), std::move(n.b), n.type), x(this->a.get()), y(this->b.get()) {
        this->kind = ExprKind::FastBin;
    }
    double EvalFloat(Frame& f) override {
        double l = x.F(f);  // left operand first
        return FloatOp<op>(l, y.F(f));
    }
    Value Eval(Frame& f) override {
        double d = EvalFloat(f);
        // A Date result stays a Date value, so Date - 1 is still a date; every other type yields a
        // Float.
        return this->type->k == TK::Date ? Value::Date(d) : Value::Float(d);
    }
};

template <Op op, class A, class B>
struct FloatCmpS final : FloatCmp<op> {
    A x;
    B y;
    explicit FloatCmpS(FloatCmp<op>& n)
        : FloatCmp<op>(std::move(n.a), std::move(n.b)), x(this->a.get()), y(this->b.get()) {
        this->kind = ExprKind::FastBin;
    }
    bool EvalBool(Frame& f) override {
        double l = x.F(f);
        return CmpOp<op>(l, y.F(f));
    }
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
    StmtP TestedBy(StmtP& s) override { return Tested<FloatCmpS>(s); }
};

// ---- choosing the form ------------------------------------------------------------------------

template <template <Op, class, class> class S, Op op, class Base>
ExprP IntPair(Base& n) {
    // Pairs are tried in order: I * J with two integer locals gives S<op, LI, LI>, while 1 + F(x),
    // a constant with a general node, matches none and falls to S<op, N, N>.
    K a = IntKind(n.a.get()), b = IntKind(n.b.get());
    if (a == K::LI && b == K::LI) return std::make_unique<S<op, LI, LI>>(n);
    if (a == K::LI && b == K::KI) return std::make_unique<S<op, LI, KI>>(n);
    if (a == K::LI) return std::make_unique<S<op, LI, N>>(n);
    if (a == K::KI && b == K::LI) return std::make_unique<S<op, KI, LI>>(n);
    if (a == K::N && b == K::LI) return std::make_unique<S<op, N, LI>>(n);
    if (a == K::N && b == K::KI) return std::make_unique<S<op, N, KI>>(n);
    // even two general operands gain: the node's own evaluation can then be called directly
    return std::make_unique<S<op, N, N>>(n);
}

template <template <Op, class, class> class S, Op op, class Base>
ExprP FloatPair(Base& n) {
    K a = FloatKind(n.a.get()), b = FloatKind(n.b.get());
    // The left reader is passed only to name its type; the switch picks the right one, giving six
    // forms: LF or N on the left, LF, KF or N on the right. A KF on the left reads through N.
    auto right = [&](auto left) -> ExprP {
        using A = decltype(left);
        switch (b) {
            case K::LF: return std::make_unique<S<op, A, LF>>(n);
            case K::KF: return std::make_unique<S<op, A, KF>>(n);
            default: return std::make_unique<S<op, A, N>>(n);
        }
    };
    if (a == K::LF) return right(LF(n.a.get()));
    return right(N(n.a.get()));
}

template <template <Op, class> class S, Op op, class Base>
ExprP IntSingle(Base& n) {
    // Only an integer local on the left gets an inline form; otherwise the caller keeps the
    // constant-operand node itself.
    if (IntKind(n.a.get()) == K::LI) return std::make_unique<S<op, LI>>(n);
    return nullptr;
}

ExprP SpecializeVar(VarExpr& v) {
    // Globals and var parameters keep the generic node; only locals the compiler marked intFast or
    // floatFast read their slot directly.
    if (v.where != Where::Local || v.byRef) return nullptr;
    if (v.intFast) return std::make_unique<LocalIntExpr>(v.slot, v.type);
    if (v.floatFast) return std::make_unique<LocalFloatExpr>(v.slot, v.type);
    return nullptr;
}

ExprP SpecializeIntBin(Expr* e) {
    auto& bin = static_cast<BinExpr<ExprKind::IntBin>&>(*e);
    return WithOp(bin.binop, [&](auto o) -> ExprP {
        constexpr Op op = decltype(o)::value;
        if constexpr (!IsIntOp(op)) {
            return nullptr;
        } else {
            auto& n = static_cast<IntBin<op>&>(bin);
            // A constant right side with a non-constant left takes the constant form holding y as
            // a number; with both sides constant the general pair is kept, as N with N.
            if (IsIntConst(n.b.get()) && !n.a->IsConst()) {
                int64_t y = static_cast<ConstExpr*>(n.b.get())->v.i();
                // Only these five operators have a constant form, and HasConstForm still sends a
                // divisor of 0 or -1 on to IntPair.
                if constexpr (op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::IDiv ||
                              op == Op::Mod) {
                    if (HasConstForm(op, y)) {
                        // k takes the left child out of n; if no inline form fits, the child moves
                        // again into a fresh IntBinK, leaving the old node empty.
                        IntBinK<op> k(std::move(n.a), y, n.type);
                        if (ExprP s = IntSingle<IntBinKS, op>(k)) return s;
                        return std::make_unique<IntBinK<op>>(std::move(k.a), y, n.type);
                    }
                }
            }
            return IntPair<IntBinS, op>(n);
        }
    });
}

ExprP SpecializeIntCmp(Expr* e) {
    auto& bin = static_cast<BinExpr<ExprKind::IntCmp>&>(*e);
    return WithOp(bin.binop, [&](auto o) -> ExprP {
        constexpr Op op = decltype(o)::value;
        if constexpr (!IsCmpOp(op)) {
            return nullptr;
        } else {
            auto& n = static_cast<IntCmp<op>&>(bin);
            if (IsIntConst(n.b.get()) && !n.a->IsConst()) {
                IntCmpK<op> k(std::move(n.a), static_cast<ConstExpr*>(n.b.get())->v.i());
                if (ExprP s = IntSingle<IntCmpKS, op>(k)) return s;
                return std::make_unique<IntCmpK<op>>(std::move(k.a), k.y);
            }
            return IntPair<IntCmpS, op>(n);
        }
    });
}

ExprP SpecializeFloatBin(Expr* e) {
    auto& bin = static_cast<BinExpr<ExprKind::FloatBin>&>(*e);
    return WithOp(bin.binop, [&](auto o) -> ExprP {
        constexpr Op op = decltype(o)::value;
        if constexpr (!IsFloatOp(op))
            return nullptr;
        else
            return FloatPair<FloatBinS, op>(static_cast<FloatBin<op>&>(bin));
    });
}

ExprP SpecializeFloatCmp(Expr* e) {
    auto& bin = static_cast<BinExpr<ExprKind::FloatCmp>&>(*e);
    return WithOp(bin.binop, [&](auto o) -> ExprP {
        constexpr Op op = decltype(o)::value;
        if constexpr (!IsCmpOp(op))
            return nullptr;
        else
            return FloatPair<FloatCmpS, op>(static_cast<FloatCmp<op>&>(bin));
    });
}

// ---- stores into locals -------------------------------------------------------------------------

// local := local (integers keep the target's width)
struct CopyLocalIntStmt final : StmtOf<StmtKind::FastStore> {
    int to, from, bits;
    bool isUnsigned;
    // Run never evaluates value: it is kept so the tree still owns the expression this store
    // replaced.
    ExprP value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        int64_t v = Slot(f, from).i();
        Slot(f, to).i() = bits < 64 ? NarrowInt(v, bits, isUnsigned) : v;
        return Flow::Normal;
    }
};
// local := local + k (Inc and loop counters written out)
struct StepLocalIntStmt final : StmtOf<StmtKind::FastStore> {
    int slot, bits;
    bool isUnsigned;
    int64_t k;
    ExprP value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        // IntOp<Op::Add> is the addition IntBinKS uses for Add, so a step behaves as the
        // written-out I := I + 1 would.
        int64_t v = IntOp<Op::Add>(Slot(f, slot).i(), k);
        Slot(f, slot).i() = bits < 64 ? NarrowInt(v, bits, isUnsigned) : v;
        return Flow::Normal;
    }
};
// local := any integer or float expression
template <bool narrow>
struct AssignLocalIntStmt final : StmtOf<StmtKind::FastStore> {
    int slot;
    ExprP value;
    int bits = 64;
    bool isUnsigned = false;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        int64_t v = value->EvalInt(f);
        if constexpr (narrow) v = NarrowInt(v, bits, isUnsigned);
        Slot(f, slot).i() = v;
        return Flow::Normal;
    }
};
struct AssignLocalFloatStmt final : StmtOf<StmtKind::FastStore> {
    int slot;
    ExprP value;
    Flow Run(Frame& f) override {
        Mark(this, *f.x);
        Slot(f, slot).d() = value->EvalFloat(f);
        return Flow::Normal;
    }
};

// The store of an integer local: a copy, a step, the value's own store, or the general form.
StmtP StoreIntLocal(int slot, ExprP& value, const Type* t) {
    Expr* v = value.get();
    // Only TK::Int targets get the copy, step and value-specific stores; targets of other type
    // kinds go to the general stores below.
    if (t->k == TK::Int) {
        if (v->kind == ExprKind::LocalInt) {
            auto s = std::make_unique<CopyLocalIntStmt>();
            s->to = slot;
            s->from = static_cast<LocalIntExpr*>(v)->slot;
            s->bits = t->intBits;
            s->isUnsigned = t->intUnsigned;
            s->value = std::move(value);
            return s;
        }
        auto step = [&](auto* n, bool negate) -> StmtP {
            // A step only when the local read is the one stored: I := I + 1 steps, but J := I + 1
            // falls through to the IntBinKS store.
            if (n->x.slot != slot) return nullptr;
            auto s = std::make_unique<StepLocalIntStmt>();
            s->slot = slot;
            // Subtraction becomes a step by the negated constant, negated in unsigned arithmetic
            // so that INT64_MIN wraps instead of overflowing; I := I - 3 steps by -3.
            s->k = negate ? static_cast<int64_t>(0 - static_cast<uint64_t>(n->y)) : n->y;
            s->bits = t->intBits;
            s->isUnsigned = t->intUnsigned;
            s->value = std::move(value);
            return s;
        };
        // typeid compares exact dynamic types, so only the local-plus-constant form of IntBinKS
        // qualifies.
        if (typeid(*v) == typeid(IntBinKS<Op::Add, LI>))
            if (StmtP s = step(static_cast<IntBinKS<Op::Add, LI>*>(v), false)) return s;
        if (typeid(*v) == typeid(IntBinKS<Op::Sub, LI>))
            if (StmtP s = step(static_cast<IntBinKS<Op::Sub, LI>*>(v), true)) return s;
        // When this gives nothing, value must still hold the expression for the general stores
        // below.
        if (StmtP s = v->StoreToLocal(value, slot, t->intBits, t->intUnsigned)) return s;
    }
    // AssignLocalIntStmt<true> narrows every result; the <false> form skips NarrowInt for 64-bit
    // targets.
    if (t->intBits < 64) {
        auto s = std::make_unique<AssignLocalIntStmt<true>>();
        s->slot = slot;
        s->bits = t->intBits;
        s->isUnsigned = t->intUnsigned;
        s->value = std::move(value);
        return s;
    }
    auto s = std::make_unique<AssignLocalIntStmt<false>>();
    s->slot = slot;
    s->value = std::move(value);
    return s;
}

StmtP StoreFloatLocal(int slot, ExprP& value, const Type*) {
    auto s = std::make_unique<AssignLocalFloatStmt>();
    s->slot = slot;
    s->value = std::move(value);
    return s;
}

}  // namespace

// Returns a faster replacement for the expression kinds that have one, or e itself. A replacement
// takes e's children, and e is destroyed on return, so callers must use the result.
ExprP Specialize(ExprP e) {
    Expr* p = e.get();
    ExprP r;
    switch (p->kind) {
        case ExprKind::Var: r = SpecializeVar(static_cast<VarExpr&>(*p)); break;
        case ExprKind::IntBin: r = SpecializeIntBin(p); break;
        case ExprKind::IntCmp: r = SpecializeIntCmp(p); break;
        case ExprKind::FloatBin: r = SpecializeFloatBin(p); break;
        case ExprKind::FloatCmp: r = SpecializeFloatCmp(p); break;
        default: break;
    }
    if (!r) return e;
    r->line = p->line;
    r->col = p->col;
    return r;
}

StmtP Specialize(StmtP s) {
    StmtP r;
    // Only assignments to a fast local are rewritten; a store into a global or a var parameter
    // stays generic, since SpecializeVar makes LocalInt and LocalFloat nodes for neither.
    if (auto* a = As<AssignIntStmt>(s.get())) {
        if (a->target->kind == ExprKind::LocalInt)
            r = StoreIntLocal(static_cast<LocalIntExpr*>(a->target.get())->slot, a->value,
                              a->target->type);
    } else if (auto* a = As<AssignFloatStmt>(s.get())) {
        if (a->target->kind == ExprKind::LocalFloat)
            r = StoreFloatLocal(static_cast<LocalFloatExpr*>(a->target.get())->slot, a->value,
                                a->target->type);
    } else if (s->kind == StmtKind::If || s->kind == StmtKind::While) {
        Expr* cond = s->kind == StmtKind::If ? As<IfStmt>(s.get())->cond.get()
                                             : As<WhileStmt>(s.get())->cond.get();
        switch (cond->kind) {
            // the logical operators are final classes: their evaluation is called directly
            case ExprKind::And: r = Tested<AndExpr>(s); break;
            case ExprKind::Or: r = Tested<OrExpr>(s); break;
            case ExprKind::NotBool: r = Tested<NotBoolExpr>(s); break;
            // Other conditions decide through their own TestedBy; the comparison forms above
            // answer with IfOn or WhileOn of their own type.
            default: r = cond->TestedBy(s); break;
        }
    }
    if (!r) return s;
    r->line = s->line;
    r->col = s->col;
    return r;
}

// -1 marks an expression that is not a fast integer local; slots that Holds accepts are never
// negative.
int LocalIntSlot(const Expr* e) {
    return e->kind == ExprKind::LocalInt ? static_cast<const LocalIntExpr*>(e)->slot : -1;
}

}  // namespace qv::script
