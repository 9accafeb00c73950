#!/usr/bin/env bash
# package_test.sh contents DEB SOURCE_DIR VERSION
#   The package's control fields, its files, and lintian's verdict.
# package_test.sh root DEB VERSION
#   Unpacks the package into a throw-away root (dpkg-deb -x) and uses what
#   arrives there: both programs' --version, a scan, the manual pages, the
#   bash completion, the AppStream data and the desktop entry.
# Every check runs; each failure is reported on its own line.
set -uo pipefail
mode=$1 deb=$2

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
}

[[ -s $deb ]] || { echo "FAIL: no package at $deb" >&2; exit 1; }

contents() {
  local source_dir=$1 version=$2 field expected
  field() { dpkg-deb -f "$deb" "$1"; }
  # The package names in a relation field: "a (>= 1), b | c" gives a, b and c.
  names() { field "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep -v '^$'; }

  # --- control fields ---------------------------------------------------------
  [[ $(field Package) == sokuro ]] || fail "Package is '$(field Package)'"
  [[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', expected $version"
  [[ $(field Architecture) == "$(dpkg --print-architecture)" ]] ||
    fail "Architecture is '$(field Architecture)'"
  [[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
  # Computed from the programs' libraries, plus the SVG plugins loaded at run
  # time and Qt's platform plugins, which libqt6gui6 only recommends.
  for dependency in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 \
                    qt6-qpa-plugins; do
    names Depends | grep -qxF "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
  done
  # The user interface is all Japanese: without a Japanese font every text
  # is a row of boxes, so a system installed without Recommends needs one.
  field Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//' |
    grep -qxF 'fonts-noto-cjk | fonts-japanese-gothic' ||
    fail "Depends lacks 'fonts-noto-cjk | fonts-japanese-gothic': $(field Depends)"
  names Recommends | grep -qxF xdg-utils || fail "Recommends lacks xdg-utils: $(field Recommends)"
  expected=$(dpkg-parsechangelog -l "$source_dir/install/debian/changelog" -S Maintainer)
  [[ $(field Maintainer) == "$expected" ]] ||
    fail "Maintainer is '$(field Maintainer)', the changelog's is '$expected'"

  # --- files --------------------------------------------------------------------
  dpkg-deb -c "$deb" | awk '{ print $1, $2, $NF }' >"$work/listing"
  awk '$1 !~ /^d/ { sub(/^\.\//, "", $3); print $3 }' "$work/listing" | sort >"$work/files"
  for path in usr/bin/sokuro usr/bin/sokuro-scan \
              usr/share/applications/sokuro.desktop \
              usr/share/icons/hicolor/scalable/apps/sokuro.svg \
              usr/share/icons/hicolor/48x48/apps/sokuro.png \
              usr/share/sokuro/Sokuro.htm \
              usr/share/man/man1/sokuro.1.gz usr/share/man/man1/sokuro-scan.1.gz \
              usr/share/bash-completion/completions/sokuro-scan \
              usr/share/bash-completion/completions/sokuro \
              usr/share/zsh/vendor-completions/_sokuro-scan \
              usr/share/zsh/vendor-completions/_sokuro \
              usr/share/fish/vendor_completions.d/sokuro-scan.fish \
              usr/share/fish/vendor_completions.d/sokuro.fish \
              usr/share/doc/sokuro/copyright usr/share/doc/sokuro/changelog.gz \
              usr/share/lintian/overrides/sokuro; do
    grep -qxF "$path" "$work/files" || fail "the package lacks $path"
  done
  [[ $(grep -c '^usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") -eq 1 ]] ||
    fail "the package holds no AppStream file (or more than one) in usr/share/metainfo"
  # (Loops read from process substitutions, not pipes, so that fail counts.)
  while IFS= read -r path; do fail "a file outside usr/: $path"; done < <(grep -v '^usr/' "$work/files")
  while IFS= read -r path; do fail "not owned by root: $path"; done < <(
    awk '$2 != "root/root" { print $3 }' "$work/listing")
  while IFS= read -r path; do fail "a program without mode 755: $path"; done < <(
    awk '$1 ~ /^-/ && $3 ~ /usr\/bin\// && $1 != "-rwxr-xr-x" { print $3 }' "$work/listing")

  # Two builds of one version make the same package: the files' times and
  # the manual pages' date are those of the latest changelog entry.
  local timestamp day
  timestamp=$(dpkg-parsechangelog -l "$source_dir/install/debian/changelog" -S Timestamp)
  day=$(date -u -d "@$timestamp" +%Y-%m-%d)
  dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc -f - |
    awk -v want="$(date -u -d "@$timestamp" '+%Y-%m-%d %H:%M:%S')" '$4 " " $5 != want { print $NF }' \
    >"$work/other_times"
  while IFS= read -r path; do fail "$path is not dated as the changelog ($day)"; done <"$work/other_times"
  for page in sokuro sokuro-scan; do
    title=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/man/man1/$page.1.gz" |
            zcat | grep -m1 '^\.TH ')
    [[ $title == ".TH \"$page\" \"1\" \"$day\""* ]] ||
      fail "$page.1 has the title line '$title', expected the changelog's day $day"
  done

  # The changelog names this version first.
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/sokuro/changelog.gz >"$work/changelog.gz"
  gzip -t "$work/changelog.gz" || fail "changelog.gz is not a gzip file"
  [[ $(zcat "$work/changelog.gz" | dpkg-parsechangelog -l - -S Version) == "$version" ]] ||
    fail "the changelog's latest version is not $version"

  # --- lintian --------------------------------------------------------------------
  if ! command -v lintian >/dev/null; then
    finish
    echo "SKIPPED: lintian is missing (Debian: lintian, see scripts/deps.sh); every other check passed" >&2
    exit 77
  fi
  # Root may run lintian; it only says that it would rather not.
  lintian --display-info --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian"
  echo "lintian --display-info --pedantic says:"
  sed 's/^/  /' "$work/lintian"
  if ! lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || grep -q -E '^[EW]:' "$work/lintian"; then
    fail "lintian reports errors or warnings (above)"
  fi
}

root() {
  local version=$1 root="$work/root" out status
  dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x failed"; return; }
  local bin="$root/usr/bin"
  local home="$work/home"
  mkdir -p "$home/.config"
  local -a bare_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
                     HOME="$home" XDG_CONFIG_HOME="$home/.config")

  for program in sokuro sokuro-scan; do
    out=$("${bare_env[@]}" "$bin/$program" --version 2>"$work/err"); status=$?
    [[ $status -eq 0 && $out == "$program $version" ]] ||
      fail "$program --version from the unpacked root: status $status, '$out' $(cat "$work/err")"
  done

  mkdir -p "$work/folder"
  # 日本語です in Shift_JIS after three ASCII bytes.
  printf 'abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7' >"$work/folder/a.txt"
  out=$("${bare_env[@]}" "$bin/sokuro-scan" --defaults --format jsonl "$work/folder" 2>"$work/err")
  status=$?
  [[ $status -eq 0 && $out == *'"offset":3,"kind":0,"encoding":"Shift_JIS"'* ]] ||
    fail "sokuro-scan from the unpacked root: status $status, '$out' $(cat "$work/err")"

  if command -v man >/dev/null; then
    for page in "$root"/usr/share/man/man1/*.1.gz; do
      MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/err" || fail "man -l $page failed"
      [[ ! -s $work/err ]] || fail "man -l $(basename "$page") warns: $(cat "$work/err")"
      # The Japanese manual each page names is where the package puts it (read
      # from a page set wide enough that the path is not broken in two).
      local manual
      manual=$(MANWIDTH=1000 man -l "$page" 2>/dev/null | grep -o '/[^ ]*/Sokuro\.htm' | head -1)
      [[ -n $manual && -f $root$manual ]] ||
        fail "$(basename "$page") names the manual '$manual', which the package does not hold"
    done
  fi

  # The completion loads from where bash-completion looks, and answers.
  out=$(bash -c 'source "$1" && complete -p sokuro-scan' _ \
        "$root/usr/share/bash-completion/completions/sokuro-scan" 2>&1) ||
    fail "the bash completion does not load: $out"

  local metainfo
  metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -1)
  if [[ -z $metainfo ]]; then
    fail "no AppStream file in the unpacked root"
  elif command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$work/err" 2>&1 ||
      fail "appstreamcli validate: $(cat "$work/err")"
  fi
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$root/usr/share/applications/sokuro.desktop" 2>&1) &&
      [[ -z $out ]] || fail "desktop-file-validate: $out"
  fi
}

case $mode in
  contents) contents "$3" "$4" ;;
  root) root "$3" ;;
  *) echo "package_test.sh: unknown mode $mode" >&2; exit 2 ;;
esac
finish
echo "checked $deb ($mode)"
