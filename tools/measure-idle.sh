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
# The word `pokerth` measures PokerTH (Debian's pokerth, /usr/games/pokerth) the same way: started with a home
# folder of its own, a local game opened from its main window (Ctrl+N, OK), and measured seated at that table,
# where it waits for the human player's move (Xvfb only).
#
# Start to first window is counted two ways: "first window" from the program's start to the first top-level
# window the X server maps (xev on the root window; Xvfb only), the same for every program; and "first paint"
# from the start to the program's first paint, from its paint counter (qimbo and the empty window only).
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

me=measure-idle
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

builds=("$@")
((${#builds[@]})) || builds=(build)
idle_seconds=${IDLE_SECONDS:-60}
runs=${RUNS:-5}
settle_seconds=${SETTLE_SECONDS:-5}
display_kind=${DISPLAY_KIND:-$(command -v Xvfb >/dev/null && echo xvfb || echo offscreen)}
require_programs 2 "${builds[@]}"
case $display_kind in
  xvfb) command -v Xvfb >/dev/null || { echo "measure-idle: Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; } ;;
  offscreen) ;;
  *) echo "measure-idle: DISPLAY_KIND is xvfb or offscreen, not '$display_kind'" >&2; exit 2 ;;
esac
pokerth=/usr/games/pokerth
if [[ " ${builds[*]} " == *" pokerth "* ]]; then
  [[ -x $pokerth ]] || { echo "measure-idle: PokerTH is not installed (apt-get install pokerth)" >&2; exit 2; }
  [[ $display_kind == xvfb ]] || { echo "measure-idle: PokerTH is measured on Xvfb only" >&2; exit 2; }
  command -v xdotool >/dev/null || { echo "measure-idle: xdotool is not installed" >&2; exit 2; }
fi
if [[ $display_kind == xvfb ]] && ! command -v xev >/dev/null; then
  echo "measure-idle: xev is not installed (apt-get install x11-utils)" >&2
  exit 2
fi
title="Qimbo Idle Hall"
ticks_per_s=$(getconf CLK_TCK)

make_work idle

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
  # The X server's first mapped top-level window after this (Xvfb only), into $2/map.us.
  [[ $display_kind == xvfb ]] || return 0
  mkfifo "$2/xev"
  (while IFS= read -r line; do
    if [[ $line == MapNotify* ]]; then echo "${EPOCHREALTIME/./}" >"$2/map.us"; exec cat >/dev/null; fi
  done <"$2/xev") &
  pids+=($!)
  stdbuf -oL xev -display "$display" -root -event substructure >"$2/xev" 2>/dev/null &
  pids+=($!)
  # Time for xev to connect and listen before the program starts.
  sleep 0.3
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

display='' xvfb_pid=''
[[ $display_kind == xvfb ]] && start_xvfb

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
  local window_ms=- map_ms=-
  [[ -s $dir/paint.us && -s $dir/exec.us ]] && window_ms=$((($(cat "$dir/paint.us") - $(cat "$dir/exec.us")) / 1000))
  [[ -s $dir/map.us && -s $dir/exec.us ]] && map_ms=$((($(cat "$dir/map.us") - $(cat "$dir/exec.us")) / 1000))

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
  printf '%-28s run %d: first window after %5s ms, first paint after %5s ms, RSS %6d kB (helpers %6d kB), %2d threads, CPU %6s %% of a core, %7s wake-ups/s, login after %5s ms (busiest: %s)\n' \
    "$build" "$n" "$map_ms" "$window_ms" "$rss_kb" "$helpers_kb" "$threads" "$cpu" "$wakeups" "$login_ms" "$busiest"
  echo "$build $cpu $wakeups $rss_kb $window_ms $login_ms $threads $helpers_kb $map_ms" >>"$work/figures"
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

# Waits up to $2 seconds for a visible window whose name matches $1 on our display; prints its id.
wait_window() {
  local deadline=$(($(date +%s) + $2)) id
  while (($(date +%s) < deadline)); do
    id=$(DISPLAY=$display xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# One run of PokerTH as run number $1, notes in folder $2. Its home folder is shared by the runs, so only the
# first one makes its settings. It gets an X server of its own (of the same size), because a display it was
# killed on keeps waking the programs measured after it there.
run_pokerth() {
  local n=$1 dir=$2 shared_display=$display shared_xvfb=$xvfb_pid
  start_xvfb
  mkdir -p "$work/pokerth-home"
  make_wrapper "$pokerth" "$dir"
  DISPLAY=$display HOME=$work/pokerth-home "$dir/wrapper" </dev/null >/dev/null &
  local pid=$!
  pids+=("$pid")
  local main dialog=''
  main=$(wait_window '^PokerTH [0-9.]+$' 60) || { echo "measure-idle: PokerTH's main window never showed" >&2; exit 1; }
  # Its splash screen goes first; the main window takes the key once it is up.
  for _ in $(seq 15); do
    DISPLAY=$display xdotool windowfocus "$main" key --window "$main" ctrl+n 2>/dev/null || true
    dialog=$(wait_window '^Start Local Game$' 2) && break
    main=$(wait_window '^PokerTH [0-9.]+$' 10) || true
  done
  [[ -n $dialog ]] || { echo "measure-idle: PokerTH's local game dialog never showed" >&2; exit 1; }
  sleep 0.5
  # Its OK button, left of Cancel in the bottom right corner.
  local width height
  read -r width height < <(DISPLAY=$display xdotool getwindowgeometry --shell "$dialog" |
    awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w, h }')
  DISPLAY=$display xdotool mousemove --window "$dialog" $((width - 137)) $((height - 24)) click 1
  wait_window 'Texas Holdem Engine' 30 >/dev/null || { echo "measure-idle: PokerTH's table never showed" >&2; exit 1; }
  sleep "$settle_seconds"
  measure_process pokerth "$n" "$dir" "$pid" -
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  display=$shared_display xvfb_pid=$shared_xvfb
}

# One run of build $1 as run number $2; prints one line of figures and keeps them in $work/figures.
run() {
  local build=$1 n=$2 dir=$work/$2-${1//\//_}
  mkdir -p "$dir/run" "$dir/data"
  chmod 700 "$dir/run"
  screen_json "$dir/screen.json"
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
  if [[ $build == pokerth ]]; then
    run_pokerth "$n" "$dir"
    return
  fi
  make_wrapper "$(realpath "$build/src/desktop/qimbo")" "$dir"
  start_script_server "$build" "$dir/scenario.txt" "$dir/server.log"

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
run_interleaved "$runs" "${builds[@]}"
echo "medians over $runs runs:"
for build in "${builds[@]}"; do
  col() { figure_median "$build" "$1"; }
  printf '  %-28s first window %s ms, first paint %s ms, RSS %s kB (helpers %s kB), %s threads, CPU %s %% of a core, %s wake-ups/s, login %s ms\n' \
    "$build" "$(col 9)" "$(col 5)" "$(col 4)" "$(col 8)" "$(col 7)" "$(col 2)" "$(col 3)" "$(col 6)"
done
