#pragma once
// goto and labels. A goto leaves the statements it is in the way Exit does (every statement
// passes Flow::Exit outwards, running finally blocks on the way) with the label's number in a
// hidden slot of the routine's frame; the statement list that holds the label takes the flow
// back and goes on from the labelled statement. The compiler only accepts a goto whose label
// is in the goto's own statement list or in one around it, inside the same routine, so the
// list that holds the label is always on the way out.
#include <utility>
#include <vector>

#include "script/node_impl.h"

namespace qv::script {

struct GotoStmt final : StmtOf<StmtKind::Goto> {
    int64_t label = 0;  // the label's number (from 1) in its routine
    int slot = 0;       // the routine's slot holding the label a goto is looking for
    Flow Run(Frame& f) override;
};

// A statement list with labels: where each label's statement starts.
struct LabeledBlockStmt final : StmtOf<StmtKind::Labeled> {
    std::vector<StmtP> body;
    std::vector<std::pair<int64_t, size_t>> labels;  // label number, index in body
    int slot = 0;
    Flow Run(Frame& f) override;
};

}  // namespace qv::script
