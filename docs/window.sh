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
