#!/usr/bin/env bash
# The pace of a scan as a user meets it: the real desktop program
# (build/bench/app/sokuro, or --build's, untouched) in an X window on Xvfb (screen 1280x800,
# no window manager), with a fresh home and settings, nobody touching it but
# for the keys that start the scan. pace_probe watches from outside: the files
# read (inotify) give the scan's time, and _NET_WM_PING messages every few
# milliseconds give the delay of an event arriving during the scan.
#
#   bench/window_pace.sh [--cases A,B,C] [--runs N] [--scan-runs N] [--timeout S]
#       [--interval MS] [--size WxH] [--a-files N] [--b-files N] [--c-files N]
#       [--jobs N] [--build DIR] [--stops N] [--keep]   (cases: A to G; default A,B,C)
#
# A: `sokuro FOLDER` on 300 small files (200 B to 4 KB: Shift_JIS, ISO-2022-JP,
#    UTF-16LE, English) in one folder; the time from the folder's first open.
# B: the 20,000-file tree of compare.sh (made once, reused), with subfolders:
#    the program starts on an empty folder next to a link to the tree, the
#    keyboard ticks "サブフォルダーも探す" and Down selects the tree; the time
#    from that key, next to `sokuro-scan -r --format jsonl` over the same tree
#    (median of --scan-runs, default 3) and their ratio.
# C: `sokuro FOLDER` on 100,000 small files in one folder.
# D: `sokuro SHARE`: case A's folder served as a slow share that answers each
#    request after 200 ms (tests/support/slowfs.py; needs /dev/fuse).
# E: `sokuro SHARE` on a share whose server stops answering opens and reads
#    after 40 of them: the pings while the reads hang (after the last file
#    read, for 3 s), then the time the program takes to end through the menu.
# F: `sokuro SHARE/folder`: case A's folder inside a share answering each
#    request after 150 ms: the time to the first window and to the last file
#    read; sokuro-scan over the same folder on the share gives the findings,
#    and one more run with the accessibility bridge on (bench/share_window.py)
#    reads the window's findings and compares them, file and label.
# G: `sokuro BASE/local/`: a copy of case A's folder, with a share that never
#    answers anything (slowfs.py --hang-all '*', the root included) mounted
#    beside it (BASE/hung) and inside it (BASE/local/inner-hung), and a share
#    answering after 150 ms beside it (BASE/slow, 40 files). The time to the
#    first window; the pings while the hung listings are outstanding (3 s
#    after the scan, and 2 s before the next key) and while Down chooses the
#    slow share, which is listed and read; then the time the program takes to
#    end through the menu. Then a run with the accessibility bridge on
#    (bench/share_window.py actions) times keys sent through XTest: "中止" on
#    the scan of inner-hung, which waits on the share (--stops N times,
#    default 5), closing the window (Ctrl+W) while it waits, and the end
#    through the menu, each until the window shows its effect.
# D to G need /dev/fuse.
# Each case prints the files read against those the filter lets through, the
# scan time, the ping delays (during the scan, and at start-up before the
# first file for A and C), the peak resident size and the findings.
# --runs N: each case N times (default 1); --timeout S: give up on a scan after
# S seconds (default 600); --interval MS: between pings (default 5); --size:
# the window's size (stored in the fresh settings; default the program's own);
# --a-files etc.: other counts (each its own folder); --jobs N: for the build;
# --build DIR: the build tree (default build/bench, made as a Release build
# when it has none); --stops N: see G; --keep: leave the logs and ping
# samples. Generated folders stay in $TMPDIR (or /tmp) for the next run.
# Prints figures and never fails on them.
set -euo pipefail

self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
root=$(cd "$(dirname "$self")/.." && pwd)

# Ends the program the way a user does, Alt+F then X (ｱﾌﾟﾘｹｰｼｮﾝの終了), or
# with SIGTERM if that does not do it within 10 s. A program that the probe
# started is no child of ours: its state is read from /proc.
alive() { [[ -r /proc/$1/stat ]] && [[ $(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1) != Z ]]; }
quit_program() {  # PID WINDOW
  local pid=$1 i start
  if [[ -n $2 ]]; then
    timeout 10 xdotool windowfocus --sync "$2" key --delay 100 alt+f x || true
  fi
  start=$(date +%s%N)
  for ((i = 0; i < 1000; i++)); do
    if ! alive "$pid"; then
      echo "ended by the menu $((($(date +%s%N) - start) / 1000000)) ms after the keys"
      return
    fi
    sleep 0.01
  done
  kill "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do alive "$pid" || { echo "ended by SIGTERM"; return; }; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  echo "killed"
}

