/*
 * Holds the process-wide line reader that SetConsoleInput installs and ReadConsoleLine calls,
 * dropping a trailing carriage return so CRLF lines read like LF ones.
 */
#include "script/console_input.h"

namespace qv::script {
namespace {
LineReader& Reader() {
    static LineReader reader;
    return reader;
}
}  // namespace

void SetConsoleInput(LineReader reader) { Reader() = std::move(reader); }

bool ReadConsoleLine(std::string& line) {
    line.clear();
    const LineReader& r = Reader();
    if (!r || !r(line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace qv::script
