#pragma once
// Forms of the hot arithmetic and comparison nodes that read local variables and constants
// directly instead of through a call per operand.
#include "script/nodes.h"

namespace qv::script {

// The same node, replaced by a faster equivalent when its operands allow; unchanged otherwise.
ExprP Specialize(ExprP e);

}  // namespace qv::script
