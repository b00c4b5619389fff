#pragma once
// The compiled program: a tree of typed nodes. Each expression node knows its static type and
// offers typed evaluation (EvalInt, EvalFloat, EvalBool) so integer and float code runs without
// building variant values.
#include <memory>
#include <vector>

#include "script/exec.h"
#include "script/node_list.h"
#include "script/runtime.h"

namespace qv::script {

struct Expr {
    explicit Expr(ExprKind k) : kind(k) {}
    ExprKind kind;  // the node's family (node_list.h)
    const Type* type = nullptr;
    int line = 0, col = 0;
    virtual ~Expr() = default;
    virtual Value Eval(Frame& f) = 0;
    virtual int64_t EvalInt(Frame& f) { return Eval(f).AsInt(); }
    virtual double EvalFloat(Frame& f) { return Eval(f).AsFloat(); }
    virtual bool EvalBool(Frame& f) { return Eval(f).AsBool(); }
    // Address of the storage for variables, elements and var parameters; nullptr otherwise.
    virtual Value* Ref(Frame&) { return nullptr; }
    virtual bool Addressable() const { return false; }
    virtual bool IsConst() const { return false; }
    // True when every operand is a constant, so the node can be evaluated at compile time.
    virtual bool Foldable() const { return false; }
    // Hooks of the fast path (fast_nodes.h); generic nodes offer neither.
    // A statement storing this node's value into a local slot without a call in between, when
    // the node offers one; `self` is the owner of this node, taken over on success.
    virtual std::unique_ptr<struct Stmt> StoreToLocal(std::unique_ptr<Expr>& self, int slot,
                                                      int bits, bool isUnsigned) {
        (void)self, (void)slot, (void)bits, (void)isUnsigned;
        return nullptr;
    }
    // An if or while statement testing this node, rebuilt to call the test directly; `s` is
    // the statement, taken over on success (nullptr: the node offers none).
    virtual std::unique_ptr<struct Stmt> TestedBy(std::unique_ptr<struct Stmt>& s) {
        (void)s;
        return nullptr;
    }
};
using ExprP = std::unique_ptr<Expr>;

// Base of the nodes of one family: the family is the class's own, fixed at construction.
template <ExprKind K>
struct ExprOf : Expr {
    static constexpr ExprKind kKind = K;
    ExprOf() : Expr(K) {}
};

// The node as its family's class, or nullptr when it is of another family. Only for families
// of one class (not the operator templates, whose members differ by operator).
template <class T>
T* As(Expr* e) {
    return e && e->kind == T::kKind ? static_cast<T*>(e) : nullptr;
}

struct Stmt {
    explicit Stmt(StmtKind k) : kind(k) {}
    StmtKind kind;
    int line = 0, col = 0;
    virtual ~Stmt() = default;
    virtual Flow Run(Frame& f) = 0;
};
using StmtP = std::unique_ptr<Stmt>;

template <StmtKind K>
struct StmtOf : Stmt {
    static constexpr StmtKind kKind = K;
    StmtOf() : Stmt(K) {}
};

template <class T>
T* As(Stmt* s) {
    return s && s->kind == T::kKind ? static_cast<T*>(s) : nullptr;
}

struct ScriptFunc {
    Signature sig;
    int level = 1;  // 1 for routines of the program, deeper when nested
    int nslots = 0;
    int resultSlot = -1;
    std::vector<const Type*> slotTypes;
    std::vector<Value> zeros;  // initial value of every slot (static arrays share copy-on-write)
    StmtP body;
    bool defined = false;
    int declLine = 0, declCol = 0;
};

struct Program {
    std::vector<std::unique_ptr<ScriptFunc>> funcs;
    std::vector<const Type*> globalTypes;
    StmtP main;
    std::deque<std::unique_ptr<Type>> types;
    std::deque<std::unique_ptr<ClassDecl>> classes;
};

}  // namespace qv::script
