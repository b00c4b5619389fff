#pragma once
// Tokens of the PascalScript language: case-insensitive words, '...' strings joined with
// #nn character codes, $hex numbers, // { } (* *) comments.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/directives.h"

namespace qv::script {

enum class Tok : uint8_t {
    End,
    Ident,
    IntLit,
    FloatLit,
    StrLit,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBrack,
    RBrack,
    Comma,
    Semi,
    Colon,
    Assign,
    Dot,
    DotDot,
    At,
    Caret,
    // reserved words
    KwAnd,
    KwArray,
    KwBegin,
    KwBreak,
    KwCase,
    KwConst,
    KwContinue,
    KwDiv,
    KwDo,
    KwDownto,
    KwElse,
    KwEnd,
    KwExcept,
    KwExit,
    KwFinally,
    KwFor,
    KwFunction,
    KwGoto,
    KwIf,
    KwIn,
    KwIs,
    KwLabel,
    KwMod,
    KwNot,
    KwOf,
    KwOr,
    KwProcedure,
    KwProgram,
    KwRepeat,
    KwShl,
    KwShr,
    KwThen,
    KwTo,
    KwTry,
    KwUntil,
    KwUses,
    KwVar,
    KwWhile,
    KwWith,
    KwXor,
    // further words the compiler reserves ("on", "out", "forward"... stay identifiers)
    KwType,
    KwRaise,
    KwNil,
    KwAs,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier as written, string literal value (UTF-8)
    std::string lower;  // identifiers and words in lower case
    int64_t ival = 0;
    double fval = 0;
    int line = 1, col = 1;
};

struct CompileError {
    std::string message;
    int line, col;
};

class Lexer {
public:
    explicit Lexer(std::string_view src) : src_(src) {}
    Token Next();  // throws CompileError
    bool IoChecks() const { return directives_.IoChecks(); }

private:
    void SkipSpace();
    void ReadComment();
    void SkipInactive();
    void ReadHexNumber(Token& t);
    void ReadNumber(Token& t);
    void ReadString(Token& t);
    void ReadQuoted(Token& t);
    void ReadCharCode(Token& t);
    char Peek(size_t k = 0) const { return pos_ + k < src_.size() ? src_[pos_ + k] : '\0'; }
    void Advance();
    [[noreturn]] void Fail(const std::string& msg, int line, int col);
    std::string_view src_;
    size_t pos_ = 0;
    int line_ = 1, col_ = 1;
    Directives directives_;
};

const char* TokName(Tok t);

}  // namespace qv::script
