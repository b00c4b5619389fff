#pragma once
// Starts a real binary of the project for a test: posix_spawn, so nothing runs in a forked
// copy of a test process whose other threads (the embedded engine's) may hold a lock.
#include <sys/types.h>

#include <string>
#include <vector>

namespace qv::test {

// args[0] is the program's path. Its standard output goes to stdout_path (created or
// truncated); its environment is this process's with env's "NAME=value" entries added or
// replacing those of the same name. Throws std::runtime_error when it cannot start.
pid_t StartProcess(const std::vector<std::string>& args, const std::string& stdout_path,
                   const std::vector<std::string>& env = {});

struct CommandResult {
    int exit_code;       // -1 when the command did not exit normally
    std::string output;  // its standard output (add 2>&1 to the command for the errors too)
};

// Runs a shell command and waits for it. Throws std::runtime_error when it cannot start.
CommandResult RunCommand(const std::string& command);

}  // namespace qv::test
