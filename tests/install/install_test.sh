#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
# Installs BUILD_DIR into a temporary prefix and checks the installed files:
# the programs, the manual, the desktop entry and icons, the manual pages, the
# shell completions and the AppStream data; then removes them as the README
# says, through install_manifest.txt.
# Every check runs; each failure is reported on its own line.
set -uo pipefail
cmake_cmd=$1 build_dir=$2 source_dir=$3 version=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! "$cmake_cmd" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install $build_dir --prefix $prefix" >&2
  exit 1
fi

# --- bin/: the two programs and nothing else ---------------------------------
bin_files=$(cd "$prefix/bin" 2>/dev/null && ls -A | tr '\n' ' ')
[[ $bin_files == "sokuro sokuro-scan " ]] ||
  fail "bin/ holds '${bin_files}', expected exactly 'sokuro sokuro-scan'"
for program in sokuro sokuro-scan; do
  [[ -f $prefix/bin/$program && -x $prefix/bin/$program ]] ||
    fail "bin/$program is missing or not executable"
done

# --- sokuro-scan runs from the prefix -----------------------------------------
scan="$prefix/bin/sokuro-scan"
home="$work/home"
mkdir -p "$home/.config"
scan_env=(env HOME="$home" XDG_CONFIG_HOME="$home/.config")

out=$("${scan_env[@]}" "$scan" --version 2>"$work/err"); status=$?
[[ $status -eq 0 ]] || fail "sokuro-scan --version exits with $status: $(cat "$work/err")"
[[ $out == "sokuro-scan $version" ]] ||
  fail "sokuro-scan --version prints '$out', expected 'sokuro-scan $version'"

mkdir -p "$work/folder/sub"
folder=$(cd "$work/folder" && pwd -P)
# "abc" and then 日本語です in Shift_JIS: found at offset 3.
printf 'abc\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7' >"$folder/a.txt"
printf 'just ASCII text\n' >"$folder/plain.txt"
printf '\x93\xfa\x96\x7b\x8c\xea\x82\xc5\x82\xb7' >"$folder/sub/deep.txt"
"${scan_env[@]}" "$scan" "$folder" >"$work/out" 2>"$work/err"; status=$?
expected=$(printf '%s/a.txt\n  S 3:日本語です\n' "$folder")
[[ $status -eq 0 ]] || fail "sokuro-scan FOLDER exits with $status: $(cat "$work/err")"
[[ $(cat "$work/out") == "$expected" ]] ||
  fail "sokuro-scan FOLDER printed:"$'\n'"$(cat "$work/out")"$'\n'"expected:"$'\n'"$expected"
[[ ! -s $work/err ]] || fail "sokuro-scan FOLDER wrote to stderr: $(cat "$work/err")"

"${scan_env[@]}" "$scan" --format jsonl -r "$folder" >"$work/out" 2>"$work/err"; status=$?
expected=$(printf '{"file":"%s/a.txt","offset":3,"kind":0,"encoding":"Shift_JIS","label":"S 3:日本語です"}\n' "$folder"
           printf '{"file":"%s/sub/deep.txt","offset":0,"kind":0,"encoding":"Shift_JIS","label":"S 0:日本語です"}\n' "$folder")
[[ $status -eq 0 ]] || fail "sokuro-scan --format jsonl -r exits with $status: $(cat "$work/err")"
[[ $(cat "$work/out") == "$expected" ]] ||
  fail "sokuro-scan --format jsonl -r printed:"$'\n'"$(cat "$work/out")"$'\n'"expected:"$'\n'"$expected"

# --- sokuro starts from the prefix (its libraries load) -----------------------
# Without a display it stops at once and points to sokuro-scan.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" \
  "$prefix/bin/sokuro" >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 2 ]] || fail "bin/sokuro without a display exits with $status, expected 2: $(cat "$work/err")"
grep -q 'sokuro-scan' "$work/err" ||
  fail "bin/sokuro without a display did not point to sokuro-scan: $(cat "$work/err")"

# --help and --version answer in a terminal without a display and without a
# window; after "--" the same words are a path, so the display is needed again.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home")
"${no_display[@]}" "$prefix/bin/sokuro" --version >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 0 && $(cat "$work/out") == "sokuro $version" ]] ||
  fail "bin/sokuro --version: status $status, '$(cat "$work/out")' $(cat "$work/err")"
