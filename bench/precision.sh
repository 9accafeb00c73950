#!/usr/bin/env bash
# How often sokuro-scan is right, next to the encoding guessers, over a
# labelled collection of real files; and how fast, next to an earlier build.
#
# The collection (bench/precision_corpus.py; about 5,600 files, made once in
# DIR and reused while its marker matches the builder and the source packages'
# versions), every file from this machine's Debian packages:
#  - Japanese manual pages (manpages-ja, manpages-ja-dev) as shipped in UTF-8
#    and converted losslessly by iconv to Shift_JIS (CP932), ISO-2022-JP,
#    UTF-16LE without and with a byte order mark, and EUC-JP; pieces of the
#    EUC-JP dictionaries of skkdic, edict and kakasi-dic;
#  - Japanese one-line files: single lines of the Japanese message catalogues
#    (msgunfmt), kanji only, katakana only, short (4 to 10 characters) and
#    longer, in UTF-8, CP932, EUC-JP, ISO-2022-JP and UTF-16LE;
#  - English text (manual pages and /usr/share/doc, pure ASCII); French and
#    German manual pages in ISO-8859-1;
#  - other languages' legacy text, converted strictly by iconv from their
#    message catalogues and manual pages, as whole files of 3 to 16 KB and as
#    one-line files: CP1251 (ru, uk, bg), KOI8-R (ru), KOI8-U (uk), ISO-8859-7
#    (el), ISO-8859-8 (he), TIS-620 (th), ISO-8859-9 (tr), CP1250 and
#    ISO-8859-2 (pl, cs, hu), EUC-KR and CP949 (ko), GB2312, GBK and GB18030
#    (zh_CN), Big5 (zh_TW);
#  - binaries by format: ELF programs and libraries, PNG, .mo, .pyc, gzip,
#    TrueType/OpenType and Type 1 fonts, OpenPGP keyrings, GDBM/Berkeley DB
#    and SQLite databases, glibc locale files, vim spell files, TeX font
#    metrics, virtual and packed fonts, zsh compiled functions, ICC profiles,
#    compiled magic and mime.cache (a format the machine has no file of is
#    left out).
# DIR/manifest.tsv gives each file's label (legacy:CP1251:ru, binary:tfm ...).
#
# Detectors, each over every file of the collection, one run each with the
# page cache warm: `sokuro-scan -r --defaults --format jsonl DIR` with the
# --scan build and with the --baseline build ("before"), and `nkf --guess`,
# `uchardet`, `file --mime-encoding` and `enca -L none -e` (Debian's enca
# knows no Japanese: it can only tell UTF-8 and UCS-2), the guessers given as
# many files per process as xargs passes. A file is flagged as an encoding
# when sokuro-scan reports at least one finding of it, or when the guesser's
# answer names it.
#
#   bench/precision.sh [--out DIR] [--scan PATH] [--baseline PATH] [--runs N]
#                      [--usr-runs N] [--no-usr] [--speed|--no-speed] [--keep]
#                      [--chardet-tests DIR]
#
# --out: the collection (default /tmp/sokuro-precision). --scan: the
# sokuro-scan to score (default build/bench/cli/sokuro-scan if it is there,
# else build/release/cli/sokuro-scan). --baseline: an earlier sokuro-scan,
# scored too and timed against --scan. --keep: leave the detectors' outputs
# in the work folder, and say where. --chardet-tests: the test files of
# Python's chardet (default: the first */chardet/tests under /usr/lib).
#
# Prints, for each detector, one row per encoding class (Shift_JIS,
# ISO-2022-JP, UTF-16LE, EUC-JP; UTF-8 too for the guessers): the files
# labelled, true and false positives, precision and recall (pages, one-line
# files by kind, UTF-16LE with and without a byte order mark and EUC-JP
# converted and native also apart); the other classes' files each detector
# flags as each Japanese encoding; the share of EUC-JP files sokuro-scan flags
# as Shift_JIS; the other languages' legacy files flagged as each Japanese
# encoding per code page, and as any per detector; binaries flagged per format;
# sokuro-scan's figures against the targets (precision >= 0.99 for each kind;
# recall Shift_JIS >= 0.93, EUC-JP and UTF-16LE >= 0.99, ISO-2022-JP 1; at
# most 1% of the other languages' legacy files and 0.5% of the binaries
# flagged); each detector's time, in all and per file; and the true
# Shift_JIS, ISO-2022-JP and UTF-16LE files the baseline finds and --scan does
# not, by path.
#
# Then sokuro-scan (and the baseline) over chardet's test files, read in place
# (a folder per encoding; left out with a message where the machine has none):
# per folder the files flagged as each Japanese encoding; every Japanese file
# (SHIFT_JIS, CP932, EUC-JP, iso-2022-jp) should be found as its own encoding
# and no file of another language's legacy encoding flagged as Shift_JIS or
# EUC-JP; the files that miss this are listed by path.
#
# Then, unless --no-speed (and with --baseline), --scan and --baseline timed
# in turns, median of --runs (default 5) after one untimed round, on the
# 10,000-file tree of `make_tree.py --seed 1 --files 10000` (made once in
# /tmp and reused), on the collection, and on `-r /usr` (median of
# --usr-runs, default 3; --no-usr leaves it out), each with the ratio
# scan/baseline. The packages come from scripts/deps.sh. Prints figures and
# never fails on them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="${TMPDIR:-/tmp}/sokuro-precision"
scan=
baseline=
runs=5
usr_runs=3
do_usr=1
do_speed=1
keep=0
chardet_tests=

