#!/usr/bin/env bash
# What the table client costs while nothing happens: the real qimbo, started by qimbo-hall, logged in to
# qimbo-server (scenario mode) and seated at a table where nobody else comes and nothing is dealt. Over
# IDLE_SECONDS it measures, from /proc:
#
#   - CPU: utime + stime of the process (every thread), as % of one core;
#   - wake-ups: voluntary + involuntary context switches of every thread under /proc/PID/task, per second
#     (each time the process was put to sleep and woken, or taken off the core); the busiest threads are named;
#   - resident memory (VmRSS) at the end;
#   - and, once per run, the time from starting the hall to the login request on the wire.
#
# By default the client draws on an X server of its own (Xvfb, 1024 x 768), as on a player's desktop, where
# Qt runs on X11 (xcb). DISPLAY_KIND=offscreen uses Qt's offscreen platform instead (no X server at all).
#
#   tools/measure-idle.sh [BUILD_DIR ...]          (default: build; build first with make build)
#
# Several build directories are measured run by run in turn (A B A B ...), so a busy machine weighs on all of
# them alike: e.g. tools/measure-idle.sh build-before build.
#
# Environment: IDLE_SECONDS (default 60), RUNS (default 3), SETTLE_SECONDS (after the login, before
# measuring; default 5), DISPLAY_KIND (xvfb or offscreen; default xvfb when Xvfb is installed).
set -euo pipefail

