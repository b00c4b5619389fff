#pragma once
// Val(S, V, Code): the number written in S into V, an integer or real variable. Code is 0 when
// all of S is the number, otherwise the position (from 1) of the first character that is not,
// and V is 0. Blanks may lead but not trail; an integer may be written in hexadecimal ($1F,
// 0x1F); a real always takes the point as decimal separator, whatever the format settings.
#include "script/node_impl.h"

namespace qv::script {

struct ValExpr final : ExprOf<ExprKind::Val> {
    ExprP text, target, code;
    Value Eval(Frame& f) override;
};

}  // namespace qv::script
