#!/usr/bin/env bash
# Takes a screenshot of three hit viewers, on a Shift_JIS, a JIS and a UTF-16
# finding, opened from the keyboard (F2 on a finding), under Xvfb:
#   xvfb-run -a -s "-screen 0 1000x700x24" docs/screenshot-hit-viewers.sh [PROGRAM] [OUTPUT.png]
# Needs xdotool, ImageMagick, python3 and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
program=${1:-build/dev/app/sokuro}
output=${2:-docs/screenshots/hit-viewers.png}
start_on_sample_folder "$program" 960 300
# The results tree lists iso2022jp.txt, shift_jis.txt and utf16.txt, each with
# one finding. Click the first file item, then for each: open it, go to its
# finding and ask for a viewer with F2, and place the viewer.
xdotool mousemove 300 88 click 1
sleep 0.3
y=310
for kind in J S U; do
  xdotool key Right Down
  sleep 0.3
  xdotool key F2
  sleep 1.5
  viewer=$(xdotool search --name "\\($kind:" | head -1)
  echo "viewer: $(xdotool getwindowname "$viewer")"
  xdotool windowmove "$viewer" 0 "$y"
  xdotool windowsize "$viewer" 620 120
  y=$((y + 130))
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.3
  xdotool key Down
done
sleep 1
import -window root "$output"
kill "$pid"
