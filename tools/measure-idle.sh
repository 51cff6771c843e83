#!/usr/bin/env bash
# What the table client costs while nothing happens: the real qimbo, started by qimbo-hall, logged in to
# qimbo-server (scenario mode) and seated at a table where nobody else comes and nothing is dealt. Over
# IDLE_SECONDS it measures, from /proc:
#
#   - CPU: utime + stime of the process (every thread), as % of one core;
#   - wake-ups: voluntary + involuntary context switches of every thread under /proc/PID/task, per second
#     (each time the process was put to sleep and woken, or taken off the core); the busiest threads are named;
#   - resident memory (VmRSS) at the end;
#   - and, once per run, the time from starting the hall to the login request on the wire, and the time from
#     starting qimbo itself to its first window on the screen (its first paint, from the paint counter,
#     QIMBO_PAINT_LOG=1).
#
# With ADS=1 the login names an advertisement page (a still page from a local python3 web server) and the table
# opens with a random seat change, so both advertisement panels show it; the CPU, wake-ups and memory then
# count the web engine's helper processes too (the client's whole process tree), and the helpers' memory is
# given on its own.
#
# The word `empty` in place of a build directory measures an empty Qt 6 window of the table's size instead
# (tools/empty_window.cpp, built here with g++ against the installed Qt): the yardstick for start-up and memory.
#
# By default the client draws on an X server of its own (Xvfb, 1024 x 768), as on a player's desktop, where
# Qt runs on X11 (xcb). DISPLAY_KIND=offscreen uses Qt's offscreen platform instead (no X server at all).
#
#   tools/measure-idle.sh [BUILD_DIR ...]          (default: build; build first with make build)
#
# Several build directories are measured run by run in turn (A B A B ...), so a busy machine weighs on all of
# them alike: e.g. tools/measure-idle.sh empty build-before build. The medians over the runs close the report.
#
# Environment: IDLE_SECONDS (default 60), RUNS (default 5), SETTLE_SECONDS (after the login, before
# measuring; default 5), DISPLAY_KIND (xvfb or offscreen; default xvfb when Xvfb is installed).
set -euo pipefail