while (($#)); do
  case $1 in
    --out) out=$2; shift 2 ;;
    --scan) scan=$2; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --usr-runs) usr_runs=$2; shift 2 ;;
    --no-usr) do_usr=0; shift ;;
    --speed) do_speed=1; shift ;;
    --no-speed) do_speed=0; shift ;;
    --keep) keep=1; shift ;;
    --chardet-tests) chardet_tests=$2; shift 2 ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "precision.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [[ -z $scan ]]; then
  scan="$root/build/bench/cli/sokuro-scan"
  [[ -x $scan ]] || scan="$root/build/release/cli/sokuro-scan"
fi
for bin in "$scan" ${baseline:+"$baseline"}; do
  [[ -x $bin ]] || { echo "precision.sh: no sokuro-scan at $bin (build it first, or name one with --scan)" >&2; exit 2; }
done
scan=$(realpath "$scan")
[[ -n $baseline ]] && baseline=$(realpath "$baseline")

# The packages the collection's files come from (their versions make the marker).
source_packages=(
  manpages-ja manpages-ja-dev skkdic edict kakasi-dic manpages-fr manpages-de
  manpages-ru manpages-uk manpages-el manpages-pl manpages-cs manpages-hu manpages-tr manpages-zh
  texlive-fonts-recommended fonts-urw-base35 gnupg debian-archive-keyring locales-all sqlite3 zsh
  vim-runtime icc-profiles-free libmagic-mgc shared-mime-info
)
"$root/scripts/deps.sh" --build python3 gettext nkf uchardet enca file "${source_packages[@]}"

# The collection: made into a folder of its own first, so that a cut-short run
# leaves no half collection; reused while the marker matches.
marker="$(sha256sum "$root/bench/precision_corpus.py" | cut -c1-16) $(dpkg-query -W -f='${Package}=${Version} ' "${source_packages[@]}")"
if [[ -f $out/.precision-marker && -f $out/manifest.tsv && $(cat "$out/.precision-marker") == "$marker" ]]; then
  echo "Reusing the collection in $out"
else
  if [[ -d $out && -n $(ls -A "$out") && ! -f $out/manifest.tsv ]]; then
    echo "precision.sh: $out holds other files; name another folder with --out" >&2
    exit 2
  fi
  rm -rf "$out" "$out.part"
  echo "Making the collection in $out"
  /usr/bin/python3 "$root/bench/precision_corpus.py" "$out.part"
  printf '%s\n' "$marker" > "$out.part/.precision-marker"
  mv "$out.part" "$out"
fi
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/sokuro-precision-run.XXXXXX")
if ((keep)); then
  trap 'echo "Outputs kept in $work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi

# The manifest's paths (relative to the collection), NUL-separated for xargs.
tail -n +2 "$out/manifest.tsv" | cut -f1 | tr '\n' '\0' > "$work/files0"
count=$(tail -n +2 "$out/manifest.tsv" | wc -l)
# Every file read once, so that each detector finds them in the page cache.
(cd "$out" && xargs -0 -a "$work/files0" cat > /dev/null)

