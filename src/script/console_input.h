#pragma once
// Where ReadLn reads from. A program that has a console to read (the command-line runner) sets
// the reader once, before any script runs; the process-wide reader is read-only after that.
// With none set (the service: its programs run unattended) ReadLn finds no input and returns
// at once, leaving its variables empty.
#include <functional>
#include <string>

namespace qv::script {

// Reads the next line without its line break; false at the end of the input.
using LineReader = std::function<bool(std::string& line)>;

void SetConsoleInput(LineReader reader);
bool ReadConsoleLine(std::string& line);

// Where one run is in its input, as Pascal's text files keep it: Read takes from the current
// line and leaves the rest (and its line break) for the next Read; ReadLn drops the rest.
// A text file reads its lines through `source`; the console's cursor has none.
struct InputCursor {
    std::string line;
    size_t pos = 0;
    bool open = false;  // `line` is the current line; its break is not consumed yet
    bool ended = true;  // the current line has a line break (the last line of a file may not)
    LineReader source;  // empty: the console
    // Makes sure a line is current, reading the next one when needed; false at the end.
    bool Open() {
        if (!open) {
            if (!(source ? source(line) : ReadConsoleLine(line))) return false;
            pos = 0;
            open = true;
        }
        return true;
    }
};

}  // namespace qv::script
