#!/usr/bin/env bash
# The replay window's figures on a private X server (Xvfb): how long it takes to bring a table to the last
# frame of a game record (a fresh core fed every frame, in the window), how long a step back from there takes
# (a fresh core and table window replayed to the frame before), and the client's CPU while the replay plays
# at 8x (user + system time over a window of SAMPLE seconds, from the process's /proc stat). Each figure is
# the median of RUNS runs. The controls are clicked with xdotool where the replay's diagnostics dump says
# they are.
#
#   tools/measure-replay-window.sh RECORD [BUILD_DIR]     (a record: tools/measure-replay.sh makes a game;
#                                                          any <data>/games/*.qrec of the client does)
#
# Environment: RUNS (default 5), SAMPLE (default 20 seconds).
set -euo pipefail

record=${1:?usage: measure-replay-window.sh RECORD [BUILD_DIR]}
build=${2:-build}
runs=${RUNS:-5}
sample=${SAMPLE:-20}
qimbo="$build/src/desktop/qimbo"
[[ -x $qimbo ]] || { echo "measure-replay-window: $qimbo is missing; build first (make build)" >&2; exit 2; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "measure-replay-window: $tool is missing (tools/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qimbo-replay-window.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM QIMBO_HOME
mkdir -p "$work/run"
chmod 700 "$work/run"
export QIMBO_RUNTIME_DIR="$work/run"

replay=0 dumps=0
# Starts the replay with the given arguments after the record, in a fresh data folder; waits for its strip.
open_replay() {
  rm -rf "$work/data"
  mkdir -p "$work/data"
  dumps=0
  QIMBO_DATA_DIR="$work/data" "$qimbo" --replay "$record" "$@" 2>/dev/null &
  replay=$!
  pids+=($replay)
  for _ in $(seq 1 300); do
    [[ -n $(xdotool search --onlyvisible --name '^Qimbo 回放$' 2>/dev/null) ]] && return 0
    sleep 0.1
  done
  echo "measure-replay-window: the replay's strip never showed" >&2
  exit 1
}
close_replay() {
  kill "$replay" 2>/dev/null || true
  wait "$replay" 2>/dev/null || true
}
# Asks for the next dump and sets `value` to the replay's position field $1 (a button's centre "x y" for
# buttons.*).
value=
position() {
  dumps=$((dumps + 1))
  kill -USR1 "$replay"
  local scene="$work/data/diag/scene-$dumps.json" i
  for ((i = 0; i < 400; ++i)); do [[ -s $work/data/diag/table-$dumps.png ]] && break; sleep 0.05; done
  value=$(python3 - "$scene" "$1" <<'PY'
import json, sys
value = json.load(open(sys.argv[1]))["replay"]
for key in sys.argv[2].split("."):
    value = value[key]
print(f"{value[0] + value[2] // 2} {value[1] + value[3] // 2}" if isinstance(value, list) else value)
PY
  )
}
click() {
  position "buttons.$1"
  # shellcheck disable=SC2086
  xdotool mousemove $value click 1
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

open_replay
position frames
frames=$value
position hands
hands=$value
close_replay
echo "record: $(stat -c %s "$record") bytes, $hands hands, $frames dispatched frames"

seek=() back=()
for ((i = 0; i < runs; ++i)); do
  open_replay --at "$frames"
  position seekUs
  seek+=("$value")
  click back
  for _ in $(seq 1 100); do
    position frame
    [[ $value == $((frames - 1)) ]] && break
  done
  position seekUs
  back+=("$value")
  close_replay
done
echo "to the last frame: median $(printf '%s\n' "${seek[@]}" | median) us (runs: ${seek[*]})"
echo "a step back from there: median $(printf '%s\n' "${back[@]}" | median) us (runs: ${back[*]})"

ticks=$(getconf CLK_TCK)
cpu=()
for ((i = 0; i < runs; ++i)); do
  open_replay
  click speed8
  click play
  position playing
  [[ $value == True ]] || { echo "measure-replay-window: the replay does not play" >&2; exit 1; }
  read -r -a a < <(cut -d' ' -f14,15 "/proc/$replay/stat")
  t0=$(date +%s%N)
  sleep "$sample"
  read -r -a b < <(cut -d' ' -f14,15 "/proc/$replay/stat")
  t1=$(date +%s%N)
  position playing
  [[ $value == True ]] || echo "measure-replay-window: the record ended inside the sample" >&2
  cpu+=($(((b[0] + b[1] - a[0] - a[1]) * 1000000000 / ticks * 1000 / (t1 - t0))))
  close_replay
done
echo "CPU while playing at 8x: median $(printf '%s\n' "${cpu[@]}" | median) per mille of one core (runs: ${cpu[*]})"