"${no_display[@]}" "$prefix/bin/sokuro" --help >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 0 ]] && grep -q -- '--version' "$work/out" && grep -q 'sokuro-scan' "$work/out" ||
  fail "bin/sokuro --help: status $status, '$(cat "$work/out")' $(cat "$work/err")"
"${no_display[@]}" "$prefix/bin/sokuro" -- --help >"$work/out" 2>"$work/err"; status=$?
[[ $status -eq 2 ]] || fail "bin/sokuro -- --help without a display exits with $status, expected 2"

# --- manual pages, completions, AppStream data ----------------------------------
# zsh finds completions outside a package's /usr in site-functions.
for file in share/man/man1/sokuro.1.gz share/man/man1/sokuro-scan.1.gz \
            share/bash-completion/completions/sokuro-scan \
            share/bash-completion/completions/sokuro \
            share/zsh/site-functions/_sokuro-scan share/zsh/site-functions/_sokuro \
            share/fish/vendor_completions.d/sokuro-scan.fish \
            share/fish/vendor_completions.d/sokuro.fish; do
  [[ -s $prefix/$file ]] || fail "$file is missing or empty"
done
# The files only the Debian package carries stay out of other installations.
for file in share/doc share/lintian share/zsh/vendor-completions; do
  [[ ! -e $prefix/$file ]] || fail "$file is installed outside the Debian package"
done
# The pages name the manual where this installation put it, although the
# build was configured for another prefix, and carry the date of the latest
# changelog entry, whatever the day of the build.
changelog_day=$(date -u -d "@$(dpkg-parsechangelog -l "$source_dir/install/debian/changelog" \
                                 -S Timestamp)" +%Y-%m-%d)
for page in sokuro sokuro-scan; do
  file="$prefix/share/man/man1/$page.1.gz"
  if ! gzip -t "$file" 2>/dev/null; then
    fail "share/man/man1/$page.1.gz is not gzip data"
    continue
  fi
  # (roff writes "Sokuro.\&htm", and may write "\-" for a '-'.)
  named=$(zcat "$file" | sed 's/\\&//g; s/\\-/-/g' | grep -o '/[^ "\\]*/Sokuro\.htm' | sort -u)
  [[ $named == "$prefix/share/sokuro/Sokuro.htm" ]] ||
    fail "$page.1 names the manual as '$named', expected $prefix/share/sokuro/Sokuro.htm"
  title=$(zcat "$file" | grep -m1 '^\.TH ')
  [[ $title == ".TH \"$page\" \"1\" \"$changelog_day\""* ]] ||
    fail "$page.1 has the title line '$title', expected the changelog's day $changelog_day"
done
metainfo=$(cd "$prefix/share/metainfo" 2>/dev/null && ls -- *.metainfo.xml 2>/dev/null)
if [[ $metainfo == *.metainfo.xml && $metainfo != *$'\n'* ]]; then
  # The file is named after the component id it declares.
  grep -qF "<id>${metainfo%.metainfo.xml}</id>" "$prefix/share/metainfo/$metainfo" ||
    fail "share/metainfo/$metainfo does not declare the id ${metainfo%.metainfo.xml}"
  grep -qF '<launchable type="desktop-id">sokuro.desktop</launchable>' \
    "$prefix/share/metainfo/$metainfo" || fail "share/metainfo/$metainfo does not launch sokuro.desktop"
else
  fail "share/metainfo/ holds '$metainfo', expected one *.metainfo.xml"
fi

# --- the manual, where the program looks for it: <bin>/../share/sokuro/ -------
manual="$prefix/bin/../share/sokuro/Sokuro.htm"
if [[ -s $manual ]]; then
  grep -qi '<title>' "$manual" || fail "share/sokuro/Sokuro.htm has no <title>"
  cmp -s "$manual" "$source_dir/docs/manual/Sokuro.htm" ||
    fail "share/sokuro/Sokuro.htm differs from docs/manual/Sokuro.htm"
else
  fail "share/sokuro/Sokuro.htm is missing or empty"
fi

# --- the desktop entry ---------------------------------------------------------
entry="$prefix/share/applications/sokuro.desktop"
validator_missing=0
if [[ ! -f $entry ]]; then
  fail "share/applications/sokuro.desktop is missing"
