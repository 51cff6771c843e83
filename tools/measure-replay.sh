#!/usr/bin/env bash
# What a game record costs and how fast it replays: the real qimbo in robot mode (offscreen), started by
# qimbo-hall, plays HANDS hands against qimbo-server's robots; after the game the client's dump copies its
# record so far. Prints the record's size (and per hand), then times `qimbo --replay --dump` of it to the last
# frame and to a frame in the middle (RUNS times each; the best and the median, wall time of the whole
# program, Qt start-up included).
#
#   tools/measure-replay.sh [BUILD_DIR]          (default: build; build first with make build)
#
# Environment: HANDS (default 16), RUNS (default 5), SEED (default 7).
set -euo pipefail

me=measure-replay
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

build=${1:-build}
hands=${HANDS:-16}
runs=${RUNS:-5}
seed=${SEED:-7}
require_programs 2 "$build"
make_work replay
screen_json "$work/screen.json"
mkdir -p "$work/run" "$work/data"
chmod 700 "$work/run"
export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" QIMBO_RUNTIME_DIR="$work/run" \
  QIMBO_DATA_DIR="$work/data" QIMBO_CLIENT="$build/src/desktop/qimbo"
unset QIMBO_RECORD

start_game_server "$build" "$work/server.out" --tables 1 --hands "$hands" --seed "$seed" --seat-wait 300 \
  --robot-ms 100 --turn-seconds 2
title="Qimbo Replay Hall"
QIMBO_ROBOT=1 "$build/hall/qimbo-hall" --title "$title" -- \
  "robbie\$key\$127.0.0.1\$$port\$Replay table\$0\$\$0\$\$\$1\$$title\$Qimbo\$0\$0\$" >"$work/hall.out" 2>&1 &
pids+=($!)
wait_line "$work/server.out" '^table 0 game over' $((hands * 120)) 0.5 >/dev/null ||
  { echo "measure-replay: the game did not end" >&2; exit 1; }
client=$(wait_line "$work/hall.out" 'pid [0-9]+' 10 0.5 | grep -oE '[0-9]+$')
kill -USR1 "$client"
record="$work/data/diag/game-1.qrec"
for _ in $(seq 1 40); do [[ -s $work/data/diag/table-1.png ]] && break; sleep 0.25; done
[[ -s $record ]] || { echo "measure-replay: no record beside the dump" >&2; exit 1; }

bytes=$(stat -c %s "$record")
echo "record: $bytes bytes for $hands hands ($((bytes / hands)) bytes a hand)"

# Wall time of `qimbo --replay` to frame $1 (empty: the last), best and median of $runs runs.
time_replay() {
  local at=() times=() t0 t1 i
  [[ -n $1 ]] && at=(--at "$1")
  for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/out"
    t0=$(date +%s%N)
    "$build/src/desktop/qimbo" --replay "$record" "${at[@]}" --dump "$work/out" 2>/dev/null
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -n)
  echo "replay to ${1:-the last frame}: best ${times[0]} ms, median ${times[$((runs / 2))]} ms"
}
time_replay ""
time_replay 100
time_replay 0
