#pragma once
// Nodes of the console and checking intrinsics: ReadLn and Assert.
#include <string>

#include "script/node_impl.h"

namespace qv::script {

// A failed Assert (the class scripts catch: EAssertionFailed).
QV_DECLARE_EXCEPTION(EAssertionFailed, Exception);

// ReadLn(a, b...): reads one line of the console input into its variables. A string takes the
// rest of the line, a Char one character, a number the next word. With no input left the
// variables become empty (zero, '').
struct ReadLnExpr final : ExprOf<ExprKind::ReadLn> {
    std::vector<ExprP> targets;
    Value Eval(Frame& f) override;
};

// Assert(cond[, message]): raises EAssertionFailed when cond is false, with the message in the
// form "message (file, linha N)"; "Falha na asserção" when none is given.
struct AssertExpr final : ExprOf<ExprKind::Assert> {
    ExprP cond, message;
    std::string file;
    Value Eval(Frame& f) override;
};

}  // namespace qv::script
