# Shared by the screenshot scripts: waits for the main window "Sokuro" under
# the current X display and places it at the top left, WIDTH x HEIGHT.
# Usage (sourced): place_main_window WIDTH HEIGHT; the window id is in $wid.
place_main_window() {
  wid=
  for _ in $(seq 50); do
    wid=$(xdotool search --name '^Sokuro$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  xdotool windowmove "$wid" 0 0
  xdotool windowsize "$wid" "$1" "$2"
}

# Writes the sample files of the screenshots into DIR: Shift_JIS, ISO-2022-JP,
# UTF-16LE and plain English text.
make_sample_folder() {
  mkdir -p "$1"
  /usr/bin/python3 - "$1" <<'PY'
import sys, pathlib
d = pathlib.Path(sys.argv[1])
(d / "shift_jis.txt").write_bytes(b"memo: " + "日本語のテキストです。".encode("cp932") + b"\r\n")
(d / "iso2022jp.txt").write_bytes(b"Subject: " + "会議のお知らせ".encode("iso2022_jp") + b"\n")
(d / "utf16.txt").write_bytes("ユニコードの文書です\r\n".encode("utf-16-le"))
(d / "english.txt").write_bytes(b"plain English\n")
PY
}

# Starts PROGRAM on the sample folder "ドキュメント/サンプル" of a fresh home
# folder with fresh settings, places its window at WIDTH x HEIGHT and waits a
# moment for the scan to end. Sets $work (removed at exit), $sample and $pid.
# The home is a new folder in a temporary one, or SOKURO_SHOT_HOME (such as
# /home/yamada, whose neighbours in the folder tree are few), which must not
# exist yet and is removed at exit.
start_on_sample_folder() {
  work=$(mktemp -d)
  local home=${SOKURO_SHOT_HOME:-$work/yamada}
  if [ -e "$home" ]; then
    echo "$home exists already; choose a new folder" >&2
    exit 2
  fi
  shot_home=$home
  trap 'rm -rf "$work" "$shot_home"' EXIT
  export HOME="$home"
  export XDG_CONFIG_HOME="$HOME/.config"
  sample="$HOME/ドキュメント/サンプル"
  make_sample_folder "$sample"
  "$1" "$sample" &
  pid=$!
  place_main_window "$2" "$3"
  sleep 1
}