builds=("$@")
((${#builds[@]})) || builds=(build)
idle_seconds=${IDLE_SECONDS:-60}
runs=${RUNS:-3}
settle_seconds=${SETTLE_SECONDS:-5}
display_kind=${DISPLAY_KIND:-$(command -v Xvfb >/dev/null && echo xvfb || echo offscreen)}
for build in "${builds[@]}"; do
  for program in "$build/src/desktop/qimbo" "$build/server/qimbo-server" "$build/hall/qimbo-hall"; do
    [[ -x $program ]] || { echo "measure-idle: $program is missing; build first (make build)" >&2; exit 2; }
  done
done
case $display_kind in
  xvfb) command -v Xvfb >/dev/null || { echo "measure-idle: Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; } ;;
  offscreen) ;;
  *) echo "measure-idle: DISPLAY_KIND is xvfb or offscreen, not '$display_kind'" >&2; exit 2 ;;
esac
title="Qimbo Idle Hall"
ticks_per_s=$(getconf CLK_TCK)

work=$(mktemp -d "${TMPDIR:-/tmp}/qimbo-idle.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to $3 seconds for a line of file $1 matching the extended regular expression $2; prints it.
wait_line() {
  local file=$1 pattern=$2 deadline=$(($(date +%s) + $3)) line
  while (($(date +%s) < deadline)); do
    line=$(grep -m1 -E "$pattern" "$file" 2>/dev/null || true)
    [[ -n $line ]] && { echo "$line"; return 0; }
    sleep 0.005
  done
  return 1
}

# CPU ticks (user + system) of process $1, all its threads.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One line per thread of process $1: "tid name switches" (voluntary + involuntary).
thread_switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '
      /^Name:/ { sub(/^Name:[ \t]*/, ""); name = $0; gsub(/ /, "_", name) }
      /^voluntary_ctxt_switches:/ { v = $2 }
      /^nonvoluntary_ctxt_switches:/ { n = $2 }
      END { print tid, name, v + n }' "$task/status" 2>/dev/null || true
  done
}

display=''
if [[ $display_kind == xvfb ]]; then
  # An X server of our own, on the first free display number.
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.display" 2>"$work/xvfb.log" &
  pids+=($!)
  display=$(wait_line "$work/xvfb.display" '^[0-9]+$' 20) ||
    { echo "measure-idle: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  display=":$display"
fi

# One run of build $1 as run number $2; prints one line of figures and keeps them in $work/figures.
run() {
  local build=$1 n=$2 dir=$work/$2-${1//\//_}
  mkdir -p "$dir/run" "$dir/data"
  chmod 700 "$dir/run"
  echo '{"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
    >"$dir/screen.json"
  {
    echo "expect 18 timeout=60000"
    echo "send 18 seat=1 values=0,3,0,1   # login accepted; nobody else comes: an idle table"
    echo "wait 3600000"
  } >"$dir/scenario.txt"

  "$build/server/qimbo-server" --script "$dir/scenario.txt" --port 0 >"$dir/server.log" 2>&1 &
  local server_pid=$!
  pids+=("$server_pid")
  local port
  port=$(wait_line "$dir/server.log" '^listening on port [0-9]+$' 20 | awk '{print $4}') ||
    { echo "measure-idle: the server did not start" >&2; cat "$dir/server.log" >&2; exit 1; }

  local launch="player\$key\$127.0.0.1\$$port\$Idle table\$0\$\$0\$\$\$1\$$title\$Qimbo\$0\$0\$"
  local started hall_pid
  started=$(now_ms)
  if [[ $display_kind == xvfb ]]; then
    DISPLAY=$display QT_QPA_PLATFORM=xcb QIMBO_RUNTIME_DIR=$dir/run QIMBO_DATA_DIR=$dir/data \
      QIMBO_CLIENT=$build/src/desktop/qimbo \
      "$build/hall/qimbo-hall" --title "$title" -- "$launch" >"$dir/hall.log" 2>&1 </dev/null &
  else
    QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" QIMBO_RUNTIME_DIR=$dir/run QIMBO_DATA_DIR=$dir/data \
      QIMBO_CLIENT=$build/src/desktop/qimbo \
      "$build/hall/qimbo-hall" --title "$title" -- "$launch" >"$dir/hall.log" 2>&1 </dev/null &
  fi
  hall_pid=$!
  pids+=("$hall_pid")
  wait_line "$dir/server.log" '\] recv 18 ' 60 >/dev/null ||
    { echo "measure-idle: the client never sent its login" >&2; cat "$dir/server.log" "$dir/hall.log" >&2; exit 1; }
  local login_ms=$(($(now_ms) - started))
  wait_line "$dir/server.log" '\] sent 18 ' 20 >/dev/null ||
    { echo "measure-idle: the server never accepted the login" >&2; exit 1; }
  local qimbo
  qimbo=$(pgrep -P "$hall_pid" -x qimbo | head -1)
  [[ -n $qimbo ]] || { echo "measure-idle: no qimbo process under the hall" >&2; cat "$dir/hall.log" >&2; exit 1; }

  # Start-up settles (pictures painted, login handled) before the table is measured at rest.
  sleep "$settle_seconds"
  local cpu0 t0 cpu1 t1
  thread_switches "$qimbo" >"$dir/switches.0"
  cpu0=$(cpu_ticks "$qimbo")
  t0=$(now_ms)
  sleep "$idle_seconds"
  cpu1=$(cpu_ticks "$qimbo")
  t1=$(now_ms)
  thread_switches "$qimbo" >"$dir/switches.1"
  local rss_kb
  rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$qimbo/status")
  kill -0 "$qimbo" 2>/dev/null || { echo "measure-idle: qimbo ended during the run" >&2; cat "$dir/hall.log" >&2; exit 1; }

  # Wake-ups per thread over the run; a thread that came or went meanwhile counts from 0 or is left out.
  local per_thread
  per_thread=$(awk -v s="$(((t1 - t0)))" '
    NR == FNR { before[$1] = $3; next }
    { d = $3 - before[$1]; if (d > 0) printf "%s %.2f\n", $2, d * 1000 / s }' "$dir/switches.0" "$dir/switches.1" |
    sort -k2,2nr)
  local wakeups busiest
  wakeups=$(awk '{ w += $2 } END { printf "%.2f", w }' <<<"$per_thread")
  busiest=$(head -3 <<<"$per_thread" | awk '{ printf "%s%s %s/s", (NR > 1 ? ", " : ""), $1, $2 }')
  local cpu
  cpu=$(awk -v c="$((cpu1 - cpu0))" -v hz="$ticks_per_s" -v ms="$((t1 - t0))" 'BEGIN { printf "%.3f", c * 100000 / hz / ms }')
  printf '%-28s run %d: CPU %6s %% of a core, %7s wake-ups/s, RSS %6d kB, login after %5d ms (busiest: %s)\n' \
    "$build" "$n" "$cpu" "$wakeups" "$rss_kb" "$login_ms" "$busiest"
  echo "$build $cpu $wakeups $rss_kb" >>"$work/figures"

  kill "$hall_pid" "$server_pid" 2>/dev/null || true
  wait "$hall_pid" "$server_pid" 2>/dev/null || true
}

echo "qimbo at an idle table, ${idle_seconds} s per run, display: $display_kind$([[ -n $display ]] && echo " ($display)")"
for ((n = 1; n <= runs; n++)); do
  for build in "${builds[@]}"; do run "$build" "$n"; done
done
echo "mean over $runs runs:"
for build in "${builds[@]}"; do
  awk -v b="$build" '$1 == b { c += $2; w += $3; r += $4; k++ }
    END { printf "  %-28s CPU %.3f %% of a core, %.2f wake-ups/s, RSS %d kB\n", b, c / k, w / k, r / k }' "$work/figures"
done
