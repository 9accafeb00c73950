#!/usr/bin/env bash
# Times sokuro-scan against the bare I/O floor (io_floor), a plain
# `find | xargs cat`, and the encoding guessers a user might pick instead
# (`nkf --guess` and `uchardet`, installed here from Debian's packages), over
# the same generated tree, each given as many files per process as xargs
# passes; measures sokuro-scan's peak resident size; then the desktop program:
# the worst idle step while it scans the tree (folder_view_bench --tree) and
# its resident size with 100,000 findings in one tree (results_view_bench).
# Prints figures and ratios; it never fails on them.
#
#   bench/compare.sh [--runs N] [--files N] [--seed N] [--no-gui] [--no-detect-bench] [TREE]
#
# TREE: where the tree is generated (a missing or empty folder), or an existing
# tree to reuse as it is. Without it, $TMPDIR/sokuro-compare-FILES-SEED (or
# /tmp/...) is made once, files of 1 KB to 200 KB, and kept for the next run.
# The programs come from a Release build in build/bench, configured and built
# here when needed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5
files=20000
seed=20000
detect_bench=1
gui=1
tree=

while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --no-detect-bench) detect_bench=0; shift ;;
    --no-gui) gui=0; shift ;;
    -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) tree=$1; shift ;;
  esac
done

"$root/scripts/deps.sh" nkf uchardet

build="$root/build/bench"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF
fi
targets=(sokuro-scan io_floor detect_bench)
((gui)) && targets+=(folder_view_bench results_view_bench)
cmake --build "$build" --target "${targets[@]}"
scan="$build/cli/sokuro-scan"
floor="$build/bench/io_floor"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/sokuro-compare.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
make_tree() {  # into a folder of its own first: a cut-short run leaves no half tree
  rm -rf "$1.part"
  /usr/bin/python3 "$root/bench/make_tree.py" --seed "$seed" --files "$files" \
    --min-size 1024 --max-size 204800 "$1.part"
  mv "$1.part" "$1"
}
if [[ -z $tree ]]; then
  tree="${TMPDIR:-/tmp}/sokuro-compare-$files-$seed"
fi
if [[ -d $tree ]] && [[ -n $(ls -A "$tree") ]]; then
  echo "Reusing the tree in $tree"
else
  [[ -d $tree ]] && rmdir "$tree"
  make_tree "$tree"
fi
tree=$(cd "$tree" && pwd)

# Every file read once, so that each command below finds them in the page cache.
find "$tree" -type f -print0 | xargs -0 cat > /dev/null

run_floor() { "$floor" "$tree" 2>"$workdir/floor.err"; }
run_scan() { "$scan" -r --format jsonl "$tree" > /dev/null 2>"$workdir/scan.err"; }
run_cat() { find "$tree" -type f -print0 | xargs -0 cat > /dev/null; }
run_nkf() { find "$tree" -type f -print0 | xargs -0 nkf --guess > /dev/null 2>&1 || true; }
run_uchardet() { find "$tree" -type f -print0 | xargs -0 uchardet > /dev/null 2>&1 || true; }

# Wall time of one run of "$@", in nanoseconds.
elapsed_ns() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $((end - start))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One untimed round, then the timed ones, the three commands taking turns so
# that a slow moment of the machine falls on all of them alike.
run_floor; run_scan; run_cat; run_nkf; run_uchardet
floor_ns=() scan_ns=() cat_ns=() nkf_ns=() uchardet_ns=()
for ((i = 0; i < runs; i++)); do
  floor_ns+=("$(elapsed_ns run_floor)")
  scan_ns+=("$(elapsed_ns run_scan)")
  cat_ns+=("$(elapsed_ns run_cat)")
  nkf_ns+=("$(elapsed_ns run_nkf)")
  uchardet_ns+=("$(elapsed_ns run_uchardet)")
