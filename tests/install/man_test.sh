#!/usr/bin/env bash
# man_test.sh PAGE_DIR PROGRAM...
# For each PROGRAM, checks its manual page PAGE_DIR/<name>.1: man renders it
# with no warnings at 80 columns, every option the program's --help lists is
# in the page's OPTIONS section, and no text line of the page starts with a
# dot (roff would take it for a request and drop the text).
# Every check runs; each failure is reported on its own line.
set -uo pipefail
page_dir=$1
shift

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
  listed=$(grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u)
  [[ -n $listed ]] || fail "$name --help lists no options"
  for option in $listed; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)" <<<"$options" ||
      fail "$name --help lists $option, which the page's OPTIONS section lacks"
  done
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "manual pages checked: $*"
