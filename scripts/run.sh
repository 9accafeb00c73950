#!/usr/bin/env bash
# Builds Sokuro (release) and starts the desktop program. Arguments go to it.
# Without a display it says so and names the headless scanner, sokuro-scan,
# which this build also makes: build/release/cli/sokuro-scan [-r] FOLDER
# Usage: scripts/run.sh [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What building needs, and what running needs beyond it: the SVG pictures, a
# Japanese font, Qt's Japanese texts for its own buttons and xdg-open, which
# opens a folder in the desktop's file manager. Nothing of the test tools.
"$root/scripts/deps.sh" --build libqt6svg6 fonts-noto-cjk qt6-translations-l10n xdg-utils
build="$root/build/release"
if [[ ! -x $build/app/sokuro ]]; then
  echo "Building Sokuro in $build (the first build takes a few minutes)..." >&2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF \
  -DSOKURO_BUILD_BENCH=OFF >/dev/null
# Ninja's own progress ([done/total] and the file) shows while it builds.
cmake --build "$build" --target sokuro sokuro-scan >&2
exec "$build/app/sokuro" "$@"
