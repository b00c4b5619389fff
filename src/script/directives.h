#pragma once
// Conditional compilation: the directives written as comments ({$IFDEF X} or (*$IFDEF X*))
// that choose which parts of the source the compiler reads. The lexer hands every directive
// comment here and, while Skipping(), reads past the source without making tokens. Directives
// that do not choose text ({$MODE DELPHI}, {$H+}, {$APPTYPE CONSOLE}, {$R *.res}...) are read
// and ignored.
//
// Symbols defined before the first line: UNICODE (strings are Unicode, as in the Delphi
// versions the stored scripts come from). Nothing names the operating system: the scripts ran
// under the ERP's script engine, not as Windows programs, so a branch for Windows would call
// what is not here.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::script {

class Directives {
public:
    Directives();
    // The text between "{$" (or "(*$") and the closing brace; throws CompileError for an
    // {$ELSE} or {$ENDIF} without its {$IFDEF}.
    void Apply(std::string_view body, int line, int col);
    // True while the text read is in a branch that is not compiled.
    bool Skipping() const { return !open_.empty() && !open_.back().active; }
    // Throws CompileError when a condition is still open at the end of the text.
    void CheckClosed() const;
    // {$I+} (the default) or {$I-}: whether a failed text-file operation raises.
    bool IoChecks() const { return ioChecks_; }

private:
    struct Open {
        bool active;       // this branch is compiled
        bool outerActive;  // the text around the condition is compiled
        bool taken;        // some branch of this condition was compiled already
        bool sawElse;
        int line, col;
    };
    void Begin(bool condition, int line, int col);
    bool Evaluate(std::string_view expr, int line, int col) const;
    std::unordered_set<std::string> defined_;
    std::vector<Open> open_;
    bool ioChecks_ = true;
};

}  // namespace qv::script
