#!/usr/bin/env bash
# Takes a screenshot of a folder chosen in the folder tree as a new user does,
# under Xvfb, with a fresh home folder holding Shift_JIS, JIS and UTF-16 files:
#   xvfb-run -a -s "-screen 0 900x560x24" docs/screenshot-folders.sh [PROGRAM] [OUTPUT.png]
# PROGRAM may be the README's command, scripts/run.sh. Needs xdotool,
# ImageMagick, python3 and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
program=${1:-build/dev/app/sokuro}
output=${2:-docs/screenshots/folder-chosen.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME/空のフォルダー"
make_sample_folder "$HOME/サンプル"
"$program" &
pid=$!
# The README's command may build first: wait for the window a while.
for _ in $(seq 600); do
  xdotool search --name '^Sokuro$' >/dev/null 2>&1 && break
  sleep 0.5
done
place_main_window 860 480
sleep 1
xdotool windowfocus --sync "$wid"
# The new window has selected the home folder in the tree, which has the
# focus: open it and go down to its first subfolder, "サンプル".
xdotool key Right
sleep 0.3
xdotool key Down
# The scan of the few sample files is over long before the picture is taken.
xdotool mousemove 700 470
sleep 1
import -window root "$output"
kill "$pid"
