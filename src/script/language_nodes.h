#pragma once
// Nodes of the console and checking intrinsics: ReadLn and Assert.
#include <string>

#include "script/console_input.h"
#include "script/node_impl.h"

namespace qv::script {

// A failed Assert (the class scripts catch: EAssertionFailed).
QV_DECLARE_EXCEPTION(EAssertionFailed, Exception);

// Read(a, b...) and ReadLn(a, b...) from the console input or a text file (Read(F, a...)):
// a number takes the next word (skipping blanks and line breaks), a string the rest of the
// current line, a Char one character (the line break, #10, at the end of a line). ReadLn then
// drops the rest of the line. With no input left the variables become empty (zero, '').
struct ReadLnExpr final : ExprOf<ExprKind::ReadLn> {
    std::vector<ExprP> targets;
    ExprP file;           // nullptr: the console
    bool check = true;    // {$I+}: a failed read of a file raises (text_file_nodes.h)
    bool newline = true;  // ReadLn; false for Read
    Value Eval(Frame& f) override;
    void ReadFrom(InputCursor& in, Frame& f);
};

// Assert(cond[, message]): raises EAssertionFailed when cond is false, with the message in the
// form "message (file, linha N)"; "Falha na asserção" when none is given.
struct AssertExpr final : ExprOf<ExprKind::Assert> {
    ExprP cond, message;
    std::string file;
    Value Eval(Frame& f) override;
};

// shl and shr on an integer of 32 bits or fewer: computed in 32 bits, the count taken modulo
// 32, the result read back with the operand's sign (Byte, Word and Cardinal are unsigned).
struct Shift32Expr final : ExprOf<ExprKind::Shift32> {
    ExprP a, b;
    bool left = true;
    bool isUnsigned = false;
    int64_t EvalInt(Frame& f) override {
        uint32_t x = static_cast<uint32_t>(a->EvalInt(f));
        uint32_t n = static_cast<uint32_t>(b->EvalInt(f)) & 31;
        uint32_t r = left ? x << n : x >> n;
        return isUnsigned ? int64_t{r} : int64_t{static_cast<int32_t>(r)};
    }
    Value Eval(Frame& f) override { return Value::Int(EvalInt(f)); }
    double EvalFloat(Frame& f) override { return static_cast<double>(EvalInt(f)); }
    bool Foldable() const override { return a->IsConst() && b->IsConst(); }
};

}  // namespace qv::script
