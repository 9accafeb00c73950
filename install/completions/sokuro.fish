# fish completion for sokuro. Installed as
# <prefix>/share/fish/vendor_completions.d/sokuro.fish, where fish loads it
# the first time sokuro is completed.
#
# sokuro takes one folder to scan or one file saved by Sokuro, whatever its
# name (the saved files have no extension of their own): fish offers files
# and folders by itself. -h, --help and --version stand alone: once one of
# them is on the line, nothing more is offered.
set -l __sokuro_alone '__fish_seen_argument -s h -l help -l version'

complete -c sokuro -n "$__sokuro_alone" -f
complete -c sokuro -n "not $__sokuro_alone" -s h -l help -d 'Print the help text and exit'
complete -c sokuro -n "not $__sokuro_alone" -l version -d 'Print the version and exit'