# One run inside the X server and session bus:
#   --inner start|subfolders FOLDER EXPECTED OUTDIR
# start: `sokuro FOLDER`, the probe starting it. subfolders: the program starts
# on OUTDIR/scratch/empty, next to OUTDIR/scratch/tree -> FOLDER; the box is
# ticked with the keyboard and Down selects the tree.
if [[ ${1-} == --inner ]]; then
  mode=$2 folder=$3 expected=$4 out=$5
  export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_RUNTIME_DIR="$out/runtime"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY SESSION_MANAGER QT_LINUX_ACCESSIBILITY_ALWAYS_ON
  mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  cd "$HOME"
  if [[ -n $PACE_SIZE ]]; then  # the size the window had when it was closed last
    mkdir -p "$XDG_CONFIG_HOME/Tarn Mill"
    printf '[CView]\nCVw=%s\nCVh=%s\n' "${PACE_SIZE%x*}" "${PACE_SIZE#*x}" \
      > "$XDG_CONFIG_HOME/Tarn Mill/SokuroJ.conf"
  fi
  geometry() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/ *Geometry: //p'; }
  probe=("$PACE_PROBE" --watch "$folder" --expect "$expected" --timeout "$PACE_TIMEOUT"
         --interval "$PACE_INTERVAL" --samples "$out/samples" --log "$out/program.log"
         ${PACE_QUIET:+--quiet-ms "$PACE_QUIET"})
  if [[ $mode == start ]]; then
    "${probe[@]}" -- "$PACE_SOKURO" "$folder" > "$out/probe.out" || true
    pid=$(grep '^result ' "$out/probe.out" | tr ' ' '\n' | sed -n 's/^pid=//p')
    window=$(grep '^result ' "$out/probe.out" | tr ' ' '\n' | sed -n 's/^window=//p')
    [[ -n $pid ]] || { echo "the probe gave no result" >&2; exit 1; }
    if [[ $window == 0x0 ]]; then window=; fi
    [[ -z $window ]] || geometry "$window" > "$out/geometry"
    quit_program "$pid" "$window" > "$out/quit"
  else
    mkdir -p "$out/scratch/empty"
    ln -s "$folder" "$out/scratch/tree"
    "$PACE_SOKURO" "$out/scratch/empty" > "$out/program.log" 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid")
    window=${window%%$'\n'*}
    xdotool windowfocus --sync "$window"
    # The start-up settles (the empty folder's scan ends at once). The folder
    # tree has the focus; three back-tabs reach the box (history, 中止, box),
    # space ticks it, three tabs come back to the tree.
    sleep 1
    xdotool key --delay 50 shift+Tab shift+Tab shift+Tab space Tab Tab Tab
    sleep 0.5
    "${probe[@]}" --recursive --pid "$pid" --window "$window" -- xdotool key Down \
      > "$out/probe.out" || true
    geometry "$window" > "$out/geometry"
    quit_program "$pid" "$window" > "$out/quit"
    wait "$pid" || true
  fi
  exit 0
