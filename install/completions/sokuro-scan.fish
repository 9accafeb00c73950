# fish completion for sokuro-scan. Installed as
# /usr/share/fish/vendor_completions.d/sokuro-scan.fish, where fish loads it
# the first time sokuro-scan is completed.

# Files and folders come from the function below, not from fish's own file
# completion, which would offer names starting with '-' where they would be
# read as options.
complete -c sokuro-scan -f

# Whether an option that ends the program at once, -h, --help or --version,
# stands before the word being completed (and before "--"; in a run of short
# flags such as -rh too, but not as the value of -j in -jh).
function __sokuro_scan_alone
    for word in (commandline -opc)[2..-1]
        switch $word
            case --
                return 1
            case --help --version
                return 0
            case '--*'
            case '-*'
                string match -q -- '*h*' (string split -m1 j -- $word)[1]; and return 0
        end
    end
    return 1
end

complete -c sokuro-scan -n "not __sokuro_scan_alone" -s h -l help -d 'Print the help text and exit'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -l version -d 'Print the version and exit'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -s r -l subfolders -d 'Scan subfolders too'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -l format -x -a 'text jsonl' -d 'Output format'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -s l -l files-with-matches -d 'Print only the name of each file with findings'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -s 0 -l null -d 'End each file name with a NUL byte'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -s q -l quiet -d 'Print nothing; the exit status tells'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -s j -l jobs -x -a '1 2 4 8 16 32 64' -d 'Files to read at once (1 to 64, default 16)'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -l read-timeout -x -d 'Seconds a read may take before it is given up (default 15)'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -l defaults -d 'Ignore the stored settings, use the built-in lists'
complete -c sokuro-scan -n "not __sokuro_scan_alone" -l binary -d 'Read files of binary formats too'

# The files and folders to scan, as many as one likes. A word starting with
# '-' is read as an option unless "--" came before it, so such names are
# offered only after "--" (or when typed as ./-name).
function __sokuro_scan_paths
    set -l token (commandline -ct)
    set -l after_dashes (contains -- -- (commandline -opc); and echo 1)
    if not set -q after_dashes[1]; and string match -q -- '-*' "$token"
        return
    end
    # The names fish offers for a command it knows nothing about; its own
    # __fish_complete_path hands names to ls(1), which takes a '-' for an
    # option.
    for name in (complete -C "__sokuro_scan_any_file -- $token" | string replace -r '\t.*' '')
        if set -q after_dashes[1]; or not string match -q -- '-*' $name
            printf '%s\n' $name
        end
    end
end
complete -c sokuro-scan -n "not __sokuro_scan_alone" -a '(__sokuro_scan_paths)'
