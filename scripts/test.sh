#!/usr/bin/env bash
# Builds Sokuro twice and runs every test in both trees:
#   build/test  gcc, warnings as errors;
#   build/asan  clang with AddressSanitizer, UndefinedBehaviorSanitizer and
#               LeakSanitizer, plus a short run of each fuzz target.
# Fails when anything fails in either tree.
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

# Any sanitizer report ends the process with a failure; leaks are reported at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

status=0
echo "== gcc tree =="
(cd "$gcc_tree" && ctest --output-on-failure --timeout 300 -j2) || status=1
echo "== sanitizer tree =="
(cd "$asan_tree" && ctest --output-on-failure --timeout 300 -j2) || status=1
exit $status
