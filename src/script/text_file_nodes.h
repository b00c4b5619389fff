#pragma once
// Nodes of the text-file routines: AssignFile, Reset, Rewrite, Append, CloseFile, Flush,
// Erase, Rename, Eof, Eoln, SeekEof, SeekEoln, IOResult, and Write/WriteLn to a file.
//
// I/O checking follows the platform: an operation that fails records its error number for
// the run; while a number is recorded the operations that follow do nothing. Compiled under
// {$I+} (the default) the operation then raises EInOutError with that number and clears it;
// under {$I-} the number waits for IOResult, which returns and clears it.
#include <cstdint>
#include <vector>

#include "script/node_impl.h"
#include "script/text_file.h"

namespace qv::script {

enum class TextFileOp : uint8_t {
    Assign,
    Reset,
    Rewrite,
    Append,
    Close,
    Flush,
    Erase,
    Rename,
    Eof,
    Eoln,
    SeekEof,
    SeekEoln,
    IOResult
};

// Runs an operation returning an error number (0: none) as the checking state asks; false
// when the operation failed or was skipped. With `check` a failure raises.
template <class Op>
bool RunIo(Exec& x, bool check, Op&& op) {
    int code = x.ioResult;
    if (code == 0) code = op();
    if (code == 0) return true;
    x.ioResult = code;
    if (check) {
        x.ioResult = 0;
        throw EInOutCode(code, IoErrorMessage(code));
    }
    return false;
}

// The file object a file variable holds (nullptr when none was assigned yet).
TextFileData* FileOf(Frame& f, Expr& file);

struct TextFileOpExpr final : ExprOf<ExprKind::TextFileOp> {
    TextFileOp op = TextFileOp::Eof;
    ExprP file;  // nullptr: the console (Eof, Eoln, SeekEof, SeekEoln)
    ExprP name;  // AssignFile's and Rename's name
    const ClassDecl* cls = nullptr;
    bool check = true;
    Value Eval(Frame& f) override;
    bool Query(InputCursor& in) const;  // Eof, Eoln, SeekEof or SeekEoln
};

// Write(F, ...) and WriteLn(F, ...): the arguments are WriteField nodes, formatted as on the
// console.
struct TextWriteExpr final : ExprOf<ExprKind::TextWrite> {
    ExprP file;
    std::vector<ExprP> args;
    bool newline = false;
    bool check = true;
    Value Eval(Frame& f) override;
};

}  // namespace qv::script
