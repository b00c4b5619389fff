#include "script/lexer.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <unordered_map>

#include "platform/encoding.h"

namespace qv::script {
namespace {

const std::unordered_map<std::string, Tok>& Keywords() {
    static const std::unordered_map<std::string, Tok> k = {
        {"and", Tok::KwAnd},
        {"array", Tok::KwArray},
        {"begin", Tok::KwBegin},
        {"break", Tok::KwBreak},
        {"case", Tok::KwCase},
        {"const", Tok::KwConst},
        {"continue", Tok::KwContinue},
        {"div", Tok::KwDiv},
        {"do", Tok::KwDo},
        {"downto", Tok::KwDownto},
        {"else", Tok::KwElse},
        {"end", Tok::KwEnd},
        {"except", Tok::KwExcept},
        {"exit", Tok::KwExit},
        {"finally", Tok::KwFinally},
        {"for", Tok::KwFor},
        {"function", Tok::KwFunction},
        {"goto", Tok::KwGoto},
        {"if", Tok::KwIf},
        {"in", Tok::KwIn},
        {"is", Tok::KwIs},
        {"label", Tok::KwLabel},
        {"mod", Tok::KwMod},
        {"not", Tok::KwNot},
        {"of", Tok::KwOf},
        {"or", Tok::KwOr},
        {"procedure", Tok::KwProcedure},
        {"program", Tok::KwProgram},
        {"repeat", Tok::KwRepeat},
        {"shl", Tok::KwShl},
        {"shr", Tok::KwShr},
        {"then", Tok::KwThen},
        {"to", Tok::KwTo},
        {"try", Tok::KwTry},
        {"until", Tok::KwUntil},
        {"uses", Tok::KwUses},
        {"var", Tok::KwVar},
        {"while", Tok::KwWhile},
        {"with", Tok::KwWith},
        {"xor", Tok::KwXor},
        {"type", Tok::KwType},
        {"raise", Tok::KwRaise},
        {"nil", Tok::KwNil},
        {"as", Tok::KwAs},
    };
    return k;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int HexDigit(char h) {
    return std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : std::tolower(h) - 'a' + 10;
}

}  // namespace

const char* TokName(Tok t) {
    switch (t) {
        case Tok::End: return "fim do texto";
        case Tok::Ident: return "identificador";
        case Tok::IntLit:
        case Tok::FloatLit: return "número";
        case Tok::StrLit: return "texto";
        case Tok::Plus: return "'+'";
        case Tok::Minus: return "'-'";
        case Tok::Star: return "'*'";
        case Tok::Slash: return "'/'";
        case Tok::Eq: return "'='";
        case Tok::Ne: return "'<>'";
        case Tok::Lt: return "'<'";
        case Tok::Le: return "'<='";
        case Tok::Gt: return "'>'";
        case Tok::Ge: return "'>='";
        case Tok::LParen: return "'('";
        case Tok::RParen: return "')'";
        case Tok::LBrack: return "'['";
        case Tok::RBrack: return "']'";
        case Tok::Comma: return "','";
        case Tok::Semi: return "';'";
        case Tok::Colon: return "':'";
        case Tok::Assign: return "':='";
        case Tok::Dot: return "'.'";
        case Tok::DotDot: return "'..'";
        case Tok::At: return "'@'";
        case Tok::Caret: return "'^'";
        default: break;
    }
    for (auto& [w, k] : Keywords())
        if (k == t) {
            static thread_local std::string buf;
            buf = "'" + w + "'";
            return buf.c_str();
        }
    return "?";
}

void Lexer::Advance() {
    if (src_[pos_] == '\n') {
        ++line_;
        col_ = 1;
    } else if ((static_cast<unsigned char>(src_[pos_]) & 0xC0) != 0x80)
        ++col_;
    ++pos_;
}

void Lexer::Fail(const std::string& msg, int line, int col) { throw CompileError{msg, line, col}; }

void Lexer::SkipSpace() {
    for (;;) {
        char c = Peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            Advance();
            continue;
        }
        if (c == '/' && Peek(1) == '/') {
            while (pos_ < src_.size() && Peek() != '\n') Advance();
            continue;
        }
        if (c == '{' || (c == '(' && Peek(1) == '*')) {
            ReadComment();
            if (directives_.Skipping()) SkipInactive();
            continue;
        }
        return;
    }
}

// A { } or (* *) comment; a directive comment ({$...}) goes to the directives.
void Lexer::ReadComment() {
    int l = line_, cl = col_;
    bool brace = Peek() == '{';
    Advance();
    if (!brace) Advance();
    auto closing = [&] { return brace ? Peek() == '}' : Peek() == '*' && Peek(1) == ')'; };
    bool directive = Peek() == '$';
    size_t start = pos_ + 1;
    while (pos_ < src_.size() && !closing()) Advance();
    if (pos_ >= src_.size()) Fail("Comentário não terminado", l, cl);
    if (directive) directives_.Apply(src_.substr(start, pos_ - start), l, cl);
    Advance();
    if (!brace) Advance();
}

// Source in a branch that conditional compilation leaves out: only comments (which may hold
// the directive that ends the branch) and strings (which may hold a brace) are recognised.
void Lexer::SkipInactive() {
    while (directives_.Skipping() && pos_ < src_.size()) {
        char c = Peek();
        if (c == '{' || (c == '(' && Peek(1) == '*')) {
            ReadComment();
        } else if (c == '/' && Peek(1) == '/') {
            while (pos_ < src_.size() && Peek() != '\n') Advance();
        } else if (c == '\'') {
            Advance();
            while (pos_ < src_.size() && Peek() != '\'' && Peek() != '\n') Advance();
            if (Peek() == '\'') Advance();
        } else {
            Advance();
        }
    }
}

// $1F: an integer in hexadecimal.
void Lexer::ReadHexNumber(Token& t) {
    Advance();
    if (!std::isxdigit(static_cast<unsigned char>(Peek())))
        Fail("Número hexadecimal inválido", t.line, t.col);
    uint64_t v = 0;
    while (std::isxdigit(static_cast<unsigned char>(Peek()))) {
        v = v * 16 + static_cast<uint64_t>(HexDigit(Peek()));
        Advance();
    }
    t.kind = Tok::IntLit;
    t.ival = static_cast<int64_t>(v);
}

// 12, 1.5, 2e3, 1.5E-2. A dot followed by a digit makes a real, so 1..2 stays a range; an
// integer too large for Int64 is read as a real, as Pascal does.
void Lexer::ReadNumber(Token& t) {
    auto digit = [&](size_t k) { return std::isdigit(static_cast<unsigned char>(Peek(k))) != 0; };
    size_t start = pos_;
    while (digit(0)) Advance();
    bool isFloat = false;
    if (Peek() == '.' && digit(1)) {
        isFloat = true;
        Advance();
        while (digit(0)) Advance();
    }
    if ((Peek() == 'e' || Peek() == 'E') &&
        (digit(1) || ((Peek(1) == '+' || Peek(1) == '-') && digit(2)))) {
        isFloat = true;
        Advance();
        if (Peek() == '+' || Peek() == '-') Advance();
        while (digit(0)) Advance();
    }
    std::string num(src_.substr(start, pos_ - start));
    if (!isFloat) {
        errno = 0;
        unsigned long long v = std::strtoull(num.c_str(), nullptr, 10);
        if (errno != ERANGE && v <= static_cast<unsigned long long>(INT64_MAX)) {
            t.kind = Tok::IntLit;
            t.ival = static_cast<int64_t>(v);
            return;
        }
    }
    t.kind = Tok::FloatLit;
    t.fval = std::strtod(num.c_str(), nullptr);
}

// A string literal: quoted pieces ('' inside stands for one quote) and #65 or #$41 character
// codes, written next to each other with nothing between, make one string.
void Lexer::ReadString(Token& t) {
    t.kind = Tok::StrLit;
    for (;;) {
        if (Peek() == '\'')
            ReadQuoted(t);
        else if (Peek() == '#')
            ReadCharCode(t);
        else
            return;
    }
}

// 'text' up to its closing quote, on one line.
void Lexer::ReadQuoted(Token& t) {
    Advance();
    for (;;) {
        if (pos_ >= src_.size() || Peek() == '\n') Fail("Texto não terminado", t.line, t.col);
        if (Peek() == '\'') {
            Advance();
            if (Peek() != '\'') return;
            t.text += '\'';  // '' is a quote inside the text
            Advance();
            continue;
        }
        t.text += Peek();
        Advance();
    }
}

// #65 or #$41: one character by its code point, appended in UTF-8 (a lone surrogate becomes
// the replacement character, since UTF-8 cannot hold it).
void Lexer::ReadCharCode(Token& t) {
    Advance();
    bool hex = Peek() == '$';
    if (hex) Advance();
    auto isDigit = [&](char h) {
        return hex ? std::isxdigit(static_cast<unsigned char>(h)) != 0
                   : std::isdigit(static_cast<unsigned char>(h)) != 0;
    };
    uint32_t code = 0;
    bool any = false;
    while (isDigit(Peek())) {
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(HexDigit(Peek()));
        any = true;
        if (code > 0x10FFFF) Fail("Código de caractere inválido", t.line, t.col);
        Advance();
    }
    if (!any) Fail("Código de caractere inválido", t.line, t.col);
    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
    AppendUtf8(t.text, static_cast<char32_t>(code));
}

Token Lexer::Next() {
    SkipSpace();
    Token t;
    t.line = line_;
    t.col = col_;
    if (pos_ >= src_.size()) {
        directives_.CheckClosed();
        t.kind = Tok::End;
        return t;
    }
    char c = Peek();
    if (IsIdentStart(c)) {
        size_t start = pos_;
        while (IsIdentChar(Peek())) Advance();
        t.text.assign(src_.substr(start, pos_ - start));
        t.lower = t.text;
        for (auto& ch : t.lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        auto it = Keywords().find(t.lower);
        t.kind = it == Keywords().end() ? Tok::Ident : it->second;
        return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
        if (c == '$')
            ReadHexNumber(t);
        else
            ReadNumber(t);
        return t;
    }
    if (c == '\'' || c == '#') {
        ReadString(t);
        return t;
    }
    Advance();
    switch (c) {
        case '+': t.kind = Tok::Plus; break;
        case '-': t.kind = Tok::Minus; break;
        case '*': t.kind = Tok::Star; break;
        case '/': t.kind = Tok::Slash; break;
        case '=': t.kind = Tok::Eq; break;
        case '(': t.kind = Tok::LParen; break;
        case ')': t.kind = Tok::RParen; break;
        case '[': t.kind = Tok::LBrack; break;
        case ']': t.kind = Tok::RBrack; break;
        case ',': t.kind = Tok::Comma; break;
        case ';': t.kind = Tok::Semi; break;
        case '@': t.kind = Tok::At; break;
        case '^': t.kind = Tok::Caret; break;
        case '<':
            if (Peek() == '>') {
                Advance();
                t.kind = Tok::Ne;
            } else if (Peek() == '=') {
                Advance();
                t.kind = Tok::Le;
            } else
                t.kind = Tok::Lt;
            break;
        case '>':
            if (Peek() == '=') {
                Advance();
                t.kind = Tok::Ge;
            } else
                t.kind = Tok::Gt;
            break;
        case ':':
            if (Peek() == '=') {
                Advance();
                t.kind = Tok::Assign;
            } else
                t.kind = Tok::Colon;
            break;
        case '.':
            if (Peek() == '.') {
                Advance();
                t.kind = Tok::DotDot;
            } else
                t.kind = Tok::Dot;
            break;
        default: {
            std::string shown(1, c);
            if (static_cast<unsigned char>(c) >= 0x80)
                shown = "\\x" + std::to_string(static_cast<unsigned char>(c));
            Fail("Caractere inválido: '" + shown + "'", t.line, t.col);
        }
    }
    return t;
}

}  // namespace qv::script
