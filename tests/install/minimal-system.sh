#!/usr/bin/env bash
# minimal-system.sh DEB [ROOT]
# Installs the Debian package on a minimal Debian 12 system, with its Depends
# only (no Recommends), and opens the window there on a private X server, to
# show that the package alone brings what the Japanese user interface needs:
# a Japanese font and Qt's platform plugins. Needs root and the network, so
# the test suite does not run it; run it by hand after scripts/package.sh:
#   sudo bash tests/install/minimal-system.sh build/package/sokuro_0.1.0_amd64.deb
# ROOT (default build/minimal-system) is made with
# `debootstrap --variant=minbase bookworm` when it does not exist yet, from
# $MIRROR (default http://deb.debian.org/debian), and can be reused; it is
# left in place afterwards. The package is installed again every time.
# The window runs inside ROOT on an Xvfb of the host (display :$DISPLAY_NUMBER,
# default 77) and is photographed into ROOT/../minimal-system.png: look at it,
# the menus and buttons must show Japanese text, not boxes. The script checks
# what it can by itself: the install succeeds, fontconfig in ROOT knows a
# font for Japanese, and the window is up and still running after a few
# seconds.
set -euo pipefail
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ $# -lt 1 || $# -gt 2 || ! -f $1 ]]; then
  echo "usage: sudo bash tests/install/minimal-system.sh DEB [ROOT]" >&2
  exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "minimal-system.sh: needs root (debootstrap, chroot, mount)" >&2
  exit 2
fi
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
chroot_dir=${2:-$root_dir/build/minimal-system}
mirror=${MIRROR:-http://deb.debian.org/debian}
display_number=${DISPLAY_NUMBER:-77}
shot="$(dirname "$chroot_dir")/minimal-system.png"

for tool in debootstrap Xvfb import xwininfo; do
  command -v "$tool" >/dev/null || {
    echo "minimal-system.sh: $tool is missing (Debian: debootstrap xvfb imagemagick x11-utils)" >&2
    exit 2
  }
done

if [[ ! -x $chroot_dir/usr/bin/apt-get ]]; then
  debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror"
fi

# What is mounted and started is undone on the way out, whatever happens.
mounted=() xvfb_pid='' app_pid=''
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  local k
  for ((k = ${#mounted[@]} - 1; k >= 0; k--)); do umount -l "${mounted[k]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mount_in() { # mount_in TARGET MOUNT-ARGUMENTS...
  local target=$chroot_dir$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
mount_in /proc -t proc proc
mount_in /dev/pts -t devpts devpts
mount_in /tmp/.X11-unix --bind /tmp/.X11-unix

# --- the package, with its Depends only ------------------------------------------
cp "$deb" "$chroot_dir/tmp/"
in_root() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

japanese_fonts=$(in_root fc-list :lang=ja family | sort -u)
if [[ -n $japanese_fonts ]]; then
  echo "fonts for Japanese in the minimal system: ${japanese_fonts//$'\n'/; }"
else
  fail "fontconfig in the minimal system knows no font for Japanese"
fi

# --- the window, on the host's X server -------------------------------------------
# A folder with one Shift_JIS file: 日本語のテキスト after three ASCII bytes.
mkdir -p "$chroot_dir/root/sample"
printf 'abc\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\n' \
  >"$chroot_dir/root/sample/shift_jis.txt"
Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [[ -S /tmp/.X11-unix/X$display_number ]] && break
  sleep 0.1
done
in_root env DISPLAY=":$display_number" sokuro /root/sample >"$chroot_dir/tmp/sokuro.log" 2>&1 &
app_pid=$!
# The main window's title starts with "Sokuro" (Qt's own windows, such as
# "Qt Selection Owner for sokuro", do not); wait for it rather than for a time.
window=''
for _ in $(seq 100); do
  window=$(DISPLAY=":$display_number" xwininfo -root -tree 2>/dev/null | grep -m1 '"Sokuro[^"]*":' || true)
  [[ -n $window ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $window ]]; then
  fail "no Sokuro window appeared; the program said: $(cat "$chroot_dir/tmp/sokuro.log")"
else
  echo "window: $window"
  # Time for the scan of the one file and the first paint.
  sleep 3
  kill -0 "$app_pid" 2>/dev/null || fail "sokuro ended: $(cat "$chroot_dir/tmp/sokuro.log")"
  DISPLAY=":$display_number" import -window root "$shot"
  echo "screenshot: $shot (menus and buttons must show Japanese text, not boxes)"
fi

((failures == 0)) || exit 1
echo "installed with its Depends only and opened in $chroot_dir"
