#pragma once
// Nodes of records and typed constants. A record value is an array value whose items are its
// fields in declaration order: assignment shares it and the first change copies it, so records
// keep value semantics (assignment, parameters by value, function results) at the cost of a
// reference count. A field is an element of that array at a fixed index (IndexExpr).
#include "script/call_nodes.h"

namespace qv::script {

// A static array or record value built from its items: typed constants such as
// `(1, 2, 3)` or `(X: 1; Y: 2)`.
struct AggregateExpr final : ExprOf<ExprKind::Aggregate> {
    std::vector<ExprP> items;
    int64_t low = 0;
    Value Eval(Frame& f) override;
};

// Succ and Pred: the next or previous ordinal, of the argument's own type.
struct SuccPredExpr final : ExprOf<ExprKind::SuccPred> {
    ExprP e;
    int64_t delta = 1;
    bool Foldable() const override { return e->IsConst(); }
    Value Eval(Frame& f) override;
    int64_t EvalInt(Frame& f) override { return e->EvalInt(f) + delta; }
};

// A record value that is not in storage (a function's result) kept in a hidden slot, so that a
// method can take it as its Self: `A.Soma(B).Escalado(2)`.
struct TempRecordExpr final : ExprOf<ExprKind::TempRecord> {
    ExprP value;
    ExprP slot;
    Value* Ref(Frame& f) override {
        Value v = value->Eval(f);
        Value* p = slot->Ref(f);
        *p = std::move(v);
        return p;
    }
    bool Addressable() const override { return true; }
    Value Eval(Frame& f) override { return value->Eval(f); }
};

// `with` on a record held in storage: the with slot refers to that storage, so the fields
// named inside the statement are the record's own, not a copy's. When the record is an element
// of a dynamic array, a second slot holds that array for the statement's length: the body may
// resize or replace the array, and the with slot must never point into a freed block. It then
// keeps referring to the element of the array as it was when the with began.
struct BindRefStmt final : StmtOf<StmtKind::BindRef> {
    ExprP target;       // the record's storage
    ExprP holder;       // the with slot, read as plain storage
    ExprP pin;          // the slot holding the array (nullptr: not in a dynamic array)
    bool elem = false;  // target is an element or field: the blocks on its way are pinned
    Flow Run(Frame& f) override;
};

// Runs a with whose references point into records or static arrays, and lets the blocks they
// pinned go however the with is left (exception, Exit, goto).
struct PinScopeStmt final : StmtOf<StmtKind::PinScope> {
    StmtP body;
    Flow Run(Frame& f) override;
};

// The end of a with that holds an array: lets the array go. Leaving the with by an exception,
// Exit or goto skips it; the frame's end or the next run of the with lets the array go then.
struct UnpinStmt final : StmtOf<StmtKind::Unpin> {
    Expr* pin;  // the BindRefStmt's pin, owned by it (both sit in the with's block)
    Flow Run(Frame& f) override;
};

}  // namespace qv::script