done
floor_med=$(median "${floor_ns[@]}")
scan_med=$(median "${scan_ns[@]}")
cat_med=$(median "${cat_ns[@]}")
nkf_med=$(median "${nkf_ns[@]}")
uchardet_med=$(median "${uchardet_ns[@]}")
file_count=$(find "$tree" -type f | wc -l)

findings=$("$scan" -r --format jsonl "$tree" 2>/dev/null | wc -l)
/usr/bin/time -f %M -o "$workdir/rss" "$scan" -r --format jsonl "$tree" > /dev/null 2>&1
scan_rss=$(tail -n 1 "$workdir/rss")
/usr/bin/time -f %M -o "$workdir/rss" "$floor" "$tree" 2>/dev/null
floor_rss=$(tail -n 1 "$workdir/rss")

echo
echo "Tree: $tree"
echo "  $(cat "$workdir/floor.err")"
echo "  sokuro-scan: $findings findings"
echo "Median of $runs runs (page cache warm), load average $(cut -d' ' -f1-3 /proc/loadavg):"
awk -v f="$floor_med" -v s="$scan_med" -v c="$cat_med" -v k="$nkf_med" -v u="$uchardet_med" \
    -v n="$file_count" 'BEGIN {
  printf "  %-42s %9s %12s\n", "", "total", "per file"
  printf "  %-42s %9.1f ms %9.2f us\n", "io_floor TREE", f / 1e6, f / 1e3 / n
  printf "  %-42s %9.1f ms %9.2f us\n", "sokuro-scan -r --format jsonl TREE", s / 1e6, s / 1e3 / n
  printf "  %-42s %9.1f ms %9.2f us\n", "find | xargs -0 cat", c / 1e6, c / 1e3 / n
  printf "  %-42s %9.1f ms %9.2f us\n", "find | xargs -0 nkf --guess", k / 1e6, k / 1e3 / n
  printf "  %-42s %9.1f ms %9.2f us\n", "find | xargs -0 uchardet", u / 1e6, u / 1e3 / n
  printf "  scan / floor     %.2f   (target: at most 2)\n", s / f
  printf "  scan / cat       %.2f\n", s / c
  printf "  nkf / scan       %.1f   (target: at least 10)\n", k / s
  printf "  uchardet / scan  %.1f   (target: at least 10)\n", u / s
}'
echo "Peak resident size (/usr/bin/time %M):"
awk -v s="$scan_rss" -v f="$floor_rss" 'BEGIN {
  printf "  sokuro-scan -r  %d KB (%.1f MB; target: below 50 MB)\n", s, s / 1024
  printf "  io_floor        %d KB\n", f
}'
echo "All runs, ms:"
for name in floor scan cat nkf uchardet; do
  declare -n list="${name}_ns"
  printf '  %-6s' "$name"
  for v in "${list[@]}"; do awk -v v="$v" 'BEGIN { printf " %.1f", v / 1e6 }'; done
  echo
  unset -n list
done

if ((gui)); then
  echo
  echo "Desktop program, offscreen:"
  QT_QPA_PLATFORM=offscreen "$build/bench/folder_view_bench" --tree --actions-every 0 "$tree" \
    > "$workdir/gui.out" 2>&1 || { cat "$workdir/gui.out"; exit 1; }
  grep -E '^(entries|scan:|steps, wall|worst step|  the other|peak)' "$workdir/gui.out" | sed 's/^/  /'
  QT_QPA_PLATFORM=offscreen "$build/bench/results_view_bench" --findings 100000 \
    > "$workdir/results.out" 2>&1 || { cat "$workdir/results.out"; exit 1; }
  grep -E '^(total:|at [0-9]+ findings|tree:)' "$workdir/results.out" | sed 's/^/  results view: /'
  echo "  (targets: worst step below 20 ms; resident size with 100000 findings below 300 MB)"
fi

if ((detect_bench)); then
  echo
  "$build/bench/detect_bench"
fi
