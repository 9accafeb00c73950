# Timing helpers shared by the benchmark scripts; sourced, not run.
# elapsed_ns CMD...: runs CMD with its output thrown away and prints the
# nanoseconds it took. median N...: the median of the numbers. seconds NS:
# nanoseconds as seconds with three decimals.
elapsed_ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
