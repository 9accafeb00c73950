#!/usr/bin/env bash
# Takes a screenshot of the main window with its view menu open, under Xvfb:
#   xvfb-run -a -s "-screen 0 800x500x24" docs/screenshot.sh [PROGRAM] [OUTPUT.png]
# Needs xdotool and ImageMagick (Debian: xvfb xdotool imagemagick fonts-noto-cjk).
set -euo pipefail
program=${1:-build/dev/app/sokuro}
output=${2:-docs/screenshots/main-window-view-menu.png}
export XDG_CONFIG_HOME=$(mktemp -d)
"$program" &
pid=$!
wid=
for _ in $(seq 50); do
  wid=$(xdotool search --name '^Sokuro$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
sleep 1
xdotool windowmove "$wid" 0 0
xdotool windowsize "$wid" 700 420
sleep 0.5
xdotool windowfocus --sync "$wid"
xdotool key alt+v
sleep 1
import -window root "$output"
kill "$pid"
