#!/usr/bin/env bash
# Builds Sokuro with warnings as errors and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOKURO_WERROR=ON
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 300 -j2
