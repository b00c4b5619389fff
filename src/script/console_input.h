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

}  // namespace qv::script
