#pragma once
// What every program that holds a password does first, before it starts any thread:
//   - it stops being dumpable (PR_SET_DUMPABLE 0): no core dump, and no other process of its
//     user may trace it or read its memory (/proc/PID/mem, environ), so the database password
//     and the SMTP passwords the scripts read stay out of crash dumps and debuggers (root
//     still may attach one);
//   - its arguments are copied (SetProcessArguments) and handed back, and only then is the
//     value after every "-passdb" blanked in the process list.
// The password itself is then resolved with SenhaBanco: the command line, else the
// environment variable QUORVANE_PASSDB, else [Servico] SenhaBanco of the settings file.
#include <string>
#include <vector>

namespace qv {

// The arguments as received (element 0 is the program).
std::vector<std::string> ProtegerProcesso(int argc, char** argv);

}  // namespace qv
