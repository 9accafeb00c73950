#!/usr/bin/env bash
# sokuro-scan on a share with one file whose reads never answer.
#
# A generated tree (bench/make_tree.py, 2,000 files by default) is served
# through tests/support/slowfs.py with one file that has findings made to
# hang (--hang-reads: its open and reads are never answered; it is still
# listed). The real `sokuro-scan -r --format jsonl` runs over the share with
# --jobs 1, 2 and 64, each with and without `prlimit --nofile=6` (the
# standard streams, the hung read's two descriptors and one for every other
# read). For each run it prints the wall time, the same scan's time on a
# second mount of the tree where nothing hangs (so the difference is what the
# hung file cost), the exit status, what came on standard error and whether
# standard output equals the reference: the same tree scanned on the local
# disk, with the share's paths and without the hung file's findings.
#
#   bench/hung_file.sh [--files N] [--read-timeout S] [--build DIR]
#
# --read-timeout passes the option on (default: the program's own). The
# program comes from a Release build in build/bench, configured and built
# here when needed, or from the tree given by --build. Needs /dev/fuse.
# Prints figures and never fails on them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
files=2000
timeout_arg=()
build="$root/build/bench"

while (($#)); do
  case $1 in
    --files) files=$2; shift 2 ;;
    --read-timeout) timeout_arg=(--read-timeout "$2"); shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "hung_file.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

[[ -c /dev/fuse ]] || { echo "hung_file.sh: no /dev/fuse here: no share to hang" >&2; exit 0; }
if [[ ! -f $build/CMakeCache.txt ]]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF
fi
cmake --build "$build" --target sokuro-scan >/dev/null
scan="$build/cli/sokuro-scan"

work=$(mktemp -d "${TMPDIR:-/tmp}/sokuro-hung.XXXXXX")
mnt="$work/share"
sound="$work/sound"
cleanup() {
  # Requests that hang keep a mount busy: the server goes first, then the
  # mount, lazily.
  local pid point
  for pid in ${fs_pid:-} ${sound_pid:-}; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for point in "$mnt" "$sound"; do fusermount3 -u -z "$point" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"

/usr/bin/python3 "$root/bench/make_tree.py" --seed "$files" --files "$files" "$work/tree" >/dev/null
"$scan" -r --defaults --format jsonl "$work/tree" >"$work/local.jsonl" || true

# The hung file: the file of the middle finding among those with a plain
# name (no pattern characters for --hang-reads), and the reference.
hung=$(/usr/bin/python3 - "$work/local.jsonl" "$work/tree/" <<'PY'
import json, re, sys
root = sys.argv[2]
files = []
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)["file"]
    if f.startswith(root) and re.fullmatch(r"[A-Za-z0-9/._-]+", f[len(root):]) and f not in files:
        files.append(f)
print(files[len(files) // 2][len(root):])
PY
)
/usr/bin/python3 - "$work/local.jsonl" "$work/tree/" "$mnt/" "$hung" >"$work/reference.jsonl" <<'PY'
import json, sys
src, root, share, hung = sys.argv[1:5]
for line in open(src, encoding="utf-8"):
    if json.loads(line)["file"] == root + hung:
        continue
    sys.stdout.write(line.replace(json.dumps(root)[1:-1], json.dumps(share)[1:-1]))
PY

mkdir "$mnt" "$sound"
/usr/bin/python3 "$root/tests/support/slowfs.py" "$work/tree" "$mnt" 0 --hang-reads "$hung" \
  >"$work/slowfs.log" 2>&1 &
fs_pid=$!
/usr/bin/python3 "$root/tests/support/slowfs.py" "$work/tree" "$sound" 0 >"$work/sound.log" 2>&1 &
sound_pid=$!
for point in "$mnt" "$sound"; do
  for _ in $(seq 100); do mountpoint -q "$point" && break; sleep 0.1; done
  mountpoint -q "$point" || { echo "hung_file.sh: the share did not mount" >&2; exit 1; }
done

echo "tree: $files files, $(wc -l <"$work/reference.jsonl") findings expected; hung: $hung"
echo "read timeout: ${timeout_arg[1]:-the default}"
printf '%-5s %-6s %8s %9s %6s  %-9s %s\n' jobs limit "wall s" "sound s" status stdout stderr
for jobs in 1 2 64; do
  for limit in none 6; do
    limited=()
    [[ $limit == none ]] || limited=(prlimit "--nofile=$limit" --)
    run=("${limited[@]}" "$scan" -r --defaults --format jsonl --jobs "$jobs" "${timeout_arg[@]}")
    start=$(date +%s%N)
    status=0
    "${run[@]}" "$mnt" >"$work/out" 2>"$work/err" || status=$?
    end=$(date +%s%N)
    same=differs
    cmp -s "$work/out" "$work/reference.jsonl" && same=reference
    sound_ns=$(elapsed_ns "${run[@]}" "$sound")
    printf '%-5s %-6s %8s %9s %6s  %-9s %s\n' "$jobs" "$limit" "$(seconds $((end - start)))" \
      "$(seconds "$sound_ns")" "$status" "$same" "$(paste -sd'|' "$work/err" | sed "s|$mnt/||g")"
  done
done
