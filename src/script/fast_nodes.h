#pragma once
// The fast path: operand-specialised forms of the generic nodes. A tree walker pays a virtual
// call for every leaf; in loops and arithmetic most leaves are locals or constants, so these
// nodes read them inline, and stores into locals happen in one step. Each form computes
// exactly what the generic node it replaces computes: the compiler applies them only when its
// fast-path option is on (CompileOptions), and the tests run both ways to hold them to that.
#include "script/node_impl.h"

namespace qv::script {

// An integer variable of the running frame (not by reference).
struct LocalIntExpr : ExprOf<ExprKind::LocalInt> {
    int slot;
    LocalIntExpr(int s, const Type* t) : slot(s) { type = t; }
    Value& At(Frame& f) const {
        assert(f.Holds(slot) && "a local slot within its frame");
        return f.v[slot];
    }
    Value* Ref(Frame& f) override { return &At(f); }
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override { return At(f); }
    int64_t EvalInt(Frame& f) override { return At(f).i(); }
    double EvalFloat(Frame& f) override { return static_cast<double>(At(f).i()); }
};

// A float or date variable of the running frame.
struct LocalFloatExpr : ExprOf<ExprKind::LocalFloat> {
    int slot;
    LocalFloatExpr(int s, const Type* t) : slot(s) { type = t; }
    Value& At(Frame& f) const {
        assert(f.Holds(slot) && "a local slot within its frame");
        return f.v[slot];
    }
    Value* Ref(Frame& f) override { return &At(f); }
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override { return At(f); }
    double EvalFloat(Frame& f) override { return At(f).d(); }
    int64_t EvalInt(Frame& f) override { return At(f).AsInt(); }
};

// The node, replaced by its fast form when its operands allow one; unchanged otherwise.
ExprP Specialize(ExprP e);
// The statement, replaced by its fast form (a store into a local, an if or while calling its
// test directly) when there is one; unchanged otherwise.
StmtP Specialize(StmtP s);
// The slot of a LocalInt node (a for loop then counts in place), or -1.
int LocalIntSlot(const Expr* e);

}  // namespace qv::script
