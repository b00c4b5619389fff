#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the sanitizer builds (address +
# undefined: the whole suite; thread: the tests of the parts that run threads, see below).
# QV_SKIP_SANITIZE=1 runs the normal build only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/setup.sh build
scripts/check-format.sh
(cd build && ctest --output-on-failure -j "$jobs" --timeout 900)

if [ "${QV_SKIP_SANITIZE:-0}" != 1 ]; then
  scripts/setup.sh build-asan -DQV_SANITIZE=address,undefined -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  # intercept_tls_get_addr=0: the leak checker's tracking of dynamically allocated TLS blocks
  # (those of libraries loaded at run time, here Firebird's engine and plugins) guesses the
  # block's bounds from a header layout this glibc no longer has; when a block happens to
  # start 16 bytes into a page it reads garbage bounds and the checker crashes scanning them.
  # Without the tracking those blocks are not scanned, and what the engine allocates is
  # suppressed in lsan.supp anyway.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 1800)

  # The thread sanitizer slows a run many times over and the embedded database more still, so
  # CI runs it on the tests of the parts where threads meet: the interpreter (instances side
  # by side, the shared standard library), the script host and the service (scheduler and
  # executor threads). Only what those tests need is built.
  cmake -S . -B build-tsan -G Ninja -DQV_SANITIZE=thread -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-tsan -j "$jobs" --target test_script test_scripthost test_service fuzz_script_replay \
    quorvanescript quorvaneservice
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizer/tsan.supp
  (cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 1800 -L '^(script|scripthost|service)$')
fi
