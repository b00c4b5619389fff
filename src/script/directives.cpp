/*
 * Applies conditional-compilation directives to a stack of open conditions and a set of defined
 * symbols. Apply splits a directive body into upper-cased words with Words. IFDEF, IFNDEF and IF
 * push an Open entry through Begin, ELSE and ELSEIF update the top entry, and ENDIF and IFEND pop
 * it. DEFINE, UNDEF and the I-check switch act only while the text is compiled. IF and ELSEIF
 * conditions are parsed by IfExpr, Or over And over Unary, and CheckClosed at the end reports the
 * innermost condition still open.
 */
#include "script/directives.h"

#include <cctype>

#include "script/lexer.h"

namespace qv::script {
namespace {

std::string Upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Words and single symbols of a directive's text.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}
    // Skips white space, then returns a run of letters, digits and underscores, or else one other
    // character, upper-cased; an empty string marks the end. "defined(x)" reads as DEFINED, (, X,
    // ).
    std::string Next() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return {};
        size_t start = pos_;
        if (IsWordChar(text_[pos_])) {
            while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
        } else {
            ++pos_;
        }
        return Upper(text_.substr(start, pos_ - start));
    }
    std::string Peek() {
        size_t saved = pos_;
        std::string w = Next();
        pos_ = saved;
        return w;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// {$IF} expressions: defined(X), not, and, or, parentheses. Anything else (constants,
// CompilerVersion, declared(...)) is false. Nesting (not, parentheses) is bounded so that a
// hostile condition cannot exhaust the stack.
struct IfExpr {
    static constexpr int kMaxNesting = 100;
    Words& w;
    const std::unordered_set<std::string>& defined;
    int line, col;
    int nesting = 0;
    struct Level {
        IfExpr& e;
        explicit Level(IfExpr& expr) : e(expr) {
            if (++e.nesting > kMaxNesting)
                throw CompileError{"Condição de diretiva aninhada demais", e.line, e.col};
        }
        ~Level() { --e.nesting; }
    };
    bool Or() {
        bool v = And();
        while (w.Peek() == "OR") {
            w.Next();
            // The right operand is parsed before it is combined, so its words are always consumed;
            // v || And() would short-circuit and leave them for the next Peek.
            v = And() || v;
        }
        return v;
    }
    bool And() {
        bool v = Unary();
        while (w.Peek() == "AND") {
            w.Next();
            v = Unary() && v;
        }
        return v;
    }
    bool Unary() {
        Level level(*this);
        std::string t = w.Next();
        if (t == "NOT") return !Unary();
        if (t == "(") {
            bool v = Or();
            if (w.Peek() == ")") w.Next();
            return v;
        }
        if (t == "DEFINED" && w.Peek() == "(") {
            w.Next();
            std::string name = w.Next();
            if (w.Peek() == ")") w.Next();
            return defined.count(name) > 0;
        }
        if (t == "TRUE") return true;
        // an operand we do not evaluate: skip a comparison that follows it
        while (!w.Peek().empty() && w.Peek() != "AND" && w.Peek() != "OR" && w.Peek() != ")")
            w.Next();
        return false;
    }
};

}  // namespace

Directives::Directives() { defined_.insert("UNICODE"); }

void Directives::Begin(bool condition, int line, int col) {
    // A condition nested in a skipped branch stays inactive whatever its test says; outerActive
    // records this so a later ELSE cannot switch it on.
    bool outer = !Skipping();
    open_.push_back(Open{outer && condition, outer, condition, false, line, col});
}

bool Directives::Evaluate(std::string_view expr, int line, int col) const {
    Words w(expr);
    return IfExpr{w, defined_, line, col}.Or();
}

void Directives::Apply(std::string_view body, int line, int col) {
    Words w(body);
    std::string name = w.Next();
    auto symbol = [&] { return w.Next(); };
    if (name == "IFDEF") {
        Begin(defined_.count(symbol()) > 0, line, col);
    } else if (name == "IFNDEF") {
        Begin(defined_.count(symbol()) == 0, line, col);
    } else if (name == "IF") {
        size_t at = body.find_first_of(" \t\r\n");
        // In a skipped branch the expression is never evaluated, so a malformed or deeply nested
        // one there cannot throw.
        Begin(!Skipping() && at != std::string_view::npos && Evaluate(body.substr(at), line, col),
              line, col);
    } else if (name == "ELSE" || name == "ELSEIF") {
        if (open_.empty() || open_.back().sawElse)
            throw CompileError{"{$" + name + "} sem {$IFDEF} correspondente", line, col};
        Open& o = open_.back();
        // A branch is taken only if no earlier branch of this condition was: for IF A ELSEIF B
        // ELSE with A true, neither later branch compiles, and B is never evaluated.
        bool take = !o.taken;
        if (name == "ELSEIF") {
            size_t at = body.find_first_of(" \t\r\n");
            take = take && at != std::string_view::npos && Evaluate(body.substr(at), line, col);
        } else {
            o.sawElse = true;
        }
        o.active = o.outerActive && take;
        o.taken = o.taken || take;
    } else if (name == "ENDIF" || name == "IFEND") {
        if (open_.empty())
            throw CompileError{"{$" + name + "} sem {$IFDEF} correspondente", line, col};
        open_.pop_back();
    } else if (Skipping()) {
        return;  // DEFINE and UNDEF in a branch that is not compiled do nothing
    } else if (name == "DEFINE") {
        defined_.insert(symbol());
    } else if (name == "UNDEF") {
        defined_.erase(symbol());
    } else if (name == "I" || name == "IOCHECKS") {  // {$I name} includes a file: ignored
        std::string state = symbol();
        if (state == "-" || state == "OFF") ioChecks_ = false;
        if (state == "+" || state == "ON") ioChecks_ = true;
    }
}

void Directives::CheckClosed() const {
    if (!open_.empty())
        throw CompileError{"{$IFDEF} sem {$ENDIF} correspondente", open_.back().line,
                           open_.back().col};
}

}  // namespace qv::script
