#!/usr/bin/env bash
# What reading ahead gives sokuro-scan, side by side with what the files allow.
#
# Local: a warm tree of small files (10,000 by default, 200 B to 8 KB, read
# once first so that they are in the page cache). In turns: io_floor (walk
# the tree and read the first 20000 bytes of each file, nothing else, one file
# after another: the serial I/O floor), `sokuro-scan -r --jobs 1` (reading in
# turn) and `sokuro-scan -r` (the default readers); ratios to io_floor.
#
# Slow share: a generated 2,000-file tree (1 KB to 40 KB) served through
# tests/support/slowfs.py, a FUSE pass-through that answers each lookup, open,
# listing and read after DELAY ms. In turns: `sokuro-scan -r` and `--jobs 1`,
# and the same files read by `find | xargs -0 head -c 20000`, serially and 16
# at a time (-P16): the serial read is what one thread can do, the parallel
# one what the share allows. Ratios to the parallel read.
#
#   bench/read_ahead.sh [--runs N] [--files N] [--delay MS] [--local-files N]
#                       [--jobs "4 32 …"] [--no-local] [--no-share]
#
# Medians of --runs (default 3); --jobs also times `--jobs N` for each N.
# Needs /dev/fuse for the share; the packages come from scripts/deps.sh. The
# programs come from a Release build in build/bench, configured and built here
# when needed. Prints figures and never fails on them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
files=2000
delay=1
local_files=10000
jobs=
do_local=1
do_share=1

while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --local-files) local_files=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-local) do_local=0; shift ;;
    --no-share) do_share=0; shift ;;
    -h|--help) sed -n '2,23p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "read_ahead.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

"$root/scripts/deps.sh"
build="$root/build/bench"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF
fi
cmake --build "$build" --target sokuro-scan io_floor
scan="$build/cli/sokuro-scan"
floor="$build/bench/io_floor"

work=$(mktemp -d "${TMPDIR:-/tmp}/sokuro-ahead.XXXXXX")
mnt="$work/share"
cleanup() {
  if [[ -n ${fs_pid:-} ]]; then
    fusermount3 -u "$mnt" 2>/dev/null || true
    wait "$fs_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"

# Times each named runner in turns, `runs` times; prints the medians and each
# one's ratio to the runner named `base`.
compare() {  # TITLE BASE NAME...
  local title=$1 base=$2 name r m b
  shift 2
  declare -A times=()
  for ((r = 0; r < runs; ++r)); do
    for name in "$@"; do times[$name]+="$(elapsed_ns "run_$name") "; done
  done
  echo "$title, median of $runs runs"
  # shellcheck disable=SC2086
  b=$(median ${times[$base]})
  for name in "$@"; do
    # shellcheck disable=SC2086
    m=$(median ${times[$name]})
    printf '  %-14s %9s s   %5.2fx %s\n' "$name" "$(seconds "$m")" \
      "$(awk -v a="$m" -v b="$b" 'BEGIN { print a / b }')" "$base"
  done
}

target=  # the folder the runners read
run_floor() { "$floor" "$target"; }
run_scan() { "$scan" -r --defaults --format jsonl "$target"; }
run_scan_jobs1() { "$scan" -r --defaults --format jsonl --jobs 1 "$target"; }
run_serial() { find "$target" -type f -print0 | xargs -0 head -c 20000; }
run_parallel() { find "$target" -type f -print0 | xargs -0 -P16 -n 16 head -c 20000; }
extra=()
for j in $jobs; do
  eval "run_scan_jobs$j() { \"\$scan\" -r --defaults --format jsonl --jobs $j \"\$target\"; }"
  extra+=("scan_jobs$j")
done

if ((do_local)); then
  target="${TMPDIR:-/tmp}/sokuro-small-$local_files"
  if [[ ! -d $target ]]; then
    rm -rf "$target.part"
    /usr/bin/python3 "$root/bench/make_tree.py" --seed "$local_files" --files "$local_files" \
      --min-size 200 --max-size 8192 "$target.part" >/dev/null
    mv "$target.part" "$target"
  fi
  find "$target" -type f -print0 | xargs -0 cat > /dev/null
  compare "warm local tree: $local_files small files" floor floor scan_jobs1 scan "${extra[@]}"
fi

if ((do_share)); then
  [[ -c /dev/fuse ]] || { echo "read_ahead.sh: no /dev/fuse here: no slow share" >&2; exit 0; }
  /usr/bin/python3 "$root/bench/make_tree.py" --seed "$files" --files "$files" \
    --min-size 1024 --max-size 40960 "$work/tree" >/dev/null
  mkdir "$mnt"
  /usr/bin/python3 "$root/tests/support/slowfs.py" "$work/tree" "$mnt" "$delay" &
  fs_pid=$!
  for _ in $(seq 100); do mountpoint -q "$mnt" && break; sleep 0.1; done
  mountpoint -q "$mnt" || { echo "read_ahead.sh: the share did not mount" >&2; exit 1; }
  target=$mnt
  compare "slow share: $files files, $delay ms a request" parallel \
    scan scan_jobs1 serial parallel "${extra[@]}"
fi
