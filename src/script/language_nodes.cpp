/*
 * Runs Read/ReadLn and Assert: Eval picks the console cursor or a text file's cursor, and ReadFrom
 * fills each target by its type from the current line, numbers through NextWord. A failed file
 * read raises when check is set; otherwise its code is stored in ioResult.
 */
#include "script/language_nodes.h"

#include <cctype>

#include "script/console_input.h"
#include "script/text_file_nodes.h"

namespace qv::script {

namespace {
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The next word of the input (blanks and line breaks skipped); empty at the end of the input.
std::string NextWord(InputCursor& in) {
    for (;;) {
        // When Open fails the input is over and the word is empty.
        if (!in.Open()) return {};
        while (in.pos < in.line.size() && Blank(in.line[in.pos])) ++in.pos;
        if (in.pos < in.line.size()) break;
        in.open = false;  // the line break is a blank too
    }
    size_t start = in.pos;
    while (in.pos < in.line.size() && !Blank(in.line[in.pos])) ++in.pos;
    return in.line.substr(start, in.pos - start);
}
}  // namespace

Value ReadLnExpr::Eval(Frame& f) {
    if (!file) {
        ReadFrom(f.x->input, f);
        return Value();
    }
    TextFileData* tf = FileOf(f, *file);
    // Without file data the code 103 stands in for CheckInput; Eval returns early when RunIo
    // reports false.
    if (!RunIo(*f.x, check, [&] { return tf ? tf->CheckInput() : 103; })) return Value();
    try {
        ReadFrom(tf->cursor, f);
    } catch (const EInOutCode& e) {
        // The exception aborts the loop, so with check off the remaining targets keep their
        // values.
        if (check) throw;
        f.x->ioResult = e.code();
    }
    return Value();
}

void ReadLnExpr::ReadFrom(InputCursor& in, Frame& f) {
    for (auto& t : targets) {
        Value* p = t->Ref(f);
        switch (t->type->k) {
            case TK::Int:
            case TK::Enum: {
                std::string w = NextWord(in);
                int64_t v = 0;
                // An empty word, at the end of the input, stores 0 rather than failing.
                if (!w.empty() && !ParseIntText(w, v))
                    throw EInOutCode(106, "Formato numérico inválido na entrada: '" + w + "'");
                *p = Value::Int(v);
                break;
            }
            case TK::Float:
            case TK::Curr:
            case TK::Date: {
                std::string w = NextWord(in);
                double v = 0;
                if (!w.empty() && !ParseFloatText(w, v))
                    throw EInOutCode(106, "Formato numérico inválido na entrada: '" + w + "'");
                *p = ConvertTo(Value::Float(v), t->type, *f.x);
                break;
            }
            case TK::Char: {
                if (!in.Open()) {
                    *p = CharValue(0x1A);  // end of the input
                } else if (in.pos < in.line.size()) {
                    *p = CharValue(NextCodePoint(in.line, in.pos));
                } else {
                    in.open = false;  // the line break itself
                    *p = CharValue(U'\n');
                }
                break;
            }
            default:
                if (!in.Open()) {
                    *p = Value::Str(std::string());
                    break;
                }
                *p = Value::Str(in.line.substr(std::min(in.pos, in.line.size())));
                in.pos = in.line.size();
                break;
        }
    }
    // Read leaves the cursor mid-line for the next read; ReadLn closes the line.
    if (newline) {
        in.Open();  // ReadLn without a current line skips the next one
        in.open = false;
    }
}

Value AssertExpr::Eval(Frame& f) {
    if (cond->EvalBool(f)) return Value();
    std::string text = message ? message->Eval(f).AsString() : std::string();
    if (text.empty()) text = "Falha na asserção";
    throw EAssertionFailed(text + " (" + file + ", linha " + std::to_string(line) + ")");
}

}  // namespace qv::script
