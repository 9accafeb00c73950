#!/usr/bin/env bash
# Takes a screenshot of the main window with its view menu open, findings
# shown and one selected, under Xvfb, in the sample home folder of docs/window.sh:
#   xvfb-run -a -s "-screen 0 800x500x24" docs/screenshot.sh [PROGRAM] [OUTPUT.png]
# Needs xdotool, ImageMagick, python3, unshare and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
enter_sample_home "$@"
program=$(realpath "${1:-build/dev/app/sokuro}")
output=${2:-docs/screenshots/main-window-view-menu.png}
start_on_sample_folder "$program" 800 500
# Open the file items and select the last finding, then the view menu.
xdotool mousemove 300 88 click 1
sleep 0.3
xdotool key Right Down Down Right Down Down Right Down
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key alt+v
sleep 1
capture_main_window "$output"
kill "$pid"
