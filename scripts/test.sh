#!/usr/bin/env bash
# Builds Sokuro in three trees and runs the tests:
#   build/test  gcc, warnings as errors: every test;
#   build/asan  clang with AddressSanitizer, UndefinedBehaviorSanitizer and
#               LeakSanitizer: every test, plus a short run of each fuzz target;
#   build/tsan  clang with ThreadSanitizer: the engine's and the platform's
#               tests, where the reader threads are.
# Fails when anything fails in any tree.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"

gcc_tree="$root/build/test"
asan_tree="$root/build/asan"
cmake -S "$root" -B "$gcc_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOKURO_WERROR=ON
cmake --build "$gcc_tree"
cmake -S "$root" -B "$asan_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOKURO_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSOKURO_SANITIZE=ON -DSOKURO_FUZZ=ON
cmake --build "$asan_tree"
tsan_tree="$root/build/tsan"
cmake -S "$root" -B "$tsan_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOKURO_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSOKURO_TSAN=ON \
  -DSOKURO_BUILD_GUI=OFF -DSOKURO_BUILD_BENCH=OFF
cmake --build "$tsan_tree" --target engine_tests platform_tests

# Any sanitizer report ends the process with a failure; leaks are reported at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

status=0
echo "== gcc tree =="
(cd "$gcc_tree" && ctest --output-on-failure --timeout 300 -j2) || status=1
echo "== sanitizer tree =="
(cd "$asan_tree" && ctest --output-on-failure --timeout 300 -j2) || status=1
echo "== ThreadSanitizer tree =="
for suite in engine/engine_tests platform/platform_tests; do
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" timeout 900 \
    "$tsan_tree/tests/$suite" --gtest_brief=1 || status=1
done
exit $status
