# bash completion for sokuro-scan                          -*- shell-script -*-
#
# Installed as /usr/share/bash-completion/completions/sokuro-scan, where
# bash-completion loads it the first time sokuro-scan is completed. It uses
# nothing from bash-completion, so it also works when simply sourced.
#
# Completes option names for a word starting with '-', the formats after
# --format (also --format=), a few job counts after -j/--jobs (also --jobs=),
# nothing after --read-timeout (a number of seconds), and folders, never
# files, anywhere else.

_sokuro_scan()
{
    local cur prev prefix before word i
    local -a options=(-h --help --version -r --subfolders --format -j --jobs --read-timeout
                      --defaults --binary)
    local -a jobs=(1 2 4 8 16 32 64)
    # "${jobs[*]}" joins with blanks, whatever the user's IFS.
    local IFS=$' \t\n'
    COMPREPLY=()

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

    # Everything after "--" is the folder, even when it starts with '-'.
    local after_dashes=''
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            after_dashes=1
            break
        fi
    done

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

    # A folder. A name holding a COMP_WORDBREAKS character such as ':' or '='
    # ("12:00", "a=b") arrives in pieces, while readline replaces only the
    # text after the last such character. Glue back the pieces that touch
    # the current word on the command line, complete the whole name, and
    # hand back only what follows them.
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

    # Each reply goes through readline's filename quoting (blanks, quotes
    # and the like) and gets its '/'. compopt fails, quietly, when the
    # function is called outside a completion.
    compopt -o filenames 2>/dev/null

    # Hidden folders only when the name typed starts with a dot: compgen
    # lists them whenever readline's match-hidden-files is on, its default,
    # and they would crowd out the folders one means to scan.
    local full=$prefix$cur show_hidden='' typed
    typed=${full##*/}
    typed=${typed#[\"\']}
    [[ $typed == .* ]] && show_hidden=1
    # Readline cannot tell that a reply after a glued prefix names a folder,
    # and would end it with a blank instead of a '/': add the '/' here.
    local dir slash=''
    if [[ -n $prefix ]]; then
        slash=/
        compopt -o nospace 2>/dev/null
    fi
    while IFS= read -r dir; do
        [[ -n $show_hidden || ${dir##*/} != .* ]] || continue
        COMPREPLY+=("${dir#"$prefix"}$slash")
    done < <(compgen -d -- "$full")
    return 0
}

complete -F _sokuro_scan sokuro-scan
