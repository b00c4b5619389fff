// The text-file routines, compiled as intrinsics: they take the file variable itself (its
// storage, so AssignFile can give it its file object) and the I/O checking state ({$I+} or
// {$I-}) where they are written.
#include <unordered_map>

#include "script/compiler_impl.h"
#include "script/text_file_nodes.h"
#include "script/write_format.h"

namespace qv::script::compiling {

namespace {

// One entry per accepted spelling. minArgs 0 means the file argument may be left out.
struct FileRoutine {
    const char* name;  // as messages show it
    TextFileOp op;
    int minArgs, maxArgs;  // counting the file
};

const FileRoutine* FindFileRoutine(const std::string& key) {
    // Keys are lower-case. AssignFile/Assign and CloseFile/Close are two spellings of the same
    // operation. The table is built once, on first use.
    static const std::unordered_map<std::string, FileRoutine> routines = {
        {"assignfile", {"AssignFile", TextFileOp::Assign, 2, 2}},
        {"assign", {"Assign", TextFileOp::Assign, 2, 2}},
        {"reset", {"Reset", TextFileOp::Reset, 1, 1}},
        {"rewrite", {"Rewrite", TextFileOp::Rewrite, 1, 1}},
        {"append", {"Append", TextFileOp::Append, 1, 1}},
        {"closefile", {"CloseFile", TextFileOp::Close, 1, 1}},
        {"close", {"Close", TextFileOp::Close, 1, 1}},
        {"flush", {"Flush", TextFileOp::Flush, 1, 1}},
        {"erase", {"Erase", TextFileOp::Erase, 1, 1}},
        {"rename", {"Rename", TextFileOp::Rename, 2, 2}},
        {"eof", {"Eof", TextFileOp::Eof, 0, 1}},
        {"eoln", {"Eoln", TextFileOp::Eoln, 0, 1}},
        {"seekeof", {"SeekEof", TextFileOp::SeekEof, 0, 1}},
        {"seekeoln", {"SeekEoln", TextFileOp::SeekEoln, 0, 1}},
        {"ioresult", {"IOResult", TextFileOp::IOResult, 0, 0}},
    };
    auto it = routines.find(key);
    return it == routines.end() ? nullptr : &it->second;
}

}  // namespace

// The file argument must be a TextFile variable in storage, never a value, so the operation acts
// on the variable itself.
ExprP Compiler::FileArgument(ExprP e, const std::string& routine, int l, int c) {
    if (!IsTextFileType(e->type) || !e->Addressable())
        FailAt("'" + routine + "' exige uma variável de arquivo texto (TextFile)", l, c);
    return e;
}

// Consumes a standard file name such as 'input' when it is the whole argument, that is, when ','
// or ')' follows it. It is not consumed when a script scope or a host variable defines that name.
// Returns whether the name was skipped.
bool Compiler::SkipStandardFile(const char* lowerName) {
    if (tok_.kind != Tok::Ident || tok_.lower != lowerName) return false;
    Tok after = Peek().kind;
    if ((after != Tok::Comma && after != Tok::RParen) || LookupScopes(tok_.lower)) return false;
    if (host_ && host_->vars.count(tok_.lower)) return false;
    Next();
    return true;
}

ExprP Compiler::TextFileIntrinsic(const std::string& key, int l, int c) {
    const FileRoutine* r = FindFileRoutine(key);
    // A null result means the key is not a text-file routine, so the caller can try other
    // intrinsics.
    if (!r) return nullptr;
    std::vector<ExprP> a;
    // For routines whose file is optional, a call such as Eof(Input) drops the 'input' argument
    // and leaves `a` empty, as in a call with no arguments.
    if (r->minArgs == 0 && tok_.kind == Tok::LParen && Peek().kind == Tok::Ident &&
        Peek().lower == "input") {  // Eof(Input): the console, as Eof alone
        Next();
        if (!SkipStandardFile("input")) a.push_back(ParseExpr());
        Expect(Tok::RParen);
    } else {
        a = ParseOptArgs();
    }
    // For example, Rename with a single argument fails, because it needs exactly 2 counting the
    // file.
    if (static_cast<int>(a.size()) < r->minArgs || static_cast<int>(a.size()) > r->maxArgs)
        FailAt(std::string("Número de parâmetros incorreto em '") + r->name + "'", l, c);
    auto e = std::make_unique<TextFileOpExpr>();
    e->op = r->op;
    // The I/O checking state in force at the call site is captured here.
    e->check = lex_.IoChecks();
    e->cls = unit_.FindClass("textfile");
    if (!a.empty()) e->file = FileArgument(std::move(a[0]), r->name, l, c);
    // Only Assign and Rename have a second argument. It is the file name and is coerced to String.
    if (a.size() == 2) e->name = Coerce(std::move(a[1]), types::String(), l, c);
    switch (r->op) {
        case TextFileOp::Eof:
        case TextFileOp::Eoln:
        case TextFileOp::SeekEof:
        case TextFileOp::SeekEoln: e->type = types::Boolean(); break;
        case TextFileOp::IOResult: e->type = types::Integer(); break;
        default: e->type = types::Void(); break;
    }
    e->line = l;
    e->col = c;
    return e;
}

// Handles Write/WriteLn calls whose first field is a TextFile, and returns null otherwise so that
// console output is compiled instead. Each element of args is taken to be a WriteFieldExpr. A
// width on the file field is rejected, and the remaining fields are moved over unchanged.
ExprP Compiler::TextFileWrite(std::vector<ExprP>& args, bool newline, const std::string& key, int l,
                              int c) {
    if (args.empty()) return nullptr;
    auto* first = static_cast<WriteFieldExpr*>(args[0].get());
    if (!IsTextFileType(first->e->type)) return nullptr;
    if (first->width) FailAt("Tipos incompatíveis em '" + key + "'", l, c);
    auto w = std::make_unique<TextWriteExpr>();
    w->file = FileArgument(std::move(first->e), key == "write" ? "Write" : "WriteLn", l, c);
    for (size_t i = 1; i < args.size(); ++i) w->args.push_back(std::move(args[i]));
    w->newline = newline;
    w->check = lex_.IoChecks();
    w->type = types::Void();
    w->line = l;
    w->col = c;
    return w;
}

}  // namespace qv::script::compiling
