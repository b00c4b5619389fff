#include "platform/process_args.h"

#include <mutex>

namespace qv {
namespace {
std::mutex& ArgsMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& Args() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

void SetProcessArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    SetProcessArguments(std::move(args));
}

void SetProcessArguments(std::vector<std::string> args) {
    std::lock_guard<std::mutex> lock(ArgsMutex());
    Args() = std::move(args);
}

std::string ProcessArguments(int index) {
    std::lock_guard<std::mutex> lock(ArgsMutex());
    if (index < 0 || static_cast<size_t>(index) >= Args().size()) return {};
    return Args()[static_cast<size_t>(index)];
}

int ProcessArgumentCount() {
    std::lock_guard<std::mutex> lock(ArgsMutex());
    return Args().empty() ? 0 : static_cast<int>(Args().size()) - 1;
}

}  // namespace qv
