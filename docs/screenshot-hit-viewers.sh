#!/usr/bin/env bash
# Takes a screenshot of three hit viewers, on a JIS, a Shift_JIS and a UTF-16
# finding, opened from the keyboard (F2 on a finding) over the main window,
# under Xvfb, in the sample home folder of docs/window.sh:
#   xvfb-run -a -s "-screen 0 1000x700x24" docs/screenshot-hit-viewers.sh [PROGRAM] [OUTPUT.png]
# The window is 1000 x 700, or SHOT_WIDTH x SHOT_HEIGHT (the manual's picture:
# SHOT_WIDTH=880 ... docs/screenshot-hit-viewers.sh PROGRAM docs/manual/hit-viewers.png).
# Needs xdotool, ImageMagick, python3, unshare and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
enter_sample_home "$@"
program=$(realpath "${1:-build/dev/app/sokuro}")
output=${2:-docs/screenshots/hit-viewers.png}
start_on_sample_folder "$program" "${SHOT_WIDTH:-1000}" "${SHOT_HEIGHT:-700}"
# The results tree lists the three files, each with one finding. Click the
# first file item, then for each: open it, go to its finding, ask for a
# viewer with F2, and place the new viewer over the lower part of the window,
# the viewers edge to edge.
xdotool mousemove 300 88 click 1
sleep 0.3
y=290
for _ in 1 2 3; do
  xdotool key Right Down
  sleep 0.3
  xdotool key F2
  wait_for_new_window "$hit_viewer_name"
  viewer=$new_window
  echo "viewer: $(xdotool getwindowname "$viewer")"
  xdotool windowmove "$viewer" 20 "$y"
  xdotool windowsize "$viewer" 640 130
  y=$((y + 130))
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.3
  xdotool key Down
done
sleep 1
capture_main_window "$output"
kill "$pid"
