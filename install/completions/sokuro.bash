# bash completion for sokuro                               -*- shell-script -*-
#
# Installed as <prefix>/share/bash-completion/completions/sokuro, where
# bash-completion loads it the first time sokuro is completed. It uses
# nothing from bash-completion, so it also works when simply sourced.
#
# sokuro takes one folder to scan or one file saved by Sokuro, whatever its
# name (the saved files have no extension of their own), so folders and files
# are offered. Option names are offered for a word starting with '-'; after
# -h, --help or --version, which end the program at once, nothing. A name
# starting with '-' would be read as an option: it is offered after "--",
# and before it as ./-name.

_sokuro()
{
    local cur prefix before word i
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

    # A name holding a COMP_WORDBREAKS character such as ':' or '=' ("12:00",
    # "a=b") arrives in pieces, while readline replaces only the text after
    # the last such character. Glue back the pieces that touch the current
    # word on the command line, complete the whole name, and hand back only
    # what follows them.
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
    # them whenever readline's match-hidden-files is on, its default. Never
    # "." and "..", which compgen -f lists for a dot.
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

complete -F _sokuro sokuro
