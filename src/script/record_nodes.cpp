/*
 * Evaluates record, aggregate and Succ/Pred nodes and runs the statements that bind, pin and unpin
 * with slots. It also builds the zero value of records and sets, which ZeroValue delegates here.
 * Records and sets are both array values, so their zeros and their literals are built as ArrRep
 * items.
 */
#include "script/record_nodes.h"

#include "platform/encoding.h"
#include "script/exec.h"
#include "script/unit.h"

namespace qv::script {

// A set's zero is four zero integer words (the bitmap for ordinals 0..255). A record's zero is one
// zero value per field, in declaration order.
Value AggregateZero(const Type* t) {
    auto* r = new ArrRep;
    if (t->k == TK::Set) {
        r->items.assign(4, Value::Int(0));
        return Value::Arr(r);
    }
    r->items.reserve(t->fields.size());
    for (const RecordField& f : t->fields) r->items.push_back(ZeroValue(f.type));
    return Value::Arr(r);
}

Value AggregateExpr::Eval(Frame& f) {
    auto* r = new ArrRep;
    // The Value is created before the loop, so r is released if an item's Eval throws.
    Value out = Value::Arr(r);  // owns r while the items are evaluated
    r->low = low;
    r->items.reserve(items.size());
    for (auto& e : items) r->items.push_back(e->Eval(f));
    return out;
}

Value SuccPredExpr::Eval(Frame& f) {
    if (type->k == TK::Char) {
        Value v = e->Eval(f);
        std::string s = v.AsString();
        size_t p = 0;
        // A Char's ordinal is the first code point of its text, or 0 for empty text. Delta then
        // shifts it: Succ('a') gives 'b'.
        int64_t c = s.empty() ? 0 : static_cast<int64_t>(NextCodePoint(s, p));
        return CharValue(static_cast<char32_t>(c + delta));
    }
    // Bool: delta is added to 0 or 1, and any nonzero sum is true.
    if (type->k == TK::Bool) return Value::Bool((e->EvalBool(f) ? 1 : 0) + delta != 0);
    return Value::Int(EvalInt(f));
}

Flow BindRefStmt::Run(Frame& f) {
    Mark(this, *f.x);
    Value* p;
    if (elem) {
        Value none;  // no dynamic array on the way
        // An element reached through a dynamic array is resolved against the pinned array held in
        // the pin slot, or against an empty value when there is no pin.
        p = static_cast<IndexExpr*>(target.get())->PinnedRef(f, pin ? *pin->Ref(f) : none);
    } else {
        p = target->Ref(f);
    }
    // A target that already holds a reference is followed once, so the with slot refers to the
    // storage itself, never to another reference.
    if (p->kind() == VK::Ref) p = p->p();
    *holder->Ref(f) = Value::Ref(p);
    return Flow::Normal;
}

Flow PinScopeStmt::Run(Frame& f) {
    PinScope scope(*f.x);
    return RunChild(body.get(), f);
}

Flow UnpinStmt::Run(Frame& f) {
    pin->Ref(f)->Clear();
    return Flow::Normal;
}

}  // namespace qv::script
