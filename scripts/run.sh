#!/usr/bin/env bash
# Builds Sokuro (release) and starts the desktop program. Arguments go to it.
# Without a display it says so and names the headless scanner, sokuro-scan,
# which this build also makes: build/release/cli/sokuro-scan [-r] FOLDER
# Usage: scripts/run.sh [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What users need beyond the build: the SVG pictures, a Japanese font and
# xdg-open, which opens a folder in the desktop's file manager.
"$root/scripts/deps.sh" libqt6svg6 fonts-noto-cjk xdg-utils
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF \
  -DSOKURO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target sokuro sokuro-scan >/dev/null
exec "$build/app/sokuro" "$@"
