#!/usr/bin/env bash
# Takes a screenshot of a folder chosen in the folder tree with the keyboard,
# under Xvfb, in the sample home folder of docs/window.sh:
#   xvfb-run -a -s "-screen 0 900x560x24" docs/screenshot-folders.sh [PROGRAM] [OUTPUT.png]
# PROGRAM may be the README's command, scripts/run.sh. Needs xdotool,
# ImageMagick, python3, unshare and a Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
enter_sample_home "$@"
program=${1:-build/dev/app/sokuro}
[ -e "$program" ] && program=$(realpath "$program")
output=${2:-docs/screenshots/folder-chosen.png}
# The window starts on ~/ドキュメント, which holds no file itself.
make_sample_home
"$program" "$HOME/ドキュメント" &
pid=$!
place_main_window 900 560
sleep 1
xdotool windowfocus --sync "$wid"
# The tree, which has the focus, has selected ~/ドキュメント: open it and go
# down to its first subfolder, the old documents, which scans them.
xdotool key Right
sleep 0.3
xdotool key Down
# The scan of the few sample files is over long before the picture is taken.
xdotool mousemove 880 540
sleep 1
capture_main_window "$output"
kill "$pid"
