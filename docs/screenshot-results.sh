#!/usr/bin/env bash
# Takes a screenshot of a window holding findings of all three kinds, under Xvfb:
#   xvfb-run -a -s "-screen 0 900x560x24" docs/screenshot-results.sh [PROGRAM] [OUTPUT.png]
# The home folder is the sample one of docs/window.sh.
# Needs xdotool, ImageMagick, python3, unshare and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
enter_sample_home "$@"
program=$(realpath "${1:-build/dev/app/sokuro}")
output=${2:-docs/screenshots/results-three-kinds.png}
start_on_sample_folder "$program" 860 480
# Open each file item (one finding each): click the first, then the keyboard.
xdotool mousemove 300 88 click 1
sleep 0.3
xdotool key Right Down Down Right Down Down Right
xdotool mousemove 700 470
sleep 1
capture_main_window "$output"
kill "$pid"
