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
#                               FOLDER (default: the old documents, $sample)
#                               and places its window at 0,0, WIDTH x HEIGHT;
#                               sets $sample, $pid and $wid
# capture_main_window OUTPUT    the main window's own rectangle of the screen,
#                               with whatever lies over it (menus, dialogs,
#                               hit viewers) and nothing around it

sample_user=yuki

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
  sample="$HOME/ドキュメント/旧パソコンから"
  mkdir -p "$sample"
  /usr/bin/python3 - "$sample" <<'PY'
import sys, pathlib
d = pathlib.Path(sys.argv[1])
(d / "議事録.txt").write_bytes(
    "定例会議 議事録\r\n出席者: 山田、佐藤、鈴木\r\n1. 新製品の発売日について\r\n"
    "   6月1日に決定しました。\r\n".encode("cp932"))
(d / "お知らせ.eml").write_bytes(
    b"From: sato@example.jp\nSubject: meeting\n\n"
    + "来週の会議は第二会議室で行います。\n資料は各自で印刷してください。\n".encode("iso2022_jp"))
(d / "住所録.csv").write_bytes(
    "\ufeff氏名,住所\r\n山田太郎,東京都千代田区\r\n佐藤花子,大阪府大阪市\r\n".encode("utf-16-le"))
(d / "readme.txt").write_bytes(b"Copied from the old PC.\n")
PY
}

start_on_sample_folder() {
  make_sample_home
  "$1" "${4:-$sample}" &
  # shellcheck disable=SC2034  # the scripts end the program with it
  pid=$!
  place_main_window "$2" "$3"
  sleep 1
}

capture_main_window() {
  # shellcheck disable=SC2034  # all that the output sets
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}
