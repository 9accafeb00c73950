#!/usr/bin/env bash
# Fuzzes one target for a given amount of CPU time (not wall time, so that a
# run at low priority on a busy machine still gets its full share), then stops
# it with SIGINT so that libFuzzer prints its final statistics. A run that is
# cut short (the machine stopped) goes on from where it was when started again
# with the same OUT_DIR: the corpus and the CPU time used so far are kept there.
#
#   fuzz/long_run.sh BUILD_DIR TARGET CPU_SECONDS OUT_DIR
#
# BUILD_DIR is a tree configured with -DSOKURO_FUZZ=ON (clang). New inputs go to
# OUT_DIR/TARGET/corpus, a crashing input to OUT_DIR/TARGET/crash-*; the seed
# corpus in fuzz/corpus/TARGET is only read. A crash ends the run early; copy
# the input into the seed corpus once the fault is mended. The log is
# OUT_DIR/TARGET/log, each run appended; the last lines summarise the run.
set -euo pipefail

if (($# != 4)); then
  sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1 target=$2 cpu_limit=$3 out=$4/$2
fuzzer="$build/fuzz/$target"
[[ -x $fuzzer ]] || { echo "long_run.sh: no fuzzer $fuzzer" >&2; exit 2; }
mkdir -p "$out/corpus"
earlier=0
[[ -s $out/cpu-seconds ]] && earlier=$(<"$out/cpu-seconds")
if ((earlier >= cpu_limit)); then
  echo "$target: fuzzed for $earlier s of CPU already"
  exit 0
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

ticks=$(getconf CLK_TCK)
# The time limit per input is on the clock: at low priority on a busy machine
# a fast input can wait seconds for the processor, so it is generous here.
"$fuzzer" -max_total_time=$((cpu_limit * 20)) -rss_limit_mb=2048 -timeout=120 \
  -print_final_stats=1 -artifact_prefix="$out/" \
  "$out/corpus" "$root/fuzz/corpus/$target" >>"$out/log" 2>&1 &
pid=$!

# CPU seconds the fuzzer has used: user plus system time from /proc/PID/stat
# (fields 14 and 15, counted after the command name, which may hold blanks).
cpu_seconds() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || { echo -1; return; }
  stat=${stat##*) }
  read -r -a f <<<"$stat"
  echo $(((f[11] + f[12]) / ticks))
}

used=$earlier
while kill -0 "$pid" 2>/dev/null; do
  now=$(cpu_seconds)
  ((now >= 0)) || break
  used=$((earlier + now))
  echo "$used" >"$out/cpu-seconds"
  if ((used >= cpu_limit)); then
    kill -INT "$pid"
    break
  fi
  sleep 5
done
status=0
wait "$pid" || status=$?
echo "$target: $used s of CPU, exit status $status" | tee -a "$out/log"
ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null || true
