#include "script/language_nodes.h"

#include <cctype>

#include "script/console_input.h"

namespace qv::script {

namespace {
// The next word of `line` from `pos` (blanks skipped).
std::string NextWord(const std::string& line, size_t& pos) {
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    size_t start = pos;
    while (pos < line.size() && !std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    return line.substr(start, pos - start);
}
}  // namespace

Value ReadLnExpr::Eval(Frame& f) {
    std::string line;
    bool got = ReadConsoleLine(line);
    size_t pos = 0;
    for (auto& t : targets) {
        Value* p = t->Ref(f);
        switch (t->type->k) {
            case TK::Int:
            case TK::Enum: {
                std::string w = NextWord(line, pos);
                int64_t v = 0;
                if (!w.empty() && !ParseIntText(w, v))
                    throw EInOutError("Formato numérico inválido na entrada: '" + w + "'");
                *p = Value::Int(v);
                break;
            }
            case TK::Float:
            case TK::Curr:
            case TK::Date: {
                std::string w = NextWord(line, pos);
                double v = 0;
                if (!w.empty() && !ParseFloatText(w, v))
                    throw EInOutError("Formato numérico inválido na entrada: '" + w + "'");
                *p = ConvertTo(Value::Float(v), t->type, *f.x);
                break;
            }
            case TK::Char: {
                if (pos < line.size()) {
                    size_t at = pos;
                    char32_t c = NextCodePoint(line, at);
                    pos = at;
                    *p = CharValue(c);
                } else {
                    *p = CharValue(got ? U' ' : 0);
                }
                break;
            }
            default:
                *p = Value::Str(line.substr(std::min(pos, line.size())));
                pos = line.size();
                break;
        }
    }
    return Value();
}

Value AssertExpr::Eval(Frame& f) {
    if (cond->EvalBool(f)) return Value();
    std::string text = message ? message->Eval(f).AsString() : std::string();
    if (text.empty()) text = "Falha na asserção";
    throw EAssertionFailed(text + " (" + file + ", linha " + std::to_string(line) + ")");
}

}  // namespace qv::script
