#!/usr/bin/env bash
# Takes a screenshot of the main window with its view menu open, under Xvfb:
#   xvfb-run -a -s "-screen 0 800x500x24" docs/screenshot.sh [PROGRAM] [OUTPUT.png]
# Needs xdotool and ImageMagick (Debian: xvfb xdotool imagemagick fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
program=${1:-build/dev/app/sokuro}
output=${2:-docs/screenshots/main-window-view-menu.png}
export XDG_CONFIG_HOME=$(mktemp -d)
"$program" &
pid=$!
place_main_window 700 420
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key alt+v
sleep 1
import -window root "$output"
kill "$pid"
