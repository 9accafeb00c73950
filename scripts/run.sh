#!/usr/bin/env bash
# Builds Sokuro (release) and scans the folder given on the command line.
# Usage: scripts/run.sh [-r] [--format text|jsonl] FOLDER
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target sokuro-scan >/dev/null
exec "$build/cli/sokuro-scan" "$@"
