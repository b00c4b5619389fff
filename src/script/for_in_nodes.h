#pragma once
// `for X in Collection do`: the elements of an array, or the characters of a string, in order.
// The collection is evaluated once, before the first pass, and the loop walks that value: a
// body that resizes the array does not change the passes (compiled Pascal reads freed memory).
#include "script/node_impl.h"

namespace qv::script {

struct ForInStmt final : StmtOf<StmtKind::ForIn> {
    ExprP var, collection;
    StmtP body;
    bool overString = false;  // characters of a string; otherwise the items of an array
    Flow Run(Frame& f) override;
};

}  // namespace qv::script
