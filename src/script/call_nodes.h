#pragma once
// Nodes that call routines, reach objects, index arrays and strings, and handle exceptions.
#include "script/node_impl.h"

namespace qv::script {

// A var/out argument: the address of the caller's storage. When that storage is (inside) an
// element of a dynamic array, the call holds the array while it runs (`pins`): the callee may
// resize or replace the array, and the argument must never point into a freed block. It then
// keeps referring to the element of the array as it was when the call began.
struct RefArgExpr final : ExprOf<ExprKind::RefArg> {
    ExprP e;
    bool elem;  // e is an element or field: the blocks on its way are pinned (ArrRep)
    bool pins;  // e is an element of a dynamic array, or a part of one
    explicit RefArgExpr(ExprP inner);
    Value Eval(Frame& f) override;
    // The reference, with `pin` holding the array it points into.
    Value EvalPinned(Frame& f, Value& pin);
};

struct ScriptCallExpr final : ExprOf<ExprKind::ScriptCall> {
    ScriptFunc* fn = nullptr;  // the routine called, when it is known at compile time
    // A call through a procedural value: the routine is this expression's value (a routine of
    // the program's outer level, so no static link), nil raising an access violation.
    ExprP callee;
    int calleeSlot = -1;  // the callee is this local (or global) slot, read directly
    bool calleeGlobal = false;
    std::vector<ExprP> args;
    int hops = 0;       // static links to follow from the caller's frame (nested routines)
    bool bare = false;  // written without parentheses: may stand for the routine as a value
    // How each argument is evaluated into its slot, worked out on the first call (the callee
    // may still be a forward declaration when the call is compiled).
    enum class ArgMode : uint8_t { Value, Int, Float, Date, PinnedRef, ElemRef };
    std::vector<ArgMode> argModes;
    void PrepareArgs();
    Value Eval(Frame& f) override;
    int64_t EvalInt(Frame& f) override;
    double EvalFloat(Frame& f) override;
    template <class Take>
    auto Call(Frame& f, Take take);
    ScriptFunc* Callee(Frame& f);
    ScriptFunc* CalleeOf(Frame& f);
    bool EvalBool(Frame& f) override {
        Value v = Eval(f);
        return v.kind() == VK::Bool ? v.b() : v.AsBool();
    }
};

struct NativeCallExpr final : ExprOf<ExprKind::NativeCall> {
    const MethodDecl* m;
    ExprP self;  // nullptr for stand-alone routines
    std::vector<ExprP> args;
    Value Eval(Frame& f) override;
};

struct ConstructExpr final : ExprOf<ExprKind::Construct> {
    const ClassDecl* cls;
    const MethodDecl* ctor;  // nullptr: no constructor to run
    std::vector<ExprP> args;
    Value Eval(Frame& f) override;
};

struct PropGetExpr final : ExprOf<ExprKind::PropGet> {
    ExprP self;
    const PropDecl* prop;
    std::vector<ExprP> index;
    Value Eval(Frame& f) override;
};

struct PropSetStmt final : StmtOf<StmtKind::PropSet> {
    ExprP self;
    const PropDecl* prop;
    std::vector<ExprP> index;
    ExprP value;
    Flow Run(Frame& f) override;
};

struct IndexExpr final : ExprOf<ExprKind::Index> {
    ExprP arr, idx;
    bool valueArray;  // static arrays copy on write; dynamic arrays are shared
    Value* Ref(Frame& f) override;
    // As Ref, with `pin` set to the innermost dynamic array on the way to the element, so that
    // a reference kept while script code runs (with, var arguments) outlives a resize or a
    // replacement of that array: the array then gets a new block and the old one stays alive
    // until `pin` lets it go. The records and static arrays on the way are pinned in the run's
    // PinScope (see ArrRep).
    Value* PinnedRef(Frame& f, Value& pin);
    Value* Element(Frame& f, Value* a, int64_t i, Value* pin);
    // True when the element lies in a dynamic array (directly or as a part of its element).
    bool InDynamicArray() const;
    bool Addressable() const override { return arr->Addressable(); }
    Value Eval(Frame& f) override;
    int64_t EvalInt(Frame& f) override;
    double EvalFloat(Frame& f) override;
};

struct StrIndexExpr final : ExprOf<ExprKind::StrIndex> {
    ExprP str, idx;
    // A Variant's index, decided at run time: an element of the array it holds
    // (VarArrayOf), else a character of its text.
    bool variant = false;
    Value Eval(Frame& f) override;
};

struct StrCharSetStmt final : StmtOf<StmtKind::StrCharSet> {
    ExprP str, idx, value;
    Flow Run(Frame& f) override;
};

struct ArrayCtorExpr final : ExprOf<ExprKind::ArrayCtor> {
    std::vector<ExprP> items;
    Value Eval(Frame& f) override;
};

struct InSetExpr final : ExprOf<ExprKind::InSet> {
    struct Item {
        ExprP lo, hi;
    };
    ExprP elem;
    std::vector<Item> items;
    bool textual;  // Char elements compare by code point
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

struct IsExpr final : ExprOf<ExprKind::Is> {
    ExprP obj;
    const ClassDecl* cls;
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

struct AsExpr final : ExprOf<ExprKind::As> {
    ExprP obj;
    const ClassDecl* cls;
    Value Eval(Frame& f) override;
};

struct TryExceptStmt final : StmtOf<StmtKind::TryExcept> {
    struct Handler {
        const ClassDecl* cls;
        int slot;
        Where where;
        StmtP body;
    };
    StmtP body;
    std::vector<Handler> handlers;
    StmtP els;
    bool bare = false;  // "except ... end" without handlers
    Flow Run(Frame& f) override;
};

struct TryFinallyStmt final : StmtOf<StmtKind::TryFinally> {
    StmtP body, fin;
    Flow Run(Frame& f) override;
};

struct RaiseStmt final : StmtOf<StmtKind::Raise> {
    ExprP obj;  // nullptr: re-raise
    Flow Run(Frame& f) override;
};

// Intrinsics that act on a storage location.
struct IncExpr final : ExprOf<ExprKind::Inc> {
    ExprP target, delta;
    bool dec = false;
    Value Eval(Frame& f) override;
};
struct SetLengthExpr final : ExprOf<ExprKind::SetLength> {
    ExprP target;
    std::vector<ExprP> sizes;
    Value Eval(Frame& f) override;
};
struct WriteExpr final : ExprOf<ExprKind::Write> {
    std::vector<ExprP> args;
    bool newline = false;
    Value Eval(Frame& f) override;
};
struct FreeAndNilExpr final : ExprOf<ExprKind::FreeAndNil> {
    ExprP target;
    Value Eval(Frame& f) override;
};
struct LengthExpr final : ExprOf<ExprKind::Length> {
    ExprP e;
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    int64_t EvalInt(Frame& f) override;
};
struct OrdExpr final : ExprOf<ExprKind::Ord> {
    ExprP e;
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    int64_t EvalInt(Frame& f) override;
};
struct ChrExpr final : ExprOf<ExprKind::Chr> {
    ExprP e;
    Value Eval(Frame& f) override;
};
struct HighLowExpr final : ExprOf<ExprKind::HighLow> {
    ExprP e;
    bool high;
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    int64_t EvalInt(Frame& f) override;
};
struct AssignedExpr final : ExprOf<ExprKind::Assigned> {
    ExprP e;
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};
struct ExitStmt final : StmtOf<StmtKind::Exit> {
    ExprP value;
    int resultSlot = -1;
    Flow Run(Frame& f) override;
};

}  // namespace qv::script
