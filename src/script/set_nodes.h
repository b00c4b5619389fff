#pragma once
// Nodes of `set of` types. A set holds ordinals 0..255 (enumerations, Char, small integer
// ranges) as a 256-bit map: an array value of four Int words, never changed in place except
// by Include and Exclude on storage.
#include "script/call_nodes.h"

namespace qv::script {

struct SetBits {
    uint64_t w[4] = {0, 0, 0, 0};
    static SetBits Of(const Value& v);
    Value ToValue() const;
    bool Has(int64_t x) const { return x >= 0 && x < 256 && (w[x >> 6] >> (x & 63)) & 1; }
    void Add(int64_t x);
};

// The ordinal a set stores for an element value (Char: its code point).
int64_t SetOrdinal(Expr* e, Frame& f, bool textual);

struct SetCtorExpr final : ExprOf<ExprKind::SetCtor> {
    struct Item {
        ExprP lo, hi;  // hi: nullptr for a single element
    };
    std::vector<Item> items;
    bool textual = false;  // Char elements
    Value Eval(Frame& f) override;
};

enum class SetOpKind : uint8_t { Union, Difference, Intersection };
struct SetOpExpr final : ExprOf<ExprKind::SetOp> {
    ExprP a, b;
    SetOpKind op;
    Value Eval(Frame& f) override;
};

enum class SetCmpKind : uint8_t { Eq, Ne, Subset, Superset };
struct SetCmpExpr final : ExprOf<ExprKind::SetCmp> {
    ExprP a, b;
    SetCmpKind op;
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

struct SetInExpr final : ExprOf<ExprKind::SetIn> {
    ExprP elem, set;
    bool textual = false;
    bool EvalBool(Frame& f) override;
    Value Eval(Frame& f) override { return Value::Bool(EvalBool(f)); }
};

// Include(S, x) and Exclude(S, x).
struct SetIncludeExpr final : ExprOf<ExprKind::SetInclude> {
    ExprP target, elem;
    bool exclude = false, textual = false;
    Value Eval(Frame& f) override;
};

}  // namespace qv::script
