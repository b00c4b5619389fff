/*
 * Script sets of ordinals 0 to 255 are stored as arrays of four integers of 64 bits each, bit x&63
 * of word x>>6. Each node unpacks its operands with SetBits::Of, works word by word, and packs the
 * result back with ToValue. In textual mode, a string element stands for its first code point.
 */
#include "script/set_nodes.h"

#include "platform/encoding.h"

namespace qv::script {

// Any value that is not a four-item array, after following a Ref, reads as the empty set.
SetBits SetBits::Of(const Value& in) {
    const Value& v = in.kind() == VK::Ref ? *in.p() : in;
    SetBits s;
    if (v.kind() == VK::Arr && v.a()->items.size() == 4)
        for (size_t i = 0; i < 4; ++i) s.w[i] = static_cast<uint64_t>(v.a()->items[i].i());
    return s;
}

Value SetBits::ToValue() const {
    auto* r = new ArrRep;
    r->items.reserve(4);
    for (uint64_t x : w) r->items.push_back(Value::Int(static_cast<int64_t>(x)));
    return Value::Arr(r);
}

void SetBits::Add(int64_t x) {
    if (x < 0 || x > 255)
        throw ERangeError("Valor fora do intervalo do conjunto: " + std::to_string(x));
    // For example, 130 sets bit 2 of word 2, since 130>>6 is 2 and 130&63 is 2.
    w[x >> 6] |= uint64_t{1} << (x & 63);
}

// When textual is set, an Int value is taken as it is and a string gives its first code point. An
// empty string or any other kind gives 0.
int64_t SetOrdinal(Expr* e, Frame& f, bool textual) {
    if (!textual) return e->EvalInt(f);
    Value v = e->Eval(f);
    if (v.kind() == VK::Ref) v = *v.p();
    if (v.kind() == VK::Int) return v.i();
    if (v.kind() != VK::Str) return 0;
    std::string_view s = v.StrView();
    size_t p = 0;
    return s.empty() ? 0 : static_cast<int64_t>(NextCodePoint(s, p));
}

Value SetCtorExpr::Eval(Frame& f) {
    SetBits s;
    for (auto& it : items) {
        int64_t lo = SetOrdinal(it.lo.get(), f, textual);
        if (!it.hi) {
            s.Add(lo);
            continue;
        }
        int64_t hi = SetOrdinal(it.hi.get(), f, textual);
        // A range with lo above hi adds nothing. Any element outside 0..255 throws ERangeError,
        // even part-way through a range.
        for (int64_t x = lo; x <= hi; ++x) s.Add(x);
    }
    return s.ToValue();
}

Value SetOpExpr::Eval(Frame& f) {
    SetBits x = SetBits::Of(a->Eval(f)), y = SetBits::Of(b->Eval(f));
    for (size_t i = 0; i < 4; ++i) {
        switch (op) {
            case SetOpKind::Union: x.w[i] |= y.w[i]; break;
            case SetOpKind::Difference: x.w[i] &= ~y.w[i]; break;
            case SetOpKind::Intersection: x.w[i] &= y.w[i]; break;
        }
    }
    return x.ToValue();
}

bool SetCmpExpr::EvalBool(Frame& f) {
    SetBits x = SetBits::Of(a->Eval(f)), y = SetBits::Of(b->Eval(f));
    bool eq = true, sub = true, super = true;
    for (size_t i = 0; i < 4; ++i) {
        eq = eq && x.w[i] == y.w[i];
        // x is a subset when no word of x has a bit that y lacks; superset is the same test
        // reversed.
        sub = sub && (x.w[i] & ~y.w[i]) == 0;
        super = super && (y.w[i] & ~x.w[i]) == 0;
    }
    switch (op) {
        case SetCmpKind::Eq: return eq;
        case SetCmpKind::Ne: return !eq;
        case SetCmpKind::Subset: return sub;
        case SetCmpKind::Superset: return super;
    }
    return false;
}

bool SetInExpr::EvalBool(Frame& f) {
    int64_t x = SetOrdinal(elem.get(), f, textual);
    return SetBits::Of(set->Eval(f)).Has(x);
}

Value SetIncludeExpr::Eval(Frame& f) {
    int64_t x = SetOrdinal(elem.get(), f, textual);
    Value* p = target->Ref(f);
    if (p->kind() == VK::Ref) p = p->p();
    SetBits s = SetBits::Of(*p);
    if (exclude) {
        // Excluding an ordinal outside 0..255 does nothing, while including one throws through
        // Add.
        if (x >= 0 && x < 256) s.w[x >> 6] &= ~(uint64_t{1} << (x & 63));
    } else {
        s.Add(x);
    }
    *p = s.ToValue();
    return Value();
}

}  // namespace qv::script
