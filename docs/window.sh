# shellcheck shell=bash
# Shared by the screenshot scripts (sourced). The pictures show the program as
# a user sees it at home: a home folder /home/yuki with the usual folders and
# a folder of old documents in Shift_JIS, JIS and UTF-16, and no trace of
# where or how the picture was taken.
#
# enter_sample_home "$@"        first thing in a script: runs the script again
#                               in a private mount namespace (the system's
#                               /home is not touched) with an empty /home
# start_on_sample_folder PROGRAM WIDTH HEIGHT [FOLDER]
#                               makes the sample home, starts PROGRAM on
#                               FOLDER (default: the old documents, $sample;
#                               "": none, the program's own choice)
#                               and places its window at 0,0, WIDTH x HEIGHT;
#                               sets $sample, $pid and $wid
# capture_main_window OUTPUT [PART]
#                               the main window's own rectangle of the screen,
#                               with whatever lies over it (menus, dialogs,
#                               hit viewers) and nothing around it; or only
#                               PART of it, WxH+X+Y from its top left corner
# capture_window WINDOW OUTPUT [PART]
#                               the same for another window (a dialog)
# wait_for_new_window PATTERN   waits for a window whose name matches the
#                               regular expression PATTERN and that is neither
#                               the main window nor one named in $seen (ids
#                               between spaces); sets $new_window and adds it
#                               to $seen

sample_user=yuki
# The title of a hit viewer: PATH (KIND:START + BYTES)/ SIZE
# shellcheck disable=SC2034  # the scripts wait for viewers with it
hit_viewer_name=' \([SJUE]:[0-9]+ \+ [0-9]+\)/ [0-9]+$'

enter_sample_home() {
  [ -n "${SOKURO_SHOT_NAMESPACE:-}" ] && return 0
  export SOKURO_SHOT_NAMESPACE=1
  local unshare=(unshare --mount --propagation private)
  [ "$(id -u)" = 0 ] || unshare+=(--map-root-user)
  exec "${unshare[@]}" bash "$0" "$@"
}

# Waits for the main window "Sokuro" (the first start may take a while) and
# places it at the top left, WIDTH x HEIGHT; the window id is in $wid.
place_main_window() {
  wid=
  for _ in $(seq 600); do
    wid=$(xdotool search --name '^Sokuro$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window named Sokuro" >&2; exit 1; }
  xdotool windowmove "$wid" 0 0
  xdotool windowsize "$wid" "$1" "$2"
}

# The home folder: a fresh /home of this namespace holding only the sample
# user's, with the folders a Japanese desktop makes and some of one's own.
make_sample_home() {
  mount -t tmpfs -o mode=0755 tmpfs /home
  export HOME=/home/$sample_user
  export XDG_CONFIG_HOME="$HOME/.config"
  local d
  for d in ダウンロード テンプレート デスクトップ ドキュメント ピクチャ ビデオ ミュージック 公開 \
           仕事 写真 家計簿 年賀状 旅行 \
           ドキュメント/{案内状,申請書,研修資料,社内報,町内会,給与明細,見積書,請求書,議事録,資格,趣味,領収書}; do
    mkdir -p "$HOME/$d"
  done
  mkdir -p "$XDG_CONFIG_HOME"
  # As xdg-user-dirs-update writes it for a Japanese desktop: the tree shows
  # the desktop folder as a root of its own.
  cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'DIRS'
XDG_DESKTOP_DIR="$HOME/デスクトップ"
XDG_DOWNLOAD_DIR="$HOME/ダウンロード"
XDG_TEMPLATES_DIR="$HOME/テンプレート"
XDG_PUBLICSHARE_DIR="$HOME/公開"
XDG_DOCUMENTS_DIR="$HOME/ドキュメント"
XDG_MUSIC_DIR="$HOME/ミュージック"
XDG_PICTURES_DIR="$HOME/ピクチャ"
XDG_VIDEOS_DIR="$HOME/ビデオ"
DIRS
  sample="$HOME/ドキュメント/旧パソコンから"
  mkdir -p "$sample"
  /usr/bin/python3 - "$sample" <<'PY'
import sys, pathlib
d = pathlib.Path(sys.argv[1])
(d / "議事録.txt").write_bytes(
    "定例会議 議事録\r\n出席者: 山田、佐藤、鈴木\r\n1. 新製品の発売日について\r\n"
    "   6月1日に決定しました。\r\n2. 展示会の準備について\r\n"
    "   担当は佐藤さん、会場の下見は来週です。\r\n3. 次回の会議\r\n"
    "   6月15日(木) 午後2時から、第二会議室で行います。\r\n".encode("cp932"))
(d / "お知らせ.eml").write_bytes(
    b"From: sato@example.jp\nSubject: meeting\n\n"
    + "来週の会議は第二会議室で行います。\n資料は各自で印刷してください。\n".encode("iso2022_jp"))
(d / "住所録.csv").write_bytes(
    "\ufeff氏名,住所\r\n山田太郎,東京都千代田区\r\n佐藤花子,大阪府大阪市\r\n".encode("utf-16-le"))
(d / "readme.txt").write_bytes(b"Copied from the old PC.\n")
(d.parent / "町内会" / "夏祭り.txt").write_bytes(
    "町内会 夏祭りのお知らせ\r\n日時: 8月3日(土) 午後5時から\r\n"
    "場所: 中央公園\r\n".encode("cp932"))
PY
}

start_on_sample_folder() {
  make_sample_home
  local arguments=("${4-$sample}")
  [ -n "${arguments[0]}" ] || arguments=()
  "$1" "${arguments[@]}" &
  # shellcheck disable=SC2034  # the scripts end the program with it
  pid=$!
  place_main_window "$2" "$3"
  sleep 1
}

capture_window() {
  # shellcheck disable=SC2034  # all that the output sets
  local X Y WIDTH HEIGHT SCREEN WINDOW part
  eval "$(xdotool getwindowgeometry --shell "$1")"
  part=${3:-${WIDTH}x${HEIGHT}+0+0}
  if [[ $part =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
    WIDTH=${BASH_REMATCH[1]} HEIGHT=${BASH_REMATCH[2]}
    X=$((X + BASH_REMATCH[3])) Y=$((Y + BASH_REMATCH[4]))
  else
    echo "not WxH+X+Y: $part" >&2
    exit 1
  fi
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

capture_main_window() {
  capture_window "$wid" "$@"
}

seen=" "
wait_for_new_window() {
  local w
  new_window=
  for _ in $(seq 100); do
    for w in $(xdotool search --name "$1" 2>/dev/null || true); do
      [ "$w" = "$wid" ] && continue
      case $seen in *" $w "*) ;; *) new_window=$w ;; esac
    done
    [ -n "$new_window" ] && break
    sleep 0.1
  done
  [ -n "$new_window" ] || { echo "no new window named like $1" >&2; exit 1; }
  seen="$seen$new_window "
}
