#pragma once
// In a build with the address sanitizer, runs its leak check now instead of at exit; in any
// other build it does nothing.
//
// The check then runs at a known point of a quiet process: after the process's own threads
// are joined and the database client is shut down (the embedded engine's threads gone),
// rather than from the exit handlers while libraries are still ending theirs. The check at
// exit is then skipped.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qv {

inline void CheckLeaksBeforeExit() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

}  // namespace qv
