#!/usr/bin/env bash
# Times sokuro-scan on a slow share: a generated tree served through
# tests/support/slowfs.py, a FUSE pass-through that answers each lookup, open,
# listing and read after DELAY ms. Side by side, in turns, the same files read
# by `find | xargs head -c 20000`, serially and 16 at a time (-P16): the
# serial read is what one thread can do, the parallel one what the share
# allows. Prints medians and ratios; never fails on them.
#
#   bench/slow_share.sh [--runs N] [--files N] [--delay MS] [--jobs "1 4 …"]
#
# --jobs: also time `sokuro-scan --jobs N` for each N (once it has the option).
# Needs /dev/fuse; the packages come from scripts/deps.sh. The program comes
# from a Release build in build/bench, configured and built here when needed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
files=2000
delay=1
jobs=

while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "slow_share.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

[[ -c /dev/fuse ]] || { echo "slow_share.sh: no /dev/fuse here" >&2; exit 2; }
"$root/scripts/deps.sh"
build="$root/build/bench"
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF
fi
cmake --build "$build" --target sokuro-scan
scan="$build/cli/sokuro-scan"

work=$(mktemp -d "${TMPDIR:-/tmp}/sokuro-slow.XXXXXX")
mnt="$work/share"
cleanup() {
  fusermount3 -u "$mnt" 2>/dev/null || true
  [[ -n ${fs_pid:-} ]] && wait "$fs_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
/usr/bin/python3 "$root/bench/make_tree.py" --seed "$files" --files "$files" \
  --min-size 1024 --max-size 40960 "$work/tree" >/dev/null
mkdir "$mnt"
/usr/bin/python3 "$root/tests/support/slowfs.py" "$work/tree" "$mnt" "$delay" &
fs_pid=$!
for _ in $(seq 100); do mountpoint -q "$mnt" && break; sleep 0.1; done
mountpoint -q "$mnt" || { echo "slow_share.sh: the share did not mount" >&2; exit 1; }

elapsed_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }

run_scan() { "$scan" -r --defaults --format jsonl "$mnt"; }
run_jobs() { "$scan" -r --defaults --format jsonl --jobs "$1" "$mnt"; }
run_serial() { find "$mnt" -type f -print0 | xargs -0 head -c 20000; }
run_parallel() { find "$mnt" -type f -print0 | xargs -0 -P16 -n 16 head -c 20000; }

names=(scan serial parallel)
for j in $jobs; do names+=("jobs$j"); done
declare -A times
for ((r = 0; r < runs; ++r)); do
  times[scan]+="$(elapsed_ns run_scan) "
  times[serial]+="$(elapsed_ns run_serial) "
  times[parallel]+="$(elapsed_ns run_parallel) "
  for j in $jobs; do times[jobs$j]+="$(elapsed_ns run_jobs "$j") "; done
done

echo "slow share: $files files, $delay ms a request, median of $runs runs"
# shellcheck disable=SC2086
parallel=$(median ${times[parallel]})
for name in "${names[@]}"; do
  # shellcheck disable=SC2086
  m=$(median ${times[$name]})
  printf '  %-10s %8s s   %5.2fx the parallel read\n' "$name" "$(seconds "$m")" \
    "$(awk -v a="$m" -v b="$parallel" 'BEGIN { print a / b }')"
done
