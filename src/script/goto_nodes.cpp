#include "script/goto_nodes.h"

namespace qv::script {

Flow GotoStmt::Run(Frame& f) {
    Mark(this, *f.x);
    f.v[slot] = Value::Int(label);
    return Flow::Exit;
}

Flow LabeledBlockStmt::Run(Frame& f) {
    Exec& x = *f.x;
    size_t i = 0;
    while (i < body.size()) {
        Flow fl = RunChild(body[i].get(), f);
        if (fl == Flow::Normal) {
            ++i;
            continue;
        }
        if (fl != Flow::Exit) return fl;
        Value& pending = f.v[slot];
        if (pending.kind() != VK::Int || pending.i() == 0) return fl;  // a real Exit
        bool mine = false;
        for (auto& [label, index] : labels)
            if (label == pending.i()) {
                i = index;
                mine = true;
                break;
            }
        if (!mine) return fl;  // a label of a list around this one
        pending.i() = 0;
        if (x.steps >= 0) x.Step();  // a goto backwards is a loop
    }
    return Flow::Normal;
}

}  // namespace qv::script
