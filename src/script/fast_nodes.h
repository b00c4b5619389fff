#pragma once
// Forms of the hot arithmetic and comparison nodes that read local variables and constants
// directly instead of through a call per operand.
#include "script/nodes.h"

namespace qv::script {

// The same node, replaced by a faster equivalent when its operands allow; unchanged otherwise.
ExprP Specialize(ExprP e);

// A statement for `local := value` that does the whole store in one step (a copy of another
// local, or a step by a constant), or nullptr. Takes `value` over when it returns a statement.
StmtP FuseLocalAssign(Expr* target, ExprP& value, const Type* t);

}  // namespace qv::script
