#!/usr/bin/env bash
# sokuro_completion_test.sh COMPLETION_FILE [SOKURO]
# Completes a table of command lines with the bash completion for sokuro, the
# way bash does on TAB: the line is split into COMP_WORDS as bash splits it,
# and the function registered for sokuro runs in a fresh non-interactive bash
# without bash-completion, inside a temporary folder holding folders and
# files with odd names, hidden ones and one whose name starts with '-'.
# With SOKURO, also checks that the option names offered are those that
# `SOKURO --help` lists.
# Prints one line per failed case; exits with 1 when any case fails.
set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! -f $1 ]]; then
  echo "usage: bash sokuro_completion_test.sh COMPLETION_FILE [SOKURO]" >&2
  exit 2
fi
completion=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
sokuro=${2-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

all_options=(-h --help --version)

# --- the completion registers a function for sokuro ---------------------------
registered=$(BASH_ENV='' bash -c 'source "$1" >/dev/null && complete -p sokuro' _ "$completion" 2>&1)
if [[ $registered =~ (^|[[:space:]])-F[[:space:]]+([^[:space:]]+) ]]; then
  func=${BASH_REMATCH[2]}
else
  echo "FAIL: sourcing $completion registers no completion function for sokuro: $registered"
  exit 1
fi

# --- the folder to complete in ----------------------------------------------------
tree="$work/tree"
mkdir -p "$tree/folder with blank" "$tree/data-dir" "$tree/-dashed" "$tree/12:00 backup" \
         "$tree/.hidden" "$tree/sub/inner"
# Files saved by Sokuro have no extension of their own: any file may be one.
touch "$tree/data.txt" "$tree/saved findings" "$tree/.dotfile" "$tree/-file" \
      "$tree/sub/notes" "$tree/sub/.secret"

# Runs in a fresh bash: sources the completion, sets the COMP_ variables for
# the words given and calls the function. Prints COMPREPLY one per line, and
# the options the function asked for through compopt to $__t_opts_file. The
# function must leave no variable and no shell option behind, and must cope
# with `set -u`.
# shellcheck disable=SC2016 # expanded by the fresh bash
runner='
__t_file=$1 __t_func=$2 __t_opts_file=$3 __t_breaks=$4 __t_line=$5
shift 5
source "$__t_file" >/dev/null || exit 1
__t_opts= __t_before= __t_after=
compopt() { __t_opts+=" $*"; }
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE=$__t_line
COMP_POINT=${#__t_line}
COMP_WORDBREAKS=$__t_breaks
COMP_TYPE=9 COMP_KEY=9
__t_text=${COMP_WORDS[COMP_CWORD]}
[[ -n $__t_text && -z ${__t_text//[$__t_breaks]/} ]] && __t_text=
set -u
__t_state() { compgen -v | grep -vx COMPREPLY; shopt -p; set +o; declare -p IFS; }
__t_before=$(__t_state)
"$__t_func" sokuro "$__t_text" "${COMP_WORDS[COMP_CWORD - 1]}"
__t_after=$(__t_state)
[[ $__t_before == "$__t_after" ]] ||
  echo "left behind: $(diff <(echo "$__t_before") <(echo "$__t_after") | grep "^[<>]" | tr "\n" " ")" >&2
printf "%s\n" "$__t_opts" >"$__t_opts_file"
[[ ${COMPREPLY+set} ]] && printf "%s\n" "${COMPREPLY[@]}"
exit 0
'

breaks=$(BASH_ENV='' bash -c 'printf %s "$COMP_WORDBREAKS"')

# Splits LINE into the array `words` as bash does for COMP_WORDS: at blanks,
# and a run of other COMP_WORDBREAKS characters is a word of its own. Quotes
# and backslashes are not handled; the lines below have none.
split_line() {
  local line=$1 c word='' kind='' k
  words=()
  for ((k = 0; k < ${#line}; k++)); do
    c=${line:k:1}
    if [[ $c == [[:space:]] ]]; then
      [[ -n $kind ]] && words+=("$word")
      word='' kind=''
    elif [[ $breaks == *"$c"* ]]; then
      [[ $kind == w ]] && { words+=("$word"); word=''; }
      word+=$c kind=b
    else
      [[ $kind == b ]] && { words+=("$word"); word=''; }
      word+=$c kind=w
    fi
  done
  words+=("$word")
}

# check KIND LINE EXPECTED...
# Completes LINE (typed up to the cursor) and compares the replies, in any
# order, with EXPECTED. KIND is "paths" when the replies are file and folder
# names, which readline must then quote as file names (compopt -o
# filenames), and "words" when they are not and must not be.
check() {
  local kind=$1 line=$2 got want problems=() opts
  shift 2
  split_line "$line"
  got=$(cd "$tree" && BASH_ENV='' bash -c "$runner" _ "$completion" "$func" "$work/opts" \
        "$breaks" "$line" "${words[@]}" 2>"$work/err" | LC_ALL=C sort)
  want=$( (($# > 0)) && printf '%s\n' "$@" | LC_ALL=C sort)
  [[ $got == "$want" ]] ||
    problems+=("replies [${got//$'\n'/|}], expected [${want//$'\n'/|}]")
  [[ ! -s $work/err ]] || problems+=("stderr: $(tr '\n' ' ' <"$work/err")")
  opts=$(cat "$work/opts" 2>/dev/null)
  if [[ $kind == paths ]]; then
    [[ $opts == *"-o filenames"* ]] || problems+=("did not ask for compopt -o filenames")
  else
    [[ $opts != *filenames* ]] || problems+=("asked for compopt -o filenames")
  fi
  if ((${#problems[@]})); then
    local shown IFS=';'
    shown=$(printf '%q ' "${words[@]}")
    fail "'$line' (COMP_WORDS: ${shown% }): ${problems[*]}"
  fi
}

# --- options; nothing after those that end the program -----------------------------
check words 'sokuro -'                 "${all_options[@]}"
check words 'sokuro --'                --help --version
check words 'sokuro --v'               --version
check words 'sokuro --help '
check words 'sokuro -h da'
check words 'sokuro --version -'

# --- folders and files, hidden ones only when a dot is typed ---------------------
# A name starting with '-' is offered as ./-name: as -name it would be taken
# for an option.
check paths 'sokuro '                  'folder with blank' data-dir ./-dashed '12:00 backup' sub \
                                       data.txt 'saved findings' ./-file
check paths 'sokuro da'                data-dir data.txt
check paths 'sokuro sa'                'saved findings'
check paths 'sokuro .'                 .hidden .dotfile
check paths 'sokuro sub/'              sub/inner sub/notes
check paths 'sokuro sub/.'             sub/.secret
check paths 'sokuro ./-'               ./-dashed ./-file
# After "--" every word is the path, '-' and option names included.
check paths 'sokuro -- -'              -dashed -file
check paths 'sokuro -- --help'
check paths 'sokuro -- '               'folder with blank' data-dir -dashed '12:00 backup' sub \
                                       data.txt 'saved findings' -file
# Readline replaces only the text after the ':', and cannot see that the
# rest names a folder: the reply carries the '/' itself.
check paths 'sokuro 12:0'              '00 backup/'

# --- the options offered are the program's options --------------------------------
if [[ -n $sokuro ]]; then
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$sokuro" --help 2>&1) || fail "$sokuro --help exits with $?"
  listed=$(sed -nE 's/^ +(-[^ ]+).*/\1/p' <<<"$help" | tr ',' '\n' | LC_ALL=C sort)
  offered=$(printf '%s\n' "${all_options[@]}" | LC_ALL=C sort)
  [[ -n $listed && $listed == "$offered" ]] ||
    fail "'$sokuro --help' lists the options [${listed//$'\n'/ }], the completion offers [${offered//$'\n'/ }]"
fi

((failures == 0)) || exit 1
exit 0
