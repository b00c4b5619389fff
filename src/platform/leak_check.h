#pragma once
// In a build with the address sanitizer, runs its leak check now instead of at exit; in any
// other build it does nothing.
//
// The Firebird engine ends its threads from the process's exit handlers, so at exit they may
// still be ending while the leak checker stops the world to scan the process, and the checker
// crashes on a thread that is half gone. Call this once the process is done with its work
// and its own threads are joined, after shutting the database client down so that the
// engine's threads are gone too; the check at exit is then skipped.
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