else
  if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$entry" 2>&1); status=$?
    if [[ $status -ne 0 ]]; then
      fail "desktop-file-validate exits with $status: $report"
    elif grep -Eq '(error|warning):' <<<"$report"; then
      fail "desktop-file-validate warns: $report"
    elif [[ -n $report ]]; then
      echo "desktop-file-validate: $report"
    fi
  else
    validator_missing=1
  fi
  for line in 'Type=Application' 'Name=Sokuro' 'Exec=sokuro %f' 'Icon=sokuro' \
              'Terminal=false'; do
    grep -qxF "$line" "$entry" || fail "sokuro.desktop lacks the line '$line'"
  done
  # Sokuro is no file manager: listing folders among its types would make it
  # the program that opens folders where no other is chosen.
  ! grep -q '^MimeType=.*inode/directory' "$entry" ||
    fail "sokuro.desktop lists inode/directory: $(grep '^MimeType=' "$entry")"
  # Exec names the installed program.
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [[ -x $prefix/bin/$exec_program ]] || fail "Exec= names '$exec_program', which is not in bin/"
fi

# --- Sokuro on a folder's context menu: Dolphin's service menu, Nemo's action ---
check_lines() {  # FILE LINE...: every LINE is a whole line of FILE
  local file=$1 line
  shift
  if [[ ! -f $prefix/$file ]]; then
    fail "$file is missing"
    return
  fi
  for line in "$@"; do
    grep -qxF "$line" "$prefix/$file" || fail "$file lacks the line '$line'"
  done
}
check_lines share/kio/servicemenus/sokuro.desktop '[Desktop Entry]' 'Type=Service' \
  'X-KDE-ServiceTypes=KonqPopupMenu/Plugin' 'MimeType=inode/directory;' 'Actions=sokuro;' \
  '[Desktop Action sokuro]' 'Name=Sokuro で漢字コードを探す' 'Exec=sokuro %f'
check_lines share/nemo/actions/sokuro.nemo_action '[Nemo Action]' \
  'Name=Sokuro で漢字コードを探す' 'Exec=sokuro %F' 'Selection=s' 'Extensions=dir;'

# --- the icons, under the name Icon= gives ---------------------------------------
svg="$prefix/share/icons/hicolor/scalable/apps/sokuro.svg"
png="$prefix/share/icons/hicolor/48x48/apps/sokuro.png"
if [[ -f $svg ]]; then
  cmp -s "$svg" "$source_dir/res/icons/app.svg" || fail "sokuro.svg differs from res/icons/app.svg"
else
  fail "share/icons/hicolor/scalable/apps/sokuro.svg is missing"
fi
if [[ -f $png ]]; then
  # The signature, then the IHDR chunk: length, type, width and height (big-endian).
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [[ ${header:0:16} == 89504e470d0a1a0a ]] || fail "sokuro.png is not a PNG (starts ${header:0:16})"
  [[ ${header:24:8} == 49484452 ]] || fail "sokuro.png has no IHDR chunk first"
  width=$((16#${header:32:8})) height=$((16#${header:40:8}))
  [[ $width -eq 48 && $height -eq 48 ]] || fail "sokuro.png is ${width}x${height}, expected 48x48"
else
  fail "share/icons/hicolor/48x48/apps/sokuro.png is missing"
fi

# --- uninstalling: the README's command removes every file installed ---------
(cd "$prefix" && find . ! -type d | sort) >"$work/installed"
manifest="$build_dir/install_manifest.txt"
if [[ -s $manifest ]]; then
  # Only what lies in the temporary prefix is removed, should the file name
  # anything else.
  outside=$(grep -v -F "$prefix/" "$manifest")
  [[ -z $outside ]] || fail "install_manifest.txt names files outside $prefix: $outside"
  grep -F "$prefix/" "$manifest" | xargs -d '\n' rm -f --
  left=$(cd "$prefix" && find . ! -type d | sort)
  [[ -z $left ]] || fail "removing the files of install_manifest.txt leaves:"$'\n'"$left"
else
  fail "cmake --install wrote no $manifest"
fi

if ((failures)); then
  echo "$failures check(s) failed; installed files:" >&2
  cat "$work/installed" >&2
  exit 1
fi
if ((validator_missing)); then
  echo "SKIPPED: desktop-file-validate is missing (Debian: desktop-file-utils, see scripts/deps.sh);" \
       "every other check passed" >&2
  exit 77
fi
echo "installed layout checked under $prefix:"
cat "$work/installed"