fi
# --inner-shares BASE LOCAL_FILES,SLOW_FILES OUTDIR (case G): `sokuro BASE/local/`, the
# probe starting it and pinging 3 s after the scan; then, 2 s later, Down
# chooses BASE/slow, the folder below local in the tree (which has the
# keyboard), and a second probe watches that scan; then the end by the menu.
# Nothing here looks into the hung shares.
if [[ ${1-} == --inner-shares ]]; then
  base=$2 expected=$3 out=$4
  export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_RUNTIME_DIR="$out/runtime"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY SESSION_MANAGER QT_LINUX_ACCESSIBILITY_ALWAYS_ON
  mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  cd "$HOME"
  common=(--timeout "$PACE_TIMEOUT" --interval "$PACE_INTERVAL" --log "$out/program.log")
  "$PACE_PROBE" "${common[@]}" --watch "$base/local" --expect "${expected%,*}" --tail-ms 3000 \
    --samples "$out/samples" -- "$PACE_SOKURO" "$base/local/" > "$out/probe.out" || true
  pid=$(grep '^result ' "$out/probe.out" | tr ' ' '\n' | sed -n 's/^pid=//p')
  window=$(grep '^result ' "$out/probe.out" | tr ' ' '\n' | sed -n 's/^window=//p')
  [[ -n $pid && -n $window && $window != 0x0 ]] || { echo "the probe gave no window" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  "$PACE_PROBE" "${common[@]}" --watch "$base/slow" --expect "${expected#*,}" --idle-ms 2000 \
    --pid "$pid" --window "$window" --samples "$out/samples-slow" -- xdotool key Down \
    > "$out/probe-slow.out" || true
  quit_program "$pid" "$window" > "$out/quit"
  exit 0
fi

runs=1 cases=A,B,C scan_runs=3 timeout=600 interval=5 keep=0 jobs= size=
a_files=300 b_files=20000 c_files=100000 stops=5 build="$root/build/bench"
g_slow_files=40 share_delay=150
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --scan-runs) scan_runs=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --a-files) a_files=$2; shift 2 ;;
    --b-files) b_files=$2; shift 2 ;;
    --c-files) c_files=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --stops) stops=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$self" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "window_pace.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

"$root/scripts/deps.sh" libxcb1-dev libxtst6

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOKURO_BUILD_TESTS=OFF
fi
cmake --build "$build" --target sokuro sokuro-scan pace_probe ${jobs:+-j "$jobs"}
export PACE_SOKURO="$build/app/sokuro" PACE_PROBE="$build/bench/pace_probe"
export PACE_TIMEOUT=$timeout PACE_INTERVAL=$interval PACE_SIZE=$size
scan="$build/cli/sokuro-scan"

workdir=$(mktemp -d "${TMPDIR:-/tmp}/sokuro-pace.XXXXXX")

