#pragma once
// Where the running program lives. The service keeps its log, memory file and Launcher.ini
// beside the executable.
#include <string>
#include <string_view>

namespace qv {

// Full path of the running executable (/proc/self/exe).
std::string ExecutablePath();
// Folder of the running executable, without a trailing separator.
std::string ExecutableDir();
// File name of the running executable, without its folder.
std::string ExecutableName();

// A path as the file system takes it: scripts write Windows paths, so every "\\" becomes "/".
std::string SystemPath(std::string_view path);

// For tests: pretend the executable lives in this folder (empty restores the real one).
void SetExecutableDirForTesting(const std::string& dir);

}  // namespace qv
