# fish completion for sokuro-scan. Installed as
# /usr/share/fish/vendor_completions.d/sokuro-scan.fish, where fish loads it
# the first time sokuro-scan is completed.

# No files: the one argument is a folder.
complete -c sokuro-scan -f

# -h, --help and --version stand alone: once one of them is on the line,
# nothing more is offered.
set -l __sokuro_scan_alone '__fish_seen_argument -s h -l help -l version'

complete -c sokuro-scan -n "not $__sokuro_scan_alone" -s h -l help -d 'Print the help message and exit'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -l version -d 'Print the version and exit'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -s r -l subfolders -d 'Scan subfolders too'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -l format -x -a 'text jsonl' -d 'Output format'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -s j -l jobs -x -a '1 2 4 8 16 32 64' -d 'Files to read at once (1 to 64, default 16)'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -l read-timeout -x -d 'Seconds a read may take before it is given up (default 15)'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -l defaults -d 'Ignore the stored settings, use the built-in lists'
complete -c sokuro-scan -n "not $__sokuro_scan_alone" -l binary -d 'Read files of binary formats too'

# The folder to scan. A word starting with '-' is read as an option unless
# "--" came before it, so such folders are offered only after "--".
complete -c sokuro-scan -n "not $__sokuro_scan_alone; and begin; not string match -q -- '-*' (commandline -ct); or contains -- -- (commandline -opc); end" \
    -a '(__fish_complete_directories (commandline -ct))'
