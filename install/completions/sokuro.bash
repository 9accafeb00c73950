# bash completion for sokuro and sokuro-scan              -*- shell-script -*-
#
# Installed twice, as <prefix>/share/bash-completion/completions/sokuro and
# .../sokuro-scan, where bash-completion loads it the first time either
# program is completed; both programs take files and folders the same way, so
# one file holds the completion of both. It uses nothing from
# bash-completion, so it also works when simply sourced.
#
# sokuro takes one folder to scan or one file saved by Sokuro, whatever its
# name (the saved files have no extension of their own). sokuro-scan takes
# files and folders to scan, as many as one likes; after --format (also
# --format=) the formats, after -j/--jobs (also --jobs=) a few job counts,
# nothing after --read-timeout (a number of seconds). For both, option names
# are offered for a word starting with '-', and nothing after -h, --help or
# --version, which end the program at once. A name starting with '-' would be
# read as an option: it is offered after "--", and before it as ./-name.

# Files and folders for the word being completed, as many as one likes.
# $1 is non-empty after "--", where a name starting with '-' is offered as it
# is; before it, such a name is offered as ./-name so that it is not read as
# an option.
_sokuro_complete_files()
{
    local after_dashes=$1 cur prefix before word i
    local IFS=$' \t\n'

    # A name holding a COMP_WORDBREAKS character such as ':' or '=' ("12:00",
    # "a=b") arrives in pieces, while readline replaces only the text after
    # the last such character. Glue back the pieces that touch the current
    # word on the command line, complete the whole name, and hand back only
    # what follows them.
    cur=${COMP_WORDS[COMP_CWORD]}
    prefix=
    before=${COMP_LINE:0:COMP_POINT}
    if [[ -n ${COMP_WORDBREAKS-} && $before == *"$cur" ]]; then
        before=${before%"$cur"}
        # A word made only of break characters ("=", "::") is glued on
        # whole: readline's text starts after it.
        if [[ -n $cur && -z ${cur//[$COMP_WORDBREAKS]/} ]]; then
            prefix=$cur
            cur=
        fi
        for ((i = COMP_CWORD - 1; i > 0; i--)); do
            word=${COMP_WORDS[i]}
            [[ -n $before && $before != *[[:space:]] && $before == *"$word" ]] || break
            prefix=$word$prefix
            before=${before%"$word"}
        done
    fi

    # Readline quotes each reply as a file name and ends a folder's with '/'.
    # compopt fails, quietly, when the function is called outside a
    # completion.
    compopt -o filenames 2>/dev/null
    if [[ -n $prefix ]]; then
        # Readline cannot tell that a reply after a glued prefix names a
        # folder, and would end it with a blank: the '/' is added here.
        compopt -o nospace 2>/dev/null
    fi

    # Hidden names only when the name typed starts with a dot: compgen lists
    # them whenever readline's match-hidden-files is on, its default, and
    # they would crowd out the names one means to scan. Never "." and "..",
    # which compgen -f lists for a dot.
    local full=$prefix$cur show_hidden='' typed name reply
    typed=${full##*/}
    typed=${typed#[\"\']}
    [[ $typed == .* ]] && show_hidden=1
    while IFS= read -r name; do
        [[ -n $show_hidden || ${name##*/} != .* ]] || continue
        [[ ${name##*/} != . && ${name##*/} != .. ]] || continue
        reply=$name
        # Before "--" a name starting with '-' is offered as ./-name.
        [[ -z $after_dashes && $reply == -* ]] && reply=./$reply
        if [[ -n $prefix ]]; then
            reply=${reply#"$prefix"}
            [[ -d $name ]] && reply+=/
        fi
        COMPREPLY+=("$reply")
    done < <(compgen -f -- "$full")
    return 0
}

_sokuro()
{
    local cur i
    local -a options=(-h --help --version)
    local IFS=$' \t\n'
    COMPREPLY=()

    # "--" ends the options; -h, --help and --version before it leave
    # nothing more to complete.
    local after_dashes=''
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --) after_dashes=1; break ;;
            -h | --help | --version) return 0 ;;
        esac
    done

    cur=${COMP_WORDS[COMP_CWORD]}
    if [[ -z $after_dashes && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur")
        return 0
    fi

    _sokuro_complete_files "$after_dashes"
}

_sokuro_scan()
{
    local cur prev word i
    local -a options=(-h --help --version -r --subfolders --format -l --files-with-matches
                      -0 --null -q --quiet -j --jobs --read-timeout --defaults --binary)
    local -a jobs=(1 2 4 8 16 32 64)
    # "${jobs[*]}" joins with blanks, whatever the user's IFS.
    local IFS=$' \t\n'
    COMPREPLY=()

    # "--" ends the options; -h, --help and --version before it (also in a
    # run of short flags such as -rh, but not as the value of -j in -jh)
    # leave nothing more to complete.
    local after_dashes=''
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --) after_dashes=1; break ;;
            --help | --version) return 0 ;;
            -[!-]*) [[ ${word%%j*} == *h* ]] && return 0 ;;
        esac
    done

    cur=${COMP_WORDS[COMP_CWORD]}
    prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

    # With '=' in COMP_WORDBREAKS (bash's default) "--format=j" arrives as the
    # words "--format" "=" "j", and "--format=" as "--format" "=". Readline
    # then completes only the text after the '=', so look past it: PREV
    # becomes the option and CUR the value typed so far.
    if [[ $cur == "=" && $prev == --* ]]; then
        cur=
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    if [[ -z $after_dashes ]]; then
        case $prev in
            --format)
                mapfile -t COMPREPLY < <(compgen -W "text jsonl" -- "$cur")
                return 0
                ;;
            # -rj: short flags run together, the last one taking the value.
            -j | --jobs | -[!-]*j)
                mapfile -t COMPREPLY < <(compgen -W "${jobs[*]}" -- "$cur")
                return 0
                ;;
            --read-timeout)
                return 0
                ;;
        esac
        # Without '=' in COMP_WORDBREAKS the option and its value stay one
        # word, and the reply has to repeat the option.
        case $cur in
            --format=*)
                mapfile -t COMPREPLY < <(compgen -P --format= -W "text jsonl" -- "${cur#--format=}")
                return 0
                ;;
            --jobs=*)
                mapfile -t COMPREPLY < <(compgen -P --jobs= -W "${jobs[*]}" -- "${cur#--jobs=}")
                return 0
                ;;
            --read-timeout=*)
                return 0
                ;;
            -*)
                mapfile -t COMPREPLY < <(compgen -W "${options[*]}" -- "$cur")
                return 0
                ;;
        esac
    fi

    _sokuro_complete_files "$after_dashes"
}

complete -F _sokuro sokuro
complete -F _sokuro_scan sokuro-scan
