#!/usr/bin/env bash
# Takes a screenshot of the options dialog opened from the menu bar, over the
# main window, under Xvfb, in the sample home folder of docs/window.sh:
#   xvfb-run -a -s "-screen 0 800x500x24" docs/screenshot-options.sh [PROGRAM] [OUTPUT.png]
# Needs xdotool, ImageMagick, python3, unshare and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
enter_sample_home "$@"
program=$(realpath "${1:-build/dev/app/sokuro}")
output=${2:-docs/screenshots/options.png}
start_on_sample_folder "$program" 800 500
# The menu bar's "オプション" pop-up, then its only item.
xdotool mousemove 220 11 click 1
sleep 0.5
xdotool key Down Return
sleep 1
dialog=$(xdotool search --name '^オプション$' | head -1)
xdotool windowmove "$dialog" 420 60
sleep 0.5
capture_main_window "$output"
kill "$pid"
