#!/usr/bin/env bash
# Takes the manual's pictures (docs/manual/*.png but hit-viewers.png, which
# docs/screenshot-hit-viewers.sh takes), each from a fresh start of the program
# in the sample home folder of docs/window.sh, under Xvfb:
#   xvfb-run -a -s "-screen 0 1000x700x24 -noreset" docs/screenshot-manual.sh [PROGRAM] [FOLDER] [NAME...]
# FOLDER is docs/manual by default; NAME is a picture's name without .png
# (all of them by default). The message boxes' buttons are Qt's own, in
# Japanese when Qt's translations are installed (qt6-translations-l10n), as
# the program loads them. Needs xdotool, ImageMagick, python3, unshare and a
# Japanese font (fonts-noto-cjk).
set -euo pipefail
# shellcheck source=docs/window.sh
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
enter_sample_home "$@"
program=$(realpath "${1:-build/dev/app/sokuro}")
outdir=${2:-docs/manual}
shift $(($# < 2 ? $# : 2))

# Where things are in a main window placed at 0,0 (the child window maximized,
# its left column 200 pixels wide): the tool bar's buttons, the child window's
# check box and history, the first line of each column's tree.
toolbar_expand_all=(105 38)
toolbar_tile=(188 38)
subfolders_box=(20 88)
history_arrow=(190 115)
folder_row() { echo 60 $((141 + 18 * $1)); }   # the tree's line N (from 0)
result_row() { echo 400 $((88 + 20 * $1)); }   # the results' line N (from 0)

click() { xdotool mousemove "$@" click 1; sleep 0.5; }

# Started without a folder, the window has chosen the home folder, reached
# from /. The tree is folded back to its three roots (choosing / on the way,
# which scans no further than /'s own files): /, the desktop and the home
# folder, which is chosen and opened on its folders: ダウンロード テンプレート
# デスクトップ ドキュメント ビデオ ピクチャ ミュージック 仕事 公開 写真 ...
fold_tree_to_roots() {
  xdotool windowfocus --sync "$wid"
  xdotool key Home Left End Right
  sleep 0.5
}
documents_row=6

# Scans ~/ドキュメント with its subfolders: the box first, then the folder.
scan_documents_with_subfolders() {
  fold_tree_to_roots
  click "${subfolders_box[@]}"
  # shellcheck disable=SC2046
  click $(folder_row "$documents_row")
  sleep 1
}

shot_main-window() {
  start_on_sample_folder "$program" 880 540 ""
  scan_documents_with_subfolders
  click "${toolbar_expand_all[@]}"
  # shellcheck disable=SC2046
  click $(result_row 5)
  xdotool mousemove 870 530
  sleep 1
  capture_main_window "$outdir/main-window.png"
}

shot_folder-view() {
  start_on_sample_folder "$program" 880 540 ""
  scan_documents_with_subfolders
  xdotool mousemove 870 530
  sleep 1
  capture_main_window "$outdir/folder-view.png"
}

shot_toolbar() {
  start_on_sample_folder "$program" 880 540
  xdotool mousemove 870 530
  sleep 0.5
  capture_main_window "$tmp/toolbar.png" 236x24+0+26
  # Twice the size, each pixel a square of four.
  convert "$tmp/toolbar.png" -filter point -resize 200% "$outdir/toolbar.png"
}

shot_tile() {
  # The old documents in one window, ~/ドキュメント with its subfolders in a
  # new one, which is active and so goes on top.
  start_on_sample_folder "$program" 880 540
  xdotool windowfocus --sync "$wid"
  xdotool key ctrl+n
  sleep 1.5
  scan_documents_with_subfolders
  click "${toolbar_tile[@]}"
  click "${toolbar_expand_all[@]}"
  xdotool mousemove 870 530
  sleep 1
  capture_main_window "$outdir/tile.png"
}

shot_history-list() {
  # Two folders chosen after the home folder and /, the newest on top.
  start_on_sample_folder "$program" 880 540 ""
  fold_tree_to_roots
  local row
  for row in "$documents_row" 12; do
    # shellcheck disable=SC2046
    click $(folder_row "$row")
  done
  click "${history_arrow[@]}"
  sleep 0.5
  capture_main_window "$outdir/history-list.png" 262x150+0+104
}

shot_context-menu() {
  # The results column of a window 830 wide, from the child window's title.
  start_on_sample_folder "$program" 830 540
  click "${toolbar_expand_all[@]}"
  # shellcheck disable=SC2046
  click $(result_row 5)
  # shellcheck disable=SC2046
  xdotool mousemove $(result_row 5) click 3
  sleep 0.5
  xdotool mousemove 300 200
  sleep 0.5
  capture_main_window "$outdir/context-menu.png" 622x284+208+54
}

shot_hit-viewer() {
  # The Shift_JIS finding's viewer, with 発売日 found in it.
  start_on_sample_folder "$program" 880 540
  click "${toolbar_expand_all[@]}"
  # shellcheck disable=SC2046
  click $(result_row 5)
  xdotool key F2
  wait_for_new_window "$hit_viewer_name"
  local viewer=$new_window
  xdotool windowmove "$viewer" 100 100
  xdotool windowsize "$viewer" 640 280
  sleep 0.5
  click 300 112
  xdotool type --delay 200 '発売日'
  xdotool key Return
  sleep 1
  capture_window "$viewer" "$outdir/hit-viewer.png"
}

shot_view-menu() {
  start_on_sample_folder "$program" 880 540
  click "${toolbar_expand_all[@]}"
  # shellcheck disable=SC2046
  click $(result_row 5)
  # The menu opens on its first item, ﾂｰﾙ ﾊﾞｰ, whose prompt the status bar shows.
  xdotool key alt+v
  sleep 1
  capture_main_window "$outdir/view-menu.png"
}

shot_options() {
  start_on_sample_folder "$program" 880 540
  # The menu bar's "オプション" pop-up, then its only item.
  click 220 11
  xdotool key Down Return
  wait_for_new_window '^オプション$'
  sleep 1
  capture_window "$new_window" "$outdir/options.png"
}

shot_delete-questions() {
  # ﾌｧｲﾙ → レジスリー削除終了, the item above the last; いいえ to the first
  # question leads to the second, which いいえ cancels.
  start_on_sample_folder "$program" 880 540
  xdotool windowfocus --sync "$wid"
  xdotool key alt+f
  sleep 0.5
  xdotool key Up Up Return
  wait_for_new_window '^Sokuro$'
  sleep 1
  capture_window "$new_window" "$outdir/delete-question1.png"
  xdotool key alt+n
  wait_for_new_window '^レジストリーを削除$'
  sleep 1
  capture_window "$new_window" "$outdir/delete-question2.png"
  xdotool key alt+n
}

names=("$@")
if [ ${#names[@]} -ne 1 ]; then
  # Each picture from a run of its own, in a namespace and home of its own.
  [ ${#names[@]} -gt 0 ] ||
    names=(main-window toolbar tile folder-view history-list context-menu hit-viewer view-menu
           options delete-questions)
  for name in "${names[@]}"; do
    env -u SOKURO_SHOT_NAMESPACE bash "$0" "$program" "$outdir" "$name"
  done
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"shot_${names[0]}"
kill "$pid"
wait "$pid" || true
