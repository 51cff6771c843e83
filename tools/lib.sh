# shellcheck shell=bash
# What the measuring scripts under tools/ share; sourced, never run. The sourcing script sets `me` (its name in
# messages) first.
#
#   require_programs CODE BUILD...   every build has qimbo, qimbo-server and qimbo-hall, or exit CODE
#   make_work NAME                   a fresh folder in $work, removed at exit with every process in `pids`
#   wait_line FILE REGEX SECONDS [POLL]
#   start_script_server BUILD SCENARIO LOG   a scenario-mode server in the background; sets `port`, `server_pid`
#   start_game_server BUILD LOG ARGS...      a game-mode server on port 0; sets `port`, `server_pid`
#   screen_json FILE                 the 1024 x 768 screen of the offscreen platform
#   start_xvfb                       an X server of our own (1024 x 768); sets `display` (":N") and `xvfb_pid`
#   now_ms, rss_kb PID, median (of the numbers on standard input)

: "${me:?set me before sourcing tools/lib.sh}"

# Every build named has the three programs; else a line and exit code $1 (the scripts differ in it).
require_programs() {
  local code=$1 build program
  shift
  for build in "$@"; do
    [[ $build == empty || $build == pokerth ]] && continue
    for program in "$build/src/desktop/qimbo" "$build/server/qimbo-server" "$build/hall/qimbo-hall"; do
      [[ -x $program ]] || { echo "$me: $program is missing; build first (make build)" >&2; exit "$code"; }
    done
  done
}

# A folder of our own for the run ($work), and the processes started into `pids`: at exit every one is ended,
# waited for, and the folder removed.
make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/qimbo-$1.XXXXXX")
  pids=()
  trap lib_cleanup EXIT
  trap 'exit 130' INT TERM
}
lib_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# Waits up to $3 seconds for a line of file $1 matching the extended regular expression $2, looking every $4
# seconds (default 0.005); prints the line.
wait_line() {
  local file=$1 pattern=$2 deadline=$(($(date +%s) + $3)) poll=${4:-0.005} line
  while (($(date +%s) < deadline)); do
    line=$(grep -m1 -E "$pattern" "$file" 2>/dev/null || true)
    [[ -n $line ]] && { echo "$line"; return 0; }
    sleep "$poll"
  done
  return 1
}

# Starts build $1's qimbo-server playing scenario file $2, its output to $3. Sets `port` to the port it listens
# on and `server_pid` to its process (also added to `pids`). Called in the script's own shell, not in $(...).
start_script_server() {
  "$1/server/qimbo-server" --script "$2" --port 0 >"$3" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  port=$(wait_line "$3" '^listening on port [0-9]+$' 20 | awk '{print $4}') || true
  [[ -n $port ]] || { echo "$me: the server did not start" >&2; cat "$3" >&2; exit 1; }
}

# Starts build $1's qimbo-server in game mode on port 0 with the options after $2, its output to $2. Sets
# `port` and `server_pid` as start_script_server does.
start_game_server() {
  local build=$1 log=$2
  shift 2
  "$build/server/qimbo-server" --port 0 "$@" >"$log" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  port=$(wait_line "$log" '^listening on port [0-9]+$' 20 0.1 | awk '{print $4}') || true
  [[ -n $port ]] || { echo "$me: qimbo-server did not start" >&2; cat "$log" >&2; exit 1; }
}

# The screen of Qt's offscreen platform the scripts use (1024 x 768 at 96 dpi), written to file $1.
screen_json() {
  echo '{"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}' \
    >"$1"
}

# An X server of our own on the first free display number, 1024 x 768.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "$me: Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  display=$(wait_line "$work/xvfb.display" '^[0-9]+$' 20) ||
    { echo "$me: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  display=":$display"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Calls the script's own `run BUILD N` for runs 1..RUNS, the builds in turn within each run (A B A B ...), so a
# busy machine weighs on all of them alike.
run_interleaved() {
  local runs=$1 n build
  shift
  for ((n = 1; n <= runs; n++)); do
    for build in "$@"; do run "$build" "$n"; done
  done
}

# The median of column C of $work/figures over the lines of BUILD (a "-" is a figure that run did not give).
figure_median() {
  awk -v b="$1" -v c="$2" '$1 == b && $c != "-" { print $c }' "$work/figures" | median
}