# Shares of cases F and G: slowfs.py servers and their mount points. Mounted
# is asked of the mount table: a hung share never answers a look at itself.
share_pids=() share_mounts=()
mounted() { awk -v m="$1" '$5 == m { found = 1 } END { exit !found }' /proc/self/mountinfo; }
mount_share() {  # SOURCE MOUNT DELAY_MS [slowfs.py options...]
  local i
  mkdir -p "$2"
  /usr/bin/python3 "$root/tests/support/slowfs.py" "$@" > "$workdir/slowfs-${#share_pids[@]}.log" 2>&1 &
  share_pids+=($!) share_mounts+=("$2")
  for ((i = 0; i < 200; i++)); do mounted "$2" && return 0; sleep 0.05; done
  echo "window_pace.sh: the share $2 did not mount:" >&2
  cat "$workdir/slowfs-$((${#share_pids[@]} - 1)).log" >&2
  exit 1
}
# The servers first (their hung requests then fail), then lazy unmounts;
# anything else still mounted below the work folder too.
end_shares() {
  local m
  if ((${#share_pids[@]})); then kill -9 "${share_pids[@]}" 2>/dev/null || true; fi
  for m in "${share_pids[@]}"; do wait "$m" 2>/dev/null || true; done
  for m in "${share_mounts[@]}" $(awk -v w="$workdir/" 'index($5, w) == 1 { print $5 }' /proc/self/mountinfo); do
    fusermount3 -u -z "$m" 2>/dev/null || true
  done
  share_pids=() share_mounts=()
}
# A signal ends the script through its exit trap, which unmounts.
trap 'exit 130' INT TERM HUP
if ((keep)); then
  trap 'end_shares; echo "Logs and ping samples kept in $workdir"' EXIT
else
  trap 'end_shares; rm -rf "$workdir"' EXIT
fi
# sokuro-scan reads the settings as a fresh program would: none.
mkdir -p "$workdir/config"

# Folders are made once, into a folder of their own first (a cut-short run
# leaves no half folder), and reused.
prepare() {  # DIR MAKE_TREE_ARGS...
  local dir=$1
  shift
  if [[ -d $dir ]] && [[ -n $(ls -A "$dir") ]]; then
    echo "Reusing $dir"
  else
    rm -rf "$dir.part"
    /usr/bin/python3 "$root/bench/make_tree.py" "$@" "$dir.part"
    if [[ -d $dir ]]; then rmdir "$dir"; fi
    mv "$dir.part" "$dir"
  fi
  # Every file read once, so that the scans find them in the page cache.
  find "$dir" -type f -print0 | xargs -0 cat > /dev/null
}

# The files the default filter lets through: not hidden (nor in a hidden
# folder), extension not EXE, DLL, BMP or AVI.
expected_files() {  # DIR [maxdepth args]
  find "$1" "${@:2}" -name '.*' ! -path "$1" -prune -o -type f ! -iname '*.exe' ! -iname '*.dll' \
    ! -iname '*.bmp' ! -iname '*.avi' -printf . | wc -c
}

findings() {  # sokuro-scan arguments
  XDG_CONFIG_HOME="$workdir/config" "$scan" --format jsonl "$@" 2>/dev/null | wc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# A figure from the probe's closing `result key=value ...` line.
kv() { grep '^result ' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# The pings sent in one phase (see pace_probe.c) of several runs, pooled.
pooled_pings() {  # PHASE samples files...
  local phase=$1 lost
  shift
  lost=$(cat "$@" | awk -v p="$phase" '$4 == p && $3 < 0' | wc -l)
  cat "$@" | awk -v p="$phase" '$4 == p && $3 >= 0 { print $3 / 1000 }' | sort -g | awk -v lost="$lost" '
    function rank(p,  i) { i = int((NR * p + 99) / 100); return v[i < 1 ? 1 : i] }
    { v[NR] = $1; o16 += $1 > 16; o50 += $1 > 50 }
    END {
      if (!NR) { printf lost ? "none answered (%d unanswered)\n" : "none sent\n", lost; exit }
      printf "%d pings: median %.2f ms, p90 %.2f, p99 %.2f, worst %.2f; over 16 ms %d, over 50 ms %d, unanswered %d\n",
             NR, rank(50), rank(90), rank(99), v[NR], o16, o50, lost
    }'
}

failures=0
summary=()

run_case() {  # NAME MODE FOLDER EXPECTED FINDINGS
  local name=$1 mode=$2 folder=$3 expected=$4 found=$5 r out times=() dirs=() samples=() hwm=0
  local over read short=0 late=0 windows=()
  echo
  echo "Case $name: $folder, $expected files to read, $found findings (sokuro-scan)"
  for ((r = 1; r <= runs; r++)); do
    out="$workdir/$name-$r"
    mkdir -p "$out"
    if ! xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
        bash "$self" --inner "$mode" "$folder" "$expected" "$out" > "$out/inner.out" 2> "$out/inner.err" \
        || [[ ! -s $out/probe.out ]] || [[ -z $(kv "$out/probe.out" over) ]]; then
      echo "  run $r failed:"
      cat "$out/inner.err" "$out/probe.out" 2>/dev/null | grep -v AccessDenied | sed 's/^/    /' || true
      failures=$((failures + 1))
      continue
    fi
    echo "  run $r (window $(cat "$out/geometry" 2>/dev/null), $(cat "$out/quit")):"
    grep -v '^result' "$out/probe.out" | sed 's/^/    /'
    over=$(kv "$out/probe.out" over) read=$(kv "$out/probe.out" files)
    if [[ $over != all && $name != E ]]; then
      short=$((short + 1))
      echo "    CUT SHORT ($over): $read of $expected files read"
      if [[ $mode == subfolders ]]; then
        echo "    (if only the files at the top were read, the box was not ticked)"
      fi
    fi
    times+=("$(kv "$out/probe.out" start_to_end_ms)")
    windows+=("$(kv "$out/probe.out" window_ms)")
    dirs+=("$(kv "$out/probe.out" dir_to_end_ms)")
    samples+=("$out/samples")
    late=$(awk -v a="$late" -v b="$(kv "$out/probe.out" late_max_ms)" 'BEGIN { print (b > a ? b : a) }')
    hwm=$(( $(kv "$out/probe.out" hwm_kb) > hwm ? $(kv "$out/probe.out" hwm_kb) : hwm ))
  done
  ((${#times[@]})) || return 0
  local from="the key"
  if [[ $mode == start ]]; then from="start-up"; fi
  summary+=("Case $name ($expected files; median of ${#times[@]} runs, $short of them cut short):"
            "  scan: $(median "${times[@]}") ms from $from, $(median "${dirs[@]}") ms from the folder's first open"
            "  pings during the scan: $(pooled_pings scan "${samples[@]}")")
  if [[ $mode == start ]]; then
    summary+=("  pings at start-up, before the first file: $(pooled_pings startup "${samples[@]}")")
  fi
  if [[ $name == F ]]; then
    summary+=("  first window: $(median "${windows[@]}") ms from start-up (each run: ${windows[*]})")
  fi
  if [[ $name == E ]]; then
    summary+=("  pings while the reads hang (after the last file read): $(pooled_pings after "${samples[@]}")"
              "  the end through the menu: $(cat "$workdir"/E-*/quit | paste -sd ';')")
  fi
  summary+=("  peak resident size $((hwm / 1024)) MB ($hwm KB); findings (sokuro-scan) $found"
            "  the probe's own worst wake-up delay: $late ms (more than a few: a busy machine)")
  last_window_ms=$(median "${times[@]}")
}

tmp=${TMPDIR:-/tmp}
for c in ${cases//,/ }; do
  case $c in
    A|C)
      n=$c_files
      if [[ $c == A ]]; then n=$a_files; fi
      dir="$tmp/sokuro-pace-flat-$n"
      prepare "$dir" --seed "$n" --files "$n" --min-size 200 --max-size 4096 --flat \
        --classes sjis,iso2022jp,utf16le,ascii
      run_case "$c" start "$dir" "$(expected_files "$dir" -maxdepth 1)" "$(findings "$dir")"
      if [[ $c == A ]]; then
        summary+=("  (target for A: the last file read within 1000 ms of the selection)")
      fi
      ;;
    B)
      dir="$tmp/sokuro-compare-$b_files-20000"
      prepare "$dir" --seed 20000 --files "$b_files" --min-size 1024 --max-size 204800
      scan_ns=()
      for ((i = 0; i < scan_runs; i++)); do
        t=$(date +%s%N)
        XDG_CONFIG_HOME="$workdir/config" "$scan" -r --format jsonl "$dir" > /dev/null 2>&1
        scan_ns+=($(($(date +%s%N) - t)))
      done
      last_window_ms=
      run_case B subfolders "$dir" "$(expected_files "$dir")" "$(findings -r "$dir")"
      scan_ms=$(awk -v n="$(median "${scan_ns[@]}")" 'BEGIN { printf "%.1f", n / 1e6 }')
      summary+=("  sokuro-scan -r --format jsonl: $scan_ms ms (median of $scan_runs)")
      if [[ -n $last_window_ms ]]; then
        summary+=("$(awk -v w="$last_window_ms" -v s="$scan_ms" \
          'BEGIN { printf "  window / sokuro-scan %.2f (target: at most 3)", w / s }')")
      fi
      ;;
    D|E)
      if [[ ! -c /dev/fuse ]]; then
        summary+=("Case $c: no /dev/fuse here, no share")
        continue
      fi
      dir="$tmp/sokuro-pace-flat-$a_files"
      prepare "$dir" --seed "$a_files" --files "$a_files" --min-size 200 --max-size 4096 --flat \
        --classes sjis,iso2022jp,utf16le,ascii
      share="$workdir/share-$c"
      mkdir -p "$share"
      share_args=(200)
      if [[ $c == E ]]; then share_args=(0 --hang-after 40); fi
      /usr/bin/python3 "$root/tests/support/slowfs.py" "$dir" "$share" "${share_args[@]}" &
      share_pid=$!
      for _ in $(seq 100); do mountpoint -q "$share" && break; sleep 0.1; done
      if [[ $c == E ]]; then export PACE_QUIET=3000; fi
      run_case "$c" start "$share" "$(expected_files "$dir" -maxdepth 1)" "$(findings "$dir")"
      unset PACE_QUIET
      if [[ $c == D ]]; then
        summary+=("  (targets for D: pings during the scan p99 below 50 ms)")
      else
        summary+=("  (targets for E: 中止 and closing take effect within 100 ms; the program ends normally)")
      fi
      # SIGKILL: with requests hanging, the file system would wait for them.
      kill -9 "$share_pid" 2>/dev/null || true
      wait "$share_pid" 2>/dev/null || true
      fusermount3 -u -z "$share" 2>/dev/null || true
      ;;
    F)
      if [[ ! -c /dev/fuse ]]; then
        summary+=("Case F: no /dev/fuse here, no share")
        continue
      fi
      src="$tmp/sokuro-pace-share-$a_files"
      prepare "$src/folder" --seed "$a_files" --files "$a_files" --min-size 200 --max-size 4096 \
        --flat --classes sjis,iso2022jp,utf16le,ascii
      share="$workdir/share-F"
      mount_share "$src" "$share" "$share_delay"
      t=$(date +%s%N)
      XDG_CONFIG_HOME="$workdir/config" "$scan" --format jsonl "$share/folder" > "$workdir/F-scan.jsonl" \
        2>/dev/null || true
      scan_ms=$((($(date +%s%N) - t) / 1000000))
      run_case F start "$share/folder" "$(expected_files "$src/folder" -maxdepth 1)" \
        "$(wc -l < "$workdir/F-scan.jsonl")"
      mkdir -p "$workdir/F-a11y"
      xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- /usr/bin/python3 \
        "$root/bench/share_window.py" findings "$PACE_SOKURO" "$share/folder" \
        "$workdir/F-scan.jsonl" "$workdir/F-a11y" > "$workdir/F-a11y/out" 2>&1 || true
      echo "  with the accessibility bridge on:"
      grep -v -e '^result' -e AccessDenied -e '^dbus-daemon' -e SpiRegistry "$workdir/F-a11y/out" | sed 's/^/    /'
      res="$workdir/F-a11y/out"
      summary+=("  sokuro-scan over the share: $scan_ms ms, $(wc -l < "$workdir/F-scan.jsonl") findings"
                "  with the accessibility bridge on: first window $(kv "$res" window_ms) ms, \"end\" read at $(kv "$res" end_read_ms) ms; findings in the window $(kv "$res" window_findings), identical to sokuro-scan's: $( [[ $(kv "$res" same) == 1 ]] && echo yes || echo NO)"
                "  (targets for F: the first window within 1000 ms; the same findings as sokuro-scan)")
      end_shares
      ;;
    G)
      if [[ ! -c /dev/fuse ]]; then
        summary+=("Case G: no /dev/fuse here, no share")
        continue
      fi
      local_src="$tmp/sokuro-pace-flat-$a_files"
      prepare "$local_src" --seed "$a_files" --files "$a_files" --min-size 200 --max-size 4096 --flat \
        --classes sjis,iso2022jp,utf16le,ascii
      slow_src="$tmp/sokuro-pace-flat-$g_slow_files"
      prepare "$slow_src" --seed "$g_slow_files" --files "$g_slow_files" --min-size 200 \
        --max-size 4096 --flat --classes sjis,iso2022jp,utf16le,ascii
      # Counted before anything is mounted: nothing here looks into a hung share.
      n_local=$(expected_files "$local_src" -maxdepth 1) n_slow=$(expected_files "$slow_src" -maxdepth 1)
      echo
      echo "Case G: $a_files files beside and above shares that never answer; $g_slow_files files on a $share_delay ms share beside"
      mkdir -p "$workdir/G-empty"
      g_windows=() g_a11y_windows=() g_slow=() g_quits=() g_idle=() g_listing=() g_stops=() g_close=() g_quit_keys=() g_start=()
      for ((r = 1; r <= runs; r++)); do
        base="$workdir/G-base-$r" out="$workdir/G-$r"
        mkdir -p "$base/local/inner-hung" "$out"
        cp "$local_src"/* "$base/local/"
        mount_share "$workdir/G-empty" "$base/hung" 0 --hang-all '*'
        mount_share "$workdir/G-empty" "$base/local/inner-hung" 0 --hang-all '*'
        mount_share "$slow_src" "$base/slow" "$share_delay"
        if ! xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
            bash "$self" --inner-shares "$base" "$n_local,$n_slow" "$out" > "$out/inner.out" 2> "$out/inner.err" \
            || [[ -z $(kv "$out/probe.out" window_ms) ]]; then
          echo "  run $r failed:"
          cat "$out/inner.err" "$out/probe.out" 2>/dev/null | grep -v AccessDenied | sed 's/^/    /' || true
          failures=$((failures + 1))
          end_shares
          continue
        fi
        mkdir -p "$out/a11y"
        xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- /usr/bin/python3 \
          "$root/bench/share_window.py" actions "$PACE_SOKURO" "$base" "$out/a11y" --repeat "$stops" \
          > "$out/actions.out" 2>&1 || true
        end_shares
        echo "  run $r ($(cat "$out/quit")):"
        echo "    the start, local's scan and 3 s after it:"
        grep -v '^result' "$out/probe.out" | sed 's/^/      /'
        echo "    Down to the slow share:"
        grep -v '^result' "$out/probe-slow.out" | sed 's/^/      /'
        echo "    with the accessibility bridge on, keys through XTest:"
        grep -v -e '^result' -e AccessDenied -e '^dbus-daemon' -e SpiRegistry "$out/actions.out" | sed 's/^/      /'
        g_windows+=("$(kv "$out/probe.out" window_ms)")
        g_slow+=("$(kv "$out/probe-slow.out" start_to_end_ms)")
        g_quits+=("$(sed -n 's/.*menu \([0-9]*\) ms.*/\1/p' "$out/quit")")
        g_idle+=("$out/samples" "$out/samples-slow")
        g_listing+=("$out/samples-slow") g_start+=("$out/samples")
        if [[ -n $(kv "$out/actions.out" close_ms) ]]; then
          g_a11y_windows+=("$(kv "$out/actions.out" window_ms)")
          g_stops+=("$(kv "$out/actions.out" stop_median_ms)/$(kv "$out/actions.out" stop_max_ms)")
          g_close+=("$(kv "$out/actions.out" close_ms)")
          g_quit_keys+=("$(kv "$out/actions.out" quit_ms) (status $(kv "$out/actions.out" status))")
        else
          echo "    the run with the accessibility bridge on failed (see above)"
          failures=$((failures + 1))
        fi
      done
      if ((${#g_windows[@]})); then
        summary+=("Case G (${#g_windows[@]} runs; hung shares beside and inside the folder, a $share_delay ms share beside):"
                  "  first window: $(median "${g_windows[@]}") ms from start-up (each run: ${g_windows[*]}); with the accessibility bridge on: ${g_a11y_windows[*]} ms"
                  "  pings while idle with the hung listings outstanding (3 s after local's scan, 2 s before Down, 1 s after its scan): $(
                    cat "${g_idle[@]}" | awk '$4 == "after" || $4 == "before" { $4 = "idle"; print }' > "$workdir/G-idle"
                    pooled_pings idle "$workdir/G-idle")"
                  "  pings at start-up, from the window to local's first file read: $(pooled_pings startup "${g_start[@]}")"
                  "  pings while Down's scan lists and reads the $share_delay ms share: $(pooled_pings scan "${g_listing[@]}")"
                  "  that scan: $(median "${g_slow[@]}") ms from the key to the last file read (each run: ${g_slow[*]})"
                  "  中止 on a scan waiting on a hung share, key to \"end\" (median/worst of $stops, each run): ${g_stops[*]} ms"
                  "  Ctrl+W to the window gone, its scan waiting on a hung share: ${g_close[*]} ms"
                  "  the end through the menu: ${g_quits[*]} ms after the keys (xdotool); ${g_quit_keys[*]} ms (XTest)"
                  "  (targets for G: the first window within 1000 ms; pings p99 below 50 ms; 中止 and closing within 100 ms; the end within 1000 ms)")
      fi
      ;;
    *) echo "window_pace.sh: no case $c (A to G)" >&2; exit 2 ;;
  esac
done

echo
echo "Summary (Xvfb 1280x800, no window manager; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%s\n' "${summary[@]}"
echo "(targets for every case: pings during the scan p99 below 16 ms, worst below 50 ms)"
((failures == 0)) || { echo "$failures run(s) could not be made; see above" >&2; exit 1; }
