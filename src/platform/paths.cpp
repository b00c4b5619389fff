#include "platform/paths.h"

#include <unistd.h>
#include <mutex>

#include <climits>

namespace qv {
namespace {
std::mutex& OverrideMutex() {
    static std::mutex m;
    return m;
}
std::string& OverrideDir() {
    static std::string dir;
    return dir;
}
}  // namespace

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableDir() {
    {
        std::lock_guard<std::mutex> lock(OverrideMutex());
        if (!OverrideDir().empty()) return OverrideDir();
    }
    std::string path = ExecutablePath();
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExecutableName() {
    std::string path = ExecutablePath();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SetExecutableDirForTesting(const std::string& dir) {
    std::lock_guard<std::mutex> lock(OverrideMutex());
    OverrideDir() = dir;
}

std::string SystemPath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace qv