# Runs "$@" once with its output in WORKDIR/OUT; appends its wall time to times.tsv.
timed() {  # NAME OUT COMMAND...
  local name=$1 file=$2 start end
  shift 2
  start=$(date +%s%N)
  "$@" > "$work/$file" 2> "$work/$file.err" || true
  end=$(date +%s%N)
  printf '%s\t%s\t%s\n' "$name" $((end - start)) "$count" >> "$work/times.tsv"
}
guess() { (cd "$out" && xargs -0 -a "$work/files0" "$@"); }

if [[ -n $baseline ]]; then
  timed "sokuro-scan (before)" before.jsonl "$baseline" -r --defaults --format jsonl "$out"
fi
timed "sokuro-scan" scan.jsonl "$scan" -r --defaults --format jsonl "$out"
timed "nkf --guess" nkf.out guess nkf --guess
timed "uchardet" uchardet.out guess uchardet
timed "file --mime-encoding" file.out guess file --mime-encoding -N
timed "enca -L none -e" enca.out guess enca -L none -e

echo
echo "sokuro-scan: $scan"
[[ -n $baseline ]] && echo "before:      $baseline"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$root/bench/precision_score.py" "$out" "$work"

# chardet's test files, read where they are.
if [[ -z $chardet_tests ]]; then
  chardet_tests=$(find /usr/lib -type d -path '*chardet/tests' -print -quit 2>/dev/null || true)
fi
echo
if [[ -n $chardet_tests && -d $chardet_tests ]]; then
  "$scan" -r --defaults --format jsonl "$chardet_tests" > "$work/chardet-scan.jsonl" 2> "$work/chardet-scan.err" || true
  chardet_runs=("$work/chardet-scan.jsonl")
  if [[ -n $baseline ]]; then
    "$baseline" -r --defaults --format jsonl "$chardet_tests" > "$work/chardet-before.jsonl" 2> "$work/chardet-before.err" || true
    chardet_runs+=("$work/chardet-before.jsonl")
  fi
  /usr/bin/python3 "$root/bench/precision_score.py" --chardet "$chardet_tests" "${chardet_runs[@]}"
else
  echo "chardet's test files: none on this machine (no */chardet/tests under /usr/lib); left out"
fi

((do_speed)) && [[ -n $baseline ]] || exit 0

# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"

target=  # the folder both builds scan
run_scan() { "$scan" -r --defaults --format jsonl "$target"; }
run_before() { "$baseline" -r --defaults --format jsonl "$target"; }

# One untimed round (it also warms the page cache), then N timed ones in
# turns, so that a slow moment of the machine falls on both alike.
speed() {  # TITLE N
  local title=$1 n=$2 r s b
  local scan_ns=() before_ns=()
  run_scan >/dev/null 2>&1 || true
  run_before >/dev/null 2>&1 || true
  for ((r = 0; r < n; ++r)); do
    scan_ns+=("$(elapsed_ns run_scan)")
    before_ns+=("$(elapsed_ns run_before)")
  done
  s=$(median "${scan_ns[@]}")
  b=$(median "${before_ns[@]}")
  printf '  %-40s scan %8s s   before %8s s   scan/before %5.2f\n' "$title" \
    "$(seconds "$s")" "$(seconds "$b")" "$(awk -v a="$s" -v b="$b" 'BEGIN { print a / b }')"
}

echo
echo "Speed, --scan against --baseline in turns (median of $runs runs; /usr: $usr_runs)"
tree="${TMPDIR:-/tmp}/sokuro-tree-1-10000"
if [[ ! -d $tree ]]; then
  rm -rf "$tree.part"
  /usr/bin/python3 "$root/bench/make_tree.py" --seed 1 --files 10000 "$tree.part" >/dev/null
  mv "$tree.part" "$tree"
fi
target=$tree; speed "make_tree.py --seed 1, 10,000 files" "$runs"
target=$out; speed "the collection, $count files" "$runs"
if ((do_usr)); then
  target=/usr; speed "-r /usr" "$usr_runs"
fi
