#pragma once
// The argument list the process received, numbered from 1 as the platform's ParamStr
// numbers it (0 is the program itself). main() records it once; tests install their own.
#include <string>
#include <vector>

namespace qv {

void SetProcessArguments(int argc, char** argv);
// args[0] is the program, args[1..] the arguments.
void SetProcessArguments(std::vector<std::string> args);

// Argument i (1-based); 0 is the program; an index beyond the last reads as "".
std::string ProcessArguments(int index);
// Number of arguments, not counting the program.
int ProcessArgumentCount();

}  // namespace qv
