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

# Starts PROGRAM on the sample folder with a fresh settings folder, places its
# window at WIDTH x HEIGHT and waits a moment for the scan to end. Sets $work
# (removed at exit) and $pid.
start_on_sample_folder() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_CONFIG_HOME="$work/config"
  make_sample_folder "$work/サンプル"
  "$1" "$work/サンプル" &
  pid=$!
  place_main_window "$2" "$3"
  sleep 1
}
