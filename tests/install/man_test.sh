#!/usr/bin/env bash
# man_test.sh PAGE_DIR SOURCE_DIR PROGRAM...
# For each PROGRAM, checks its manual page PAGE_DIR/<name>.1: man renders it
# with no warnings at 80 columns; the options the program's --help lists and
# those the page's OPTIONS section describes are the same; the exit statuses
# the program has (sokuro-scan: cli/ExitStatus.h; sokuro: app/main.cpp, and 0)
# are those the page's EXIT STATUS section describes and those its --help
# names after "Exit status:"; every line of --help fits 80 columns; no text line of the page starts with a dot
# (roff would take it for a request and drop the text).
# Every check runs; each failure is reported on its own line.
set -uo pipefail
page_dir=$1
source_dir=$2
shift 2

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v man >/dev/null; then
  echo "SKIPPED: man is missing (Debian: man-db, see scripts/deps.sh)" >&2
  exit 77
fi

# The roff requests and macros the pages use; any other line beginning with a
# dot is text that roff would swallow.
requests='^\.((TH|SH|SS|PP|P|LP|IP|TP|RS|RE|B|I|BR|IR|nf|fi|br|sp|in|ti|ie|el|if|ds|nr|de|ft|ad|na|hy|nh|\\")( |$)|\\\}$)'

for program in "$@"; do
  name=$(basename "$program")
  page="$page_dir/$name.1"
  if [[ ! -s $page ]]; then
    fail "$page is missing or empty"
    continue
  fi
  MANWIDTH=80 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err"; status=$?
  [[ $status -eq 0 ]] || fail "man -l $name.1 exits with $status"
  [[ ! -s $work/$name.err ]] || fail "man -l $name.1 warns: $(cat "$work/$name.err")"
  grep -q "^NAME" "$work/$name.txt" || fail "$name.1 renders without a NAME section"

  while IFS= read -r line; do
    fail "$name.1 has a text line that roff takes for a request: $line"
  done < <(grep -E '^\.' "$page" | grep -Ev "$requests")

  # The options section of the rendered page, from OPTIONS to the next heading.
  options=$(sed -n '/^OPTIONS$/,/^[A-Z][A-Z ]*$/p' "$work/$name.txt")
  [[ -n $options ]] || fail "$name.1 has no OPTIONS section"
  help=$("$program" --help 2>&1) || fail "$name --help exits with $?"
  # Every line of the help shows whole on an 80-column terminal (display
  # width: a Japanese character takes two columns).
  while IFS= read -r line; do
    width=$(LC_ALL=C.UTF-8 wc -L <<<"$line")
    ((width <= 80)) || fail "$name --help has a line $width columns wide: $line"
  done <<<"$help"
  # The help's options: the first column of its lines that start with an
  # option ("  -j,--jobs N:in [1 - 64]  Files to read..."), split at commas.
  listed=$(grep -E '^ {2}-' <<<"$help" | awk '{print $1}' | tr ',' '\n' | grep -E '^--?[A-Za-z0-9]' | sort -u)
  [[ -n $listed ]] || fail "$name --help lists no options"
  for option in $listed; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)" <<<"$options" ||
      fail "$name --help lists $option, which the page's OPTIONS section lacks"
  done
  # The page's options: those on its items' first lines ("       -j N, --jobs N").
  described=$(grep -E '^ {7}-' <<<"$options" | grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' |
              tr -d ' ,' | sort -u)
  for option in $described; do
    grep -qxF -- "$option" <<<"$listed" ||
      fail "$name.1 describes $option in OPTIONS, which $name --help does not list"
  done

  # The exit statuses: what the program returns, against the page and the help.
  case $name in
    sokuro-scan) statuses=$(grep -oE '= *[0-9]+' "$source_dir/cli/ExitStatus.h" | tr -d '= ') ;;
    sokuro) statuses=$(printf '0\n%s\n' "$(grep -oE 'return [0-9]+;' "$source_dir/app/main.cpp" | tr -dc '0-9\n')") ;;
    *) statuses= ; fail "no source of $name's exit statuses is known" ;;
  esac
  statuses=$(sort -un <<<"$statuses")
  [[ -n $statuses ]] || fail "no exit status of $name was found in the sources"
  paged=$(sed -n '/^EXIT STATUS$/,/^[A-Z][A-Z ]*$/p' "$work/$name.txt" | grep -oE '^ {7}[0-9]+$' | tr -d ' ' | sort -un)
  [[ $paged == "$statuses" ]] ||
    fail "$name.1's EXIT STATUS section describes $(echo $paged), the program has $(echo $statuses)"
  helped=$(sed -n '/Exit status:/,$p' <<<"$help" | sed 's/.*Exit status://' | grep -oE '\<[0-9]+\>' | sort -un)
  [[ $helped == "$statuses" ]] ||
    fail "$name --help names the exit statuses $(echo $helped) after \"Exit status:\", the program has $(echo $statuses)"
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "manual pages checked: $*"
