/*
 * Starts child processes for the tests in two ways. StartProcess spawns a binary directly, sends
 * its standard output to a file, lays the caller's environment entries over this process's and
 * returns the pid without waiting. RunCommand hands a command line to the shell through popen,
 * reads all its output, then waits and decodes the exit status.
 */
#include "support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace qv::test {

namespace {

// Yields the part before '='; an entry with no '=' is returned whole, since find gives npos and
// substr stops at the end.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

pid_t StartProcess(const std::vector<std::string>& args, const std::string& stdout_path,
                   const std::vector<std::string>& env) {
    if (args.empty()) throw std::runtime_error("StartProcess: no program");
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        // Entries of env come first, and an inherited entry is kept only when no entry of env has
        // its name: FOO=1 in env hides an inherited FOO=0.
        for (const auto& mine : env) replaced = replaced || NameOf(mine) == NameOf(*e);
        if (!replaced) environment.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a path; it returns an error number
    // instead of setting errno, hence strerror(rc).
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

CommandResult RunCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    CommandResult result{-1, {}};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) result.output.append(buf, n);
    // release() first so the deleter does not close the stream a second time; pclose gives the
    // wait status of the shell.
    int status = pclose(pipe.release());
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

}  // namespace qv::test
