#!/usr/bin/env bash
# completion_test.sh COMPLETION_FILE [SOKURO_SCAN SOKURO]
# Completes a table of command lines with the bash completion for sokuro-scan
# and sokuro (one file), the way bash does on TAB: the line is split into
# COMP_WORDS as bash splits it, and the function registered for the line's
# program runs in a fresh non-interactive bash without bash-completion, inside
# a temporary folder holding folders and files with odd names, hidden folders
# and files. With SOKURO_SCAN and SOKURO, also checks that the option names
# offered are those that each program's --help lists.
# Prints one line per failed case; exits with 1 when any case fails.
set -uo pipefail

if [[ ($# -ne 1 && $# -ne 3) || ! -f $1 ]]; then
  echo "usage: bash completion_test.sh COMPLETION_FILE [SOKURO_SCAN SOKURO]" >&2
  exit 2
fi
completion=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
scan=${2-}
sokuro=${3-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every option of each program, as "-<TAB>" has to offer them.
all_options=(-h --help --version -r --subfolders --format -l --files-with-matches -0 --null
             -q --quiet -j --jobs --read-timeout --defaults --binary)
sokuro_options=(-h --help --version)

# --- the completion registers a function for each program ---------------------
declare -A func
for program in sokuro-scan sokuro; do
  registered=$(BASH_ENV='' bash -c 'source "$1" >/dev/null && complete -p "$2"' _ "$completion" "$program" 2>&1)
  if [[ $registered =~ (^|[[:space:]])-F[[:space:]]+([^[:space:]]+) ]]; then
    func[$program]=${BASH_REMATCH[2]}
  else
    echo "FAIL: sourcing $completion registers no completion function for $program: $registered"
    exit 1
  fi
done

# --- the folder to complete in -------------------------------------------------
tree="$work/tree"
mkdir -p "$tree/folder with blank" "$tree/data-dir" "$tree/-dashed" "$tree/12:00 backup" \
         "$tree/.hidden" "$tree/sub/inner" "$tree/sub/.secret"
# Files saved by Sokuro have no extension of their own: any file may be one.
touch "$tree/data.txt" "$tree/file.txt" "$tree/sub/notes.txt" "$tree/-dash.txt" "$tree/.dotfile" \
      "$tree/saved findings"

# Runs in a fresh bash: sources the completion, sets the COMP_ variables for
# the words given and calls the function. Prints COMPREPLY one per line, and
# the options the function asked for through compopt to $__t_opts_file. The
# function must leave no variable and no shell option behind, and must cope
# with `set -u`, which some users keep on.
# shellcheck disable=SC2016 # expanded by the fresh bash
runner='
__t_file=$1 __t_func=$2 __t_opts_file=$3 __t_breaks=$4 __t_line=$5
shift 5
__t_program=$1
source "$__t_file" >/dev/null || exit 1
__t_opts= __t_before= __t_after=
compopt() { __t_opts+=" $*"; }
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE=$__t_line
COMP_POINT=${#__t_line}
COMP_WORDBREAKS=$__t_breaks
COMP_TYPE=9 COMP_KEY=9
# What readline passes as the text to complete: nothing after a break character.
__t_text=${COMP_WORDS[COMP_CWORD]}
[[ -n $__t_text && -z ${__t_text//[$__t_breaks]/} ]] && __t_text=
set -u
__t_state() { compgen -v | grep -vx COMPREPLY; shopt -p; set +o; declare -p IFS; }
__t_before=$(__t_state)
"$__t_func" "$__t_program" "$__t_text" "${COMP_WORDS[COMP_CWORD - 1]}"
__t_after=$(__t_state)
[[ $__t_before == "$__t_after" ]] ||
  echo "left behind: $(diff <(echo "$__t_before") <(echo "$__t_after") | grep "^[<>]" | tr "\n" " ")" >&2
printf "%s\n" "$__t_opts" >"$__t_opts_file"
[[ ${COMPREPLY+set} ]] && printf "%s\n" "${COMPREPLY[@]}"
exit 0
'

default_breaks=$(BASH_ENV='' bash -c 'printf %s "$COMP_WORDBREAKS"')
breaks=$default_breaks

# Splits LINE into the array `words` as bash does for COMP_WORDS: at blanks,
# and a run of other COMP_WORDBREAKS characters ("=", "::") is a word of its
# own. Quotes and backslashes are not handled; the lines below have none.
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
  words+=("$word") # the word being completed: empty after a blank
}

# check KIND LINE EXPECTED...
# Completes LINE (typed up to the cursor) and compares the replies, in any
# order, with EXPECTED. KIND is "names" when the replies are names of files
# and folders, which readline must then quote as file names (compopt -o
# filenames), and "words" when they are not and must not be.
check() {
  local kind=$1 line=$2 got want problems=() opts
  shift 2
  split_line "$line"
  got=$(cd "$tree" && BASH_ENV='' bash -c "$runner" _ "$completion" "${func[${words[0]}]}" "$work/opts" \
        "$breaks" "$line" "${words[@]}" 2>"$work/err" | LC_ALL=C sort)
  want=$( (($# > 0)) && printf '%s\n' "$@" | LC_ALL=C sort)
  [[ $got == "$want" ]] ||
    problems+=("replies [${got//$'\n'/|}], expected [${want//$'\n'/|}]")
  [[ ! -s $work/err ]] || problems+=("stderr: $(tr '\n' ' ' <"$work/err")")
  opts=$(cat "$work/opts" 2>/dev/null)
  if [[ $kind == names ]]; then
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

# --- options and their values ------------------------------------------------------
check words 'sokuro-scan -'                  "${all_options[@]}"
check words 'sokuro-scan --f'                --format --files-with-matches
check words 'sokuro-scan --q'                --quiet
check words 'sokuro-scan -rl --n'           --null
check words 'sokuro-scan -r --s'             --subfolders
check words 'sokuro-scan --format '          text jsonl
check words 'sokuro-scan --format j'         jsonl
check words 'sokuro-scan --format=j'         jsonl
check words 'sokuro-scan --format='          text jsonl
check words 'sokuro-scan --format x'
check words 'sokuro-scan -j 1'               1 16
check words 'sokuro-scan -rj '               1 2 4 8 16 32 64
check words 'sokuro-scan --jobs=6'           64
check words 'sokuro-scan --read-timeout '
check words 'sokuro-scan --read-timeout=1'
check words 'sokuro-scan --r'                --read-timeout

# --- files and folders, hidden ones only when a dot is typed --------------------
# Several may follow each other. A name starting with '-' would be read as an
# option: before "--" it is offered as ./-name.
all_names=('folder with blank' data-dir ./-dashed '12:00 backup' sub data.txt file.txt ./-dash.txt
           'saved findings')
check names 'sokuro-scan '                   "${all_names[@]}"
check names 'sokuro-scan -r da'              data-dir data.txt
check names 'sokuro-scan --format text fol'  'folder with blank'
check names 'sokuro-scan --jobs 4 '          "${all_names[@]}"
check names 'sokuro-scan -l -0 -q '          "${all_names[@]}"
check names 'sokuro-scan sub data.txt f'     'folder with blank' file.txt
check names 'sokuro-scan .h'                 .hidden
check names 'sokuro-scan .d'                 .dotfile
check names 'sokuro-scan sub/'               sub/inner sub/notes.txt
check names 'sokuro-scan sub/.s'             sub/.secret
check names 'sokuro-scan ./-'                ./-dashed ./-dash.txt
check names 'sokuro-scan -- -'               -dashed -dash.txt
check names 'sokuro-scan -- '                'folder with blank' data-dir -dashed '12:00 backup' sub \
                                             data.txt file.txt -dash.txt 'saved findings'
check names 'sokuro-scan -- --help '         'folder with blank' data-dir -dashed '12:00 backup' sub \
                                             data.txt file.txt -dash.txt 'saved findings'
# Readline replaces only the text after the ':', and cannot see that the
# rest names a folder: the reply carries the '/' itself.
check names 'sokuro-scan 12:0'               '00 backup/'

# --- nothing after an option that ends the program at once --------------------
check words 'sokuro-scan --help '
check words 'sokuro-scan --help -'
check words 'sokuro-scan --version '
check words 'sokuro-scan -h da'
check words 'sokuro-scan -rh '
check words 'sokuro-scan -r --help --'
# -j takes the rest of its word as its value: "-jh" is no -h.
check words 'sokuro-scan -jh -'                "${all_options[@]}"

# --- users who take '=' out of COMP_WORDBREAKS -------------------------------------
breaks=${default_breaks//=/}
check words 'sokuro-scan --format=j'         --format=jsonl
check words 'sokuro-scan --jobs=3'           --jobs=32
breaks=$default_breaks

# --- sokuro: one folder or saved file, the same names -----------------------------
check words 'sokuro -'                       "${sokuro_options[@]}"
check words 'sokuro --'                      --help --version
check words 'sokuro --v'                     --version
check words 'sokuro --help '
check words 'sokuro -h da'
check words 'sokuro --version -'
check names 'sokuro '                        "${all_names[@]}"
check names 'sokuro sa'                      'saved findings'
check names 'sokuro .'                       .hidden .dotfile
check names 'sokuro sub/'                    sub/inner sub/notes.txt
check names 'sokuro ./-'                     ./-dashed ./-dash.txt
# After "--" every word is the path, '-' and option names included.
check names 'sokuro -- -'                    -dashed -dash.txt
check names 'sokuro -- --help'
check names 'sokuro 12:0'                    '00 backup/'

# --- the options offered are the program's options -------------------------------
# check_help PROGRAM OPTION...: PROGRAM --help lists exactly the OPTIONs.
check_help() {
  local program=$1 help listed offered
  shift
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help 2>&1) || fail "$program --help exits with $?"
  listed=$(sed -nE 's/^ +(-[^ ]+).*/\1/p' <<<"$help" | tr ',' '\n' | LC_ALL=C sort)
  offered=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [[ -n $listed && $listed == "$offered" ]] ||
    fail "'$program --help' lists the options [${listed//$'\n'/ }], the completion offers [${offered//$'\n'/ }]"
}
if [[ -n $scan ]]; then
  check_help "$scan" "${all_options[@]}"
  check_help "$sokuro" "${sokuro_options[@]}"
fi

((failures == 0)) || exit 1
exit 0
