// The text form of component streams: a tokenizer (identifiers, numbers with their float
// suffixes, strings of quoted runs and #nnn characters, symbols) and a recursive parser of
// objects, properties and values, each level counted against the nesting limit.
#include <charconv>
#include <cmath>

#include "platform/text.h"
#include "reports/delphi_stream_detail.h"

namespace qv::report::delphi::detail {

namespace {

enum class Tok : uint8_t { End, Ident, Integer, Float, String, Symbol };

struct Token {
    Tok type = Tok::End;
    std::string text;  // identifier, decoded string, or the symbol
    int64_t integer = 0;
    uint64_t magnitude = 0;  // integers as read, before a sign is applied
    double number = 0;
    char suffix = 0;  // of floats: 's' single, 'c' currency, 'd' date, 0 otherwise
    int line = 1, column = 1;
};

class TextReader {
public:
    explicit TextReader(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        // A NUL ends the text, as it does for the format's own parser.
        size_t nul = text.find('\0');
        if (nul != std::string_view::npos) text = text.substr(0, nul);
        // Text from a newer writer is ASCII or UTF-8; an older one wrote its code page.
        s_ = IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
    }

    Object Read() {
        Next();
        if (!IsObjectWord(tok_)) Fail("esperado \"object\", \"inherited\" ou \"inline\"");
        Object root;
        ReadObject(root, 0);
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const { FailAt(tok_.line, tok_.column, why); }
    [[noreturn]] void FailAt(int line, int column, const std::string& why) const {
        std::string where = ctx_.Describe();
        throw EStreamError("fluxo de componentes Delphi inválido na linha " + std::to_string(line) +
                           ", coluna " + std::to_string(column) +
                           (where.empty() ? "" : " (em " + where + ")") + ": " + why);
    }

    void Count() {
        if (++elements_ > kMaxElements) Fail("elementos demais no fluxo");
    }

    // ---- characters ----

    bool AtEnd() const { return p_ >= s_.size(); }
    char Ch(size_t ahead = 0) const { return p_ + ahead < s_.size() ? s_[p_ + ahead] : '\0'; }
    void Advance() {
        if (s_[p_] == '\n') {
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(s_[p_]) & 0xC0) != 0x80) {
            ++column_;
        }
        ++p_;
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHex(char c) {
        return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static int HexValue(char c) {
        if (IsDigit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    }
    static bool IsIdentStart(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
               (static_cast<unsigned char>(c) & 0x80) != 0;
    }
    static bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

    void SkipBlanks() {
        while (!AtEnd() && static_cast<unsigned char>(Ch()) <= ' ') Advance();
    }

    // ---- tokens ----

    void Next() {
        SkipBlanks();
        tok_ = Token{};
        tok_.line = line_;
        tok_.column = column_;
        if (AtEnd()) return;
        char c = Ch();
        if (IsIdentStart(c)) {
            tok_.type = Tok::Ident;
            while (!AtEnd() && IsIdentChar(Ch())) {
                tok_.text += Ch();
                Advance();
            }
        } else if (IsDigit(c) || c == '$') {
            Number();
        } else if (c == '\'' || c == '#') {
            String();
        } else {
            tok_.type = Tok::Symbol;
            tok_.text = std::string(1, c);
            if ((static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) ||
                std::string_view("=:[](){}<>,+-.").find(c) == std::string_view::npos)
                Fail("caractere inesperado (código " +
                     std::to_string(static_cast<unsigned char>(c)) + ")");
            Advance();
        }
    }

    void Number() {
        tok_.type = Tok::Integer;
        if (Ch() == '$') {
            Advance();
            if (!IsHex(Ch())) Fail("número hexadecimal sem dígitos");
            uint64_t v = 0;
            while (IsHex(Ch())) {
                if (v >> 60) Fail("número hexadecimal grande demais");
                v = (v << 4) | static_cast<uint64_t>(HexValue(Ch()));
                Advance();
            }
            tok_.magnitude = v;
            tok_.integer = static_cast<int64_t>(v);
            return;
        }
        std::string digits;
        bool isFloat = false;
        while (IsDigit(Ch())) {
            digits += Ch();
            Advance();
        }
        if (Ch() == '.' && IsDigit(Ch(1))) {
            isFloat = true;
            digits += Ch();
            Advance();
            while (IsDigit(Ch())) {
                digits += Ch();
                Advance();
            }
        }
        if ((Ch() == 'e' || Ch() == 'E') &&
            (IsDigit(Ch(1)) || ((Ch(1) == '+' || Ch(1) == '-') && IsDigit(Ch(2))))) {
            isFloat = true;
            digits += 'e';
            Advance();
            if (Ch() == '+' || Ch() == '-') {
                digits += Ch();
                Advance();
            }
            while (IsDigit(Ch())) {
                digits += Ch();
                Advance();
            }
        }
        char suffix = Ch();
        if (std::string_view("sScCdDfF").find(suffix) != std::string_view::npos && suffix != 0) {
            isFloat = true;
            tok_.suffix = static_cast<char>(suffix | 0x20);
            if (tok_.suffix == 'f') tok_.suffix = 0;
            Advance();
        }
        if (IsIdentChar(Ch())) Fail("número malformado");
        if (isFloat) {
            tok_.type = Tok::Float;
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), tok_.number);
            if (r.ec != std::errc() || !std::isfinite(tok_.number)) Fail("número fora da faixa");
            return;
        }
        uint64_t v = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (r.ec != std::errc() || v > uint64_t{1} << 63) Fail("número inteiro grande demais");
        tok_.magnitude = v;
        tok_.integer = static_cast<int64_t>(v);
    }

    // Quoted runs and #nnn characters, written side by side: 'Linha'#13#10'Outra'.
    void String() {
        tok_.type = Tok::String;
        Utf16Builder units(tok_.text);
        for (;;) {
            if (Ch() == '\'') {
                Advance();
                for (;;) {
                    if (AtEnd() || Ch() == '\n' || Ch() == '\r')
                        Fail("texto sem o apóstrofo final");
                    if (Ch() == '\'') {
                        if (Ch(1) != '\'') break;
                        Advance();
                    }
                    units.Flush();
                    tok_.text += Ch();
                    Advance();
                }
                Advance();
            } else if (Ch() == '#') {
                Advance();
                uint64_t code = 0;
                if (Ch() == '$') {
                    Advance();
                    if (!IsHex(Ch())) Fail("caractere \"#$\" sem dígitos");
                    while (IsHex(Ch())) {
                        code = code * 16 + static_cast<uint64_t>(HexValue(Ch()));
                        if (code > 0x10FFFF) Fail("caractere fora da faixa");
                        Advance();
                    }
                } else {
                    if (!IsDigit(Ch())) Fail("caractere \"#\" sem dígitos");
                    while (IsDigit(Ch())) {
                        code = code * 10 + static_cast<uint64_t>(Ch() - '0');
                        if (code > 0x10FFFF) Fail("caractere fora da faixa");
                        Advance();
                    }
                }
                if (code >= 0x80 && code <= 0x9F) {
                    units.Flush();
                    tok_.text += Cp1252ToUtf8(std::string(1, static_cast<char>(code)));
                } else if (code > 0xFFFF) {
                    units.Flush();
                    AppendUtf8(tok_.text, static_cast<char32_t>(code));
                } else {
                    units.Add(static_cast<char32_t>(code));
                }
            } else {
                break;
            }
        }
        units.Flush();
    }

    static bool IsWord(const Token& t, std::string_view w) {
        return t.type == Tok::Ident && SameText(t.text, w);
    }
    static bool IsObjectWord(const Token& t) {
        return IsWord(t, "object") || IsWord(t, "inherited") || IsWord(t, "inline");
    }
    bool IsSymbol(char c) const { return tok_.type == Tok::Symbol && tok_.text[0] == c; }

    // The token after the current one, without consuming anything.
    Token PeekNext() {
        size_t p = p_;
        int line = line_, column = column_;
        Token current = tok_;
        Next();
        Token next = tok_;
        tok_ = current;
        p_ = p;
        line_ = line;
        column_ = column;
        return next;
    }

    void Expect(char symbol) {
        if (!IsSymbol(symbol)) Fail(std::string("esperado \"") + symbol + "\"");
        Next();
    }

    std::string ExpectIdent(const char* what) {
        if (tok_.type != Tok::Ident) Fail(std::string("esperado ") + what);
        std::string s = tok_.text;
        Next();
        return s;
    }

    // Name.Name.Name
    std::string DottedIdent(const char* what) {
        std::string s = ExpectIdent(what);
        while (IsSymbol('.')) {
            Next();
            s += "." + ExpectIdent(what);
        }
        return s;
    }

    int64_t OrderModifier() {
        Next();  // '['
        bool negative = IsSymbol('-');
        if (negative) Next();
        if (tok_.type != Tok::Integer) Fail("esperado um número inteiro");
        int64_t v = SignedInteger(negative);
        Next();
        Expect(']');
        return v;
    }

    int64_t SignedInteger(bool negative) {
        if (!negative && tok_.magnitude > static_cast<uint64_t>(INT64_MAX))
            Fail("número inteiro grande demais");
        return negative ? static_cast<int64_t>(0 - tok_.magnitude) : tok_.integer;
    }

    void ReadObject(Object& o, int depth) {
        if (depth > kMaxDepth)
            Fail("objetos aninhados demais (mais de " + std::to_string(kMaxDepth) + " níveis)");
        Count();
        int line = tok_.line, column = tok_.column;
        o.origin = IsWord(tok_, "inherited") ? Origin::Inherited
                   : IsWord(tok_, "inline")  ? Origin::Inline
                                             : Origin::Object;
        Next();
        std::string first = ExpectIdent("o nome do objeto ou da classe");
        if (IsSymbol(':')) {
            Next();
            o.name = first;
            o.className = ExpectIdent("o nome da classe");
        } else {
            o.className = first;
        }
        if (IsSymbol('[')) o.childPosition = OrderModifier();
        ctx_.Enter(Label(o) + ": " + o.className);
        for (;;) {
            if (tok_.type == Tok::End)
                FailAt(line, column, "falta o \"end\" do objeto que começa aqui");
            if (IsWord(tok_, "end")) {
                Next();
                break;
            }
            if (IsObjectWord(tok_)) {
                Token next = PeekNext();
                if (!(next.type == Tok::Symbol && (next.text == "=" || next.text == "."))) {
                    o.children.emplace_back();
                    ReadObject(o.children.back(), depth + 1);
                    continue;
                }
            }
            Count();
            o.properties.push_back(ReadProperty(depth));
        }
        ctx_.Leave();
    }

    Property ReadProperty(int depth) {
        Property p;
        p.name = DottedIdent("o nome de uma propriedade, um objeto ou \"end\"");
        ctx_.property = p.name;
        Expect('=');
        ReadValue(p.value, depth);
        ctx_.property.clear();
        return p;
    }

    void ReadValue(Value& v, int depth) {
        if (depth > kMaxDepth)
            Fail("valores aninhados demais (mais de " + std::to_string(kMaxDepth) + " níveis)");
        Count();
        bool negative = false;
        if (IsSymbol('-') || IsSymbol('+')) {
            negative = IsSymbol('-');
            Next();
            if (tok_.type != Tok::Integer && tok_.type != Tok::Float)
                Fail("esperado um número depois do sinal");
        }
        switch (tok_.type) {
            case Tok::End: Fail("o texto termina antes do valor");
            case Tok::Integer:
                v.kind = ValueKind::Integer;
                v.integer = SignedInteger(negative);
                Next();
                return;
            case Tok::Float:
                v.kind = tok_.suffix == 's'   ? ValueKind::Single
                         : tok_.suffix == 'c' ? ValueKind::Currency
                         : tok_.suffix == 'd' ? ValueKind::Date
                                              : ValueKind::Float;
                v.number = negative ? -tok_.number : tok_.number;
                Next();
                return;
            case Tok::String:
                v.kind = ValueKind::String;
                v.text = tok_.text;
                Next();
                // 'first part' +
                //   'second part'
                while (IsSymbol('+')) {
                    Next();
                    if (tok_.type != Tok::String) Fail("esperado um texto depois de \"+\"");
                    v.text += tok_.text;
                    Next();
                }
                return;
            case Tok::Ident: {
                std::string id = DottedIdent("um identificador");
                if (SameText(id, "True") || SameText(id, "False")) {
                    v.kind = ValueKind::Boolean;
                    v.boolean = SameText(id, "True");
                } else if (SameText(id, "nil")) {
                    v.kind = ValueKind::Nil;
                } else if (SameText(id, "Null")) {
                    v.kind = ValueKind::Null;
                } else {
                    v.kind = ValueKind::Identifier;
                    v.text = std::move(id);
                }
                return;
            }
            case Tok::Symbol: break;
        }
        switch (tok_.text[0]) {
            case '[':
                v.kind = ValueKind::Set;
                Next();
                while (!IsSymbol(']')) {
                    Count();
                    if (tok_.type == Tok::Integer)
                        v.elements.push_back(std::to_string(tok_.integer));
                    else if (tok_.type == Tok::Ident)
                        v.elements.push_back(tok_.text);
                    else
                        Fail("esperado um elemento do conjunto ou \"]\"");
                    Next();
                    if (IsSymbol(',')) {
                        Next();
                        if (IsSymbol(']')) Fail("esperado um elemento do conjunto");
                    } else if (!IsSymbol(']')) {
                        Fail("esperado \",\" ou \"]\"");
                    }
                }
                Next();
                return;
            case '(':
                v.kind = ValueKind::List;
                Next();
                while (!IsSymbol(')')) {
                    v.list.emplace_back();
                    ReadValue(v.list.back(), depth + 1);
                }
                Next();
                return;
            case '{': Binary(v); return;
            case '<':
                v.kind = ValueKind::Collection;
                Next();
                while (!IsSymbol('>')) {
                    Count();
                    if (!IsWord(tok_, "item")) Fail("esperado \"item\" ou \">\"");
                    Next();
                    CollectionItem item;
                    if (IsSymbol('[')) item.order = OrderModifier();
                    std::string property = ctx_.property;
                    ctx_.Enter(property + "[" + std::to_string(v.items.size()) + "]");
                    ctx_.property.clear();
                    while (!IsWord(tok_, "end")) {
                        if (tok_.type == Tok::End) Fail("falta o \"end\" do item");
                        Count();
                        item.properties.push_back(ReadProperty(depth + 1));
                    }
                    ctx_.Leave();
                    ctx_.property = property;
                    Next();
                    v.items.push_back(std::move(item));
                }
                Next();
                return;
            default: Fail("esperado um valor");
        }
    }

    // { 0A1B ... } over any number of lines; the current token is '{'.
    void Binary(Value& v) {
        v.kind = ValueKind::Binary;
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (AtEnd()) Fail("falta o \"}\" dos dados binários");
            char c = Ch();
            if (c == '}') break;
            if (!IsHex(c)) {
                tok_.line = line_;
                tok_.column = column_;
                Fail("dígito hexadecimal inválido nos dados binários");
            }
            if (high < 0) {
                high = HexValue(c);
            } else {
                v.text += static_cast<char>(high * 16 + HexValue(c));
                high = -1;
            }
            Advance();
        }
        if (high >= 0) Fail("dados binários com um número ímpar de dígitos");
        Advance();  // '}'
        Next();
    }

    std::string s_;
    size_t p_ = 0;
    int line_ = 1, column_ = 1;
    Token tok_;
    size_t elements_ = 0;
    Context ctx_;
};

}  // namespace

Object ReadText(std::string_view text) { return TextReader(text).Read(); }

}  // namespace qv::report::delphi::detail
