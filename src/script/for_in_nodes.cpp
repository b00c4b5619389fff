/*
 * Runs a for-in loop: the collection is evaluated once, then each code point of a string or each
 * array item is stored into the loop variable before the body runs.
 */
#include "script/for_in_nodes.h"

#include "platform/encoding.h"

namespace qv::script {

Flow ForInStmt::Run(Frame& f) {
    Mark(this, *f.x);
    Exec& x = *f.x;
    Value c = collection->Eval(f);
    // One pass with `item` as the loop variable's value; false when the loop stops.
    auto pass = [&](Value item, Flow& out) {
        if (x.steps >= 0) x.Step();
        Value* p = var->Ref(f);
        // When the loop variable holds a Ref, the item goes into the variable it points at.
        if (p->kind() == VK::Ref) p = p->p();
        *p = std::move(item);
        if (!body) return true;
        Flow fl = RunChild(body.get(), f);
        // Break ends the loop with Normal flow; Exit, which a goto also uses, is passed outwards.
        if (fl == Flow::Break) return false;
        if (fl == Flow::Exit) {
            out = fl;
            return false;
        }
        return true;
    };
    Flow out = Flow::Normal;
    if (overString) {
        std::string s = c.AsString();
        for (size_t p = 0; p < s.size();)
            if (!pass(CharValue(NextCodePoint(s, p)), out)) break;
        return out;
    }
    if (c.kind() != VK::Arr) return out;  // an empty dynamic array
    const ArrRep* r = c.a();
    for (size_t i = 0; i < r->items.size(); ++i)
        if (!pass(r->items[i], out)) break;
    return out;
}

}  // namespace qv::script