builds=("$@")
((${#builds[@]})) || builds=(build)
idle_seconds=${IDLE_SECONDS:-60}
runs=${RUNS:-5}
settle_seconds=${SETTLE_SECONDS:-5}
display_kind=${DISPLAY_KIND:-$(command -v Xvfb >/dev/null && echo xvfb || echo offscreen)}
for build in "${builds[@]}"; do
  [[ $build == empty ]] && continue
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

# Process $1 and every process under it (the web engine's helpers).
tree() {
  local pid=$1 child
  echo "$pid"
  for child in $(pgrep -P "$pid"); do tree "$child"; done
}

# CPU ticks (user + system) of process $1 and the processes under it, all their threads.
cpu_ticks() {
  local pid t=0 c
  for pid in $(tree "$1"); do
    c=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    t=$((t + c))
  done
  echo "$t"
}

# One line per thread of process $1 and the processes under it: "tid name switches" (voluntary +
# involuntary).
thread_switches() {
  local task pid
  for task in $(for pid in $(tree "$1"); do echo /proc/"$pid"/task/*; done); do
    awk -v tid="${task##*/}" '
      /^Name:/ { sub(/^Name:[ \t]*/, ""); name = $0; gsub(/ /, "_", name) }
      /^voluntary_ctxt_switches:/ { v = $2 }
      /^nonvoluntary_ctxt_switches:/ { n = $2 }
      END { print tid, name, v + n }' "$task/status" 2>/dev/null || true
  done
}

if [[ " ${builds[*]} " == *" empty "* ]]; then
  here=$(cd "$(dirname "$0")" && pwd)
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -fPIC $(pkg-config --cflags Qt6Widgets) "$here/empty_window.cpp" -o "$work/empty_window" \
    $(pkg-config --libs Qt6Widgets) || { echo "measure-idle: the empty window did not build" >&2; exit 2; }
fi

# A program started through this wrapper notes when it started, and a reader of its standard error when it
# first painted (the first line beginning with "paint"), in microseconds: $1 the program, $2 the folder for the
# notes. The reader is no process of the program's, so it counts in none of its figures.
make_wrapper() {
  mkfifo "$2/stderr"
  (while IFS= read -r line; do
    if [[ $line == paint* ]]; then echo "${EPOCHREALTIME/./}" >"$2/paint.us"; exec cat >/dev/null; fi
  done <"$2/stderr") &
  pids+=($!)
  cat >"$2/wrapper" <<WRAP
#!/usr/bin/env bash
echo "\${EPOCHREALTIME/./}" >"$2/exec.us"
exec "$1" "\$@" 2>"$2/stderr"
WRAP
  chmod +x "$2/wrapper"
}

ad_address=''
if [[ ${ADS:-0} == 1 ]]; then
  mkdir "$work/www"
  echo "<html><body style='margin:0;background:#ff00ff'>ad</body></html>" >"$work/www/ad.html"
  cp "$work/www/ad.html" "$work/www/ad.html.gamead"
  python3 -c "
import http.server, os, sys
os.chdir(sys.argv[1])
class P(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.gamead': 'text/html'}
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), P)
print(s.server_address[1], flush=True)
s.serve_forever()" "$work/www" >"$work/web.log" 2>&1 &
  pids+=($!)
  ad_address="http://127.0.0.1:$(wait_line "$work/web.log" '^[0-9]+$' 20)/ad.html" ||
    { echo "measure-idle: the web server did not start" >&2; exit 1; }
  # Chromium will not run its sandbox as root.
  [[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
fi

display=''
if [[ $display_kind == xvfb ]]; then
  # An X server of our own, on the first free display number.
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.display" 2>"$work/xvfb.log" &
  pids+=($!)
  display=$(wait_line "$work/xvfb.display" '^[0-9]+$' 20) ||
    { echo "measure-idle: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  display=":$display"
fi

# Measures process $4 of build $1, run $2 (notes in folder $3) at rest; $5 the login time, or -.
measure_process() {
  local build=$1 n=$2 dir=$3 qimbo=$4 login_ms=$5
  local cpu0 t0 cpu1 t1
  thread_switches "$qimbo" >"$dir/switches.0"
  cpu0=$(cpu_ticks "$qimbo")
  t0=$(now_ms)
  sleep "$idle_seconds"
  cpu1=$(cpu_ticks "$qimbo")
  t1=$(now_ms)
  thread_switches "$qimbo" >"$dir/switches.1"
  local rss_kb helpers_kb=0 pid kb
  rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$qimbo/status")
  kill -0 "$qimbo" 2>/dev/null || { echo "measure-idle: the program ended during the run" >&2; exit 1; }
  for pid in $(tree "$qimbo"); do
    [[ $pid == "$qimbo" ]] && continue
    kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    helpers_kb=$((helpers_kb + ${kb:-0}))
  done
  local window_ms=-
  [[ -s $dir/paint.us && -s $dir/exec.us ]] && window_ms=$((($(cat "$dir/paint.us") - $(cat "$dir/exec.us")) / 1000))

  # Wake-ups per thread over the run; a thread that came or went meanwhile counts from 0 or is left out.
  local per_thread
  per_thread=$(awk -v s="$(((t1 - t0)))" '
    NR == FNR { before[$1] = $3; next }
    { d = $3 - before[$1]; if (d > 0) printf "%s %.2f\n", $2, d * 1000 / s }' "$dir/switches.0" "$dir/switches.1" |
    sort -k2,2nr)
  local wakeups busiest threads
  wakeups=$(awk '{ w += $2 } END { printf "%.2f", w }' <<<"$per_thread")
  busiest=$(head -5 <<<"$per_thread" | awk '{ printf "%s%s %s/s", (NR > 1 ? ", " : ""), $1, $2 }')
  threads=$(ls "/proc/$qimbo/task" | wc -l)
  local cpu
  cpu=$(awk -v c="$((cpu1 - cpu0))" -v hz="$ticks_per_s" -v ms="$((t1 - t0))" 'BEGIN { printf "%.3f", c * 100000 / hz / ms }')
  printf '%-28s run %d: first window after %5s ms, RSS %6d kB (helpers %6d kB), %2d threads, CPU %6s %% of a core, %7s wake-ups/s, login after %5s ms (busiest: %s)\n' \
    "$build" "$n" "$window_ms" "$rss_kb" "$helpers_kb" "$threads" "$cpu" "$wakeups" "$login_ms" "$busiest"
  echo "$build $cpu $wakeups $rss_kb $window_ms $login_ms $threads $helpers_kb" >>"$work/figures"
}

# One run of the empty window as run number $1, notes in folder $2.
run_empty() {
  local n=$1 dir=$2
  make_wrapper "$work/empty_window" "$dir"
  if [[ $display_kind == xvfb ]]; then
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$dir/wrapper" </dev/null &
  else
    QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" "$dir/wrapper" </dev/null &
  fi
  local pid=$!
  pids+=("$pid")
  wait_line "$dir/paint.us" '^[0-9]+$' 30 >/dev/null || { echo "measure-idle: the empty window never painted" >&2; exit 1; }
  sleep "$settle_seconds"
  measure_process empty "$n" "$dir" "$pid" -
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# One run of build $1 as run number $2; prints one line of figures and keeps them in $work/figures.
run() {
  local build=$1 n=$2 dir=$work/$2-${1//\//_}
  mkdir -p "$dir/run" "$dir/data"
  chmod 700 "$dir/run"
  echo '{"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
    >"$dir/screen.json"
  {
    echo "expect 18 timeout=60000"
    if [[ -n $ad_address ]]; then
      echo "send 18 seat=1 values=0,3,0,1 @16=\"$ad_address\"   # login accepted, with the operator's page"
      echo "send 16 values=0,1,1,0   # the table opens with a random seat change: the second panel shows"
    else
      echo "send 18 seat=1 values=0,3,0,1   # login accepted; nobody else comes: an idle table"
    fi
    echo "wait 3600000"
  } >"$dir/scenario.txt"

  if [[ $build == empty ]]; then
    run_empty "$n" "$dir"
    return
  fi
  make_wrapper "$(realpath "$build/src/desktop/qimbo")" "$dir"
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
      QIMBO_CLIENT=$dir/wrapper QIMBO_PAINT_LOG=1 \
      "$build/hall/qimbo-hall" --title "$title" -- "$launch" >"$dir/hall.log" 2>&1 </dev/null &
  else
    QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" QIMBO_RUNTIME_DIR=$dir/run QIMBO_DATA_DIR=$dir/data \
      QIMBO_CLIENT=$dir/wrapper QIMBO_PAINT_LOG=1 \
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
  measure_process "$build" "$n" "$dir" "$qimbo" "$login_ms"
  kill "$hall_pid" "$server_pid" 2>/dev/null || true
  wait "$hall_pid" "$server_pid" 2>/dev/null || true
}

echo "qimbo at an idle table$([[ -n $ad_address ]] && echo " with both panels showing a page"), ${idle_seconds} s per run, display: $display_kind$([[ -n $display ]] && echo " ($display)")"
for ((n = 1; n <= runs; n++)); do
  for build in "${builds[@]}"; do run "$build" "$n"; done
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "medians over $runs runs:"
for build in "${builds[@]}"; do
  col() { awk -v b="$build" -v c="$1" '$1 == b && $c != "-" { print $c }' "$work/figures" | median; }
  printf '  %-28s first window %s ms, RSS %s kB (helpers %s kB), %s threads, CPU %s %% of a core, %s wake-ups/s, login %s ms\n' \
    "$build" "$(col 5)" "$(col 4)" "$(col 8)" "$(col 7)" "$(col 2)" "$(col 3)" "$(col 6)"
done
