#!/usr/bin/env bash
# shell_completion_test.sh zsh|fish COMPLETION_FILE
# Completes a table of command lines with sokuro-scan's completion for zsh or
# fish, as the shell does on TAB, inside a temporary folder holding folders
# and files with odd names, hidden ones, and names starting with '-'. (The
# bash completion has tests/install/completion_test.sh.)
#   zsh:  an interactive zsh on a pseudo-terminal (zpty) with compinit, the
#         completion's folder on $fpath, and compadd wrapped to print what
#         the completion offers for the word;
#   fish: `complete -C LINE` after sourcing the completion.
# Prints one line per failed case; exits with 1 when any case fails, and 77
# (skipped) when the shell is not installed.
set -uo pipefail

if [[ $# -ne 2 || ! -f $2 || ( $1 != zsh && $1 != fish ) ]]; then
  echo "usage: bash shell_completion_test.sh zsh|fish COMPLETION_FILE" >&2
  exit 2
fi
shell=$1
completion=$(cd "$(dirname "$2")" && pwd -P)/$(basename "$2")
if ! command -v "$shell" >/dev/null; then
  echo "SKIPPED: $shell is not installed" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tree="$work/tree"
mkdir -p "$tree/folder with blank" "$tree/data-dir" "$tree/-dashed" "$tree/.hidden" \
         "$tree/sub/inner" "$tree/sub/.secret"
touch "$tree/data.txt" "$tree/file.txt" "$tree/sub/notes.txt" "$tree/-dash.txt" "$tree/.dotfile"

# --- how each shell is asked -------------------------------------------------------
if [[ $shell == zsh ]]; then
  # The completion is found on $fpath under its own name, as when installed.
  mkdir -p "$work/fpath"
  cp "$completion" "$work/fpath/_sokuro-scan"
  cat >"$work/init.zsh" <<'INIT'
PROMPT= RPROMPT= PS2=
fpath=($ZT_FPATH $fpath)
autoload -Uz compinit
compinit -u -D
zstyle ':completion:*' insert-tab false
bindkey '^I' complete-word
# A NUL before and after what one completion prints; then the shell ends.
zt_nul() { print -rn -- $'\0' }
compprefuncs=(zt_nul)
comppostfuncs=(zt_nul exit)
# Every match offered for the word, whole: with the prefixes compadd was given
# (a folder part, a "./"), one a line.
compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then
    builtin compadd "$@"
    return $?
  fi
  local -a zt_hits zt_p zt_hp
  builtin compadd -A zt_hits "$@"
  zparseopts -E P:=zt_p p:=zt_hp
  local zt_hit
  for zt_hit in $zt_hits; do
    print -r -- "MATCH:$IPREFIX${zt_p[2]}${zt_hp[2]}$zt_hit"
  done
}
INIT
  cat >"$work/ask.zsh" <<'ASK'
zmodload zsh/zpty
zpty zt zsh -f -i
zpty -w zt "ZT_FPATH=${(q)1}; source ${(q)2}; cd ${(q)3}"
zpty -w zt "$4"$'\t'
local out= chunk
while zpty -r zt chunk; do
  out+=$chunk
  [[ $out == *$'\0'*$'\0'* ]] && break
done
zpty -d zt
print -r -- "${${out#*$'\0'}%$'\0'*}"
ASK
  # complete LINE: the matches, one a line, without the '/' after a folder
  # and without the backslashes that quote blanks for the command line.
  complete() {
    timeout 20 zsh -f "$work/ask.zsh" "$work/fpath" "$work/init.zsh" "$tree" "$1" |
      tr -d '\r' | sed -n 's/^MATCH://p' | sed 's:\\\(.\):\1:g; s:/$::'
  }
else
  complete() {
    (cd "$tree" && timeout 20 fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
        "$completion" "$1") | cut -f1 | sed 's:/$::'
  }
fi

# check LINE EXPECTED...: the matches for LINE (typed up to the cursor), in
# any order and each once, are EXPECTED.
check() {
  local line=$1 got want
  shift
  got=$(complete "$line" | LC_ALL=C sort -u)
  want=$( (($# > 0)) && printf '%s\n' "$@" | LC_ALL=C sort -u)
  [[ $got == "$want" ]] || fail "$shell: '$line': offered [${got//$'\n'/|}], expected [${want//$'\n'/|}]"
}

all_options=(-h --help --version -r --subfolders --format -l --files-with-matches -0 --null
             -q --quiet -j --jobs --read-timeout --defaults --binary)
plain_names=('folder with blank' data-dir sub data.txt file.txt)
# A name starting with '-' would be read as an option before "--": zsh offers
# it as ./-name, fish only after "--" (or for a word typed as ./-).
if [[ $shell == zsh ]]; then
  dashed_before=(./-dashed ./-dash.txt)
else
  dashed_before=()
fi

# --- options ---------------------------------------------------------------------------
check 'sokuro-scan -'                  "${all_options[@]}"
check 'sokuro-scan --f'                --format --files-with-matches
check 'sokuro-scan --q'                --quiet
check 'sokuro-scan --nu'               --null
check 'sokuro-scan --format '          text jsonl
check 'sokuro-scan -j '                1 2 4 8 16 32 64

# --- files and folders, several, hidden ones only when a dot is typed -------------
check 'sokuro-scan '                   "${plain_names[@]}" "${dashed_before[@]}"
check 'sokuro-scan -r -l -q '          "${plain_names[@]}" "${dashed_before[@]}"
check 'sokuro-scan sub data.txt f'     'folder with blank' file.txt
check 'sokuro-scan da'                 data-dir data.txt
check 'sokuro-scan sub/'               sub/inner sub/notes.txt
check 'sokuro-scan .h'                 .hidden
check 'sokuro-scan ./-'                ./-dashed ./-dash.txt
check 'sokuro-scan -- '                "${plain_names[@]}" -dashed -dash.txt
check 'sokuro-scan -- -'               -dashed -dash.txt
check 'sokuro-scan -- --help '         "${plain_names[@]}" -dashed -dash.txt

# --- nothing after an option that ends the program at once -------------------------
check 'sokuro-scan --help '
check 'sokuro-scan --version '
check 'sokuro-scan -h d'
check 'sokuro-scan --help -'

((failures == 0)) || exit 1
echo "$shell completion: all cases passed"
exit 0
