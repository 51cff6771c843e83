#!/usr/bin/env bash
# Kills qimbo-server (SIGKILL) in the middle of hands and starts it again with its state file, CYCLES times
# (default 100), while one real table client (robot mode, offscreen, started by the stand-in hall) plays at
# the table with three robots. After each restart the client must come back with its ticket and play on in
# the hand it was in. Prints the client's resident memory before the first kill and after the last cycle.
#
# Usage: tools/reconnect-cycles.sh [BUILD-DIR]      (default: build; CYCLES=N to change the count)
# Exit code 0 when every cycle came back into its running hand and the table refused no move as illegal.
set -euo pipefail

build=${1:-build}
cycles=${CYCLES:-100}
client=$build/src/desktop/qimbo
server=$build/server/qimbo-server
hall=$build/hall/qimbo-hall
for p in "$client" "$server" "$hall"; do
  [[ -x $p ]] || { echo "reconnect-cycles: $p is missing; build first (make build)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qimbo-cycles.XXXXXX")
server_pid=''
hall_pid=''
cleanup() {
  # The client goes with its hall.
  [[ -n $hall_pid ]] && kill "$hall_pid" 2>/dev/null || true
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -m 700 "$work/run"
mkdir "$work/data"
cat >"$work/screen.json" <<'JSON'
{"screens":[{"name":"s","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}
JSON
export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" QIMBO_ROBOT=1 QIMBO_CLIENT=$client
export QIMBO_RUNTIME_DIR=$work/run QIMBO_DATA_DIR=$work/data

# One long game: it must not end before the last cycle.
state=$work/tables.state
run=0
start_server() { # port
  local port=$1 tries
  for tries in $(seq 40); do
    run=$((run + 1))
    "$server" --port "$port" --state "$state" --verbose --seed 9 --hands 1000 --turn-seconds 5 --seat-wait 500 \
      --tables 1 --robot-ms 150 --wall-reserve 60 --grace-ms 15000 --resume-wait 30000 >"$work/server-$run.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
      grep -qs '^listening on port' "$work/server-$run.log" && return 0
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    wait "$server_pid" 2>/dev/null || true
    grep -q 'cannot listen' "$work/server-$run.log" || break
    sleep 0.25 # the port a killed server held is free again in a moment
  done
  echo "reconnect-cycles: qimbo-server did not start:" >&2
  cat "$work/server-$run.log" >&2
  exit 1
}

# Waits until the current server's log has a line matching $1 after line $2; prints that line's number.
wait_line() { # pattern from seconds
  local pattern=$1 from=$2 limit=$((SECONDS + $3)) n
  while ((SECONDS < limit)); do
    n=$(tail -n +"$((from + 1))" "$work/server-$run.log" | grep -n -m1 -E -- "$pattern" | cut -d: -f1 || true)
    if [[ -n $n ]]; then
      echo $((from + n))
      return 0
    fi
    sleep 0.1
  done
  return 1
}

rss_kib() {
  awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
}

start_server 0
port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/server-$run.log")
title="Qimbo Cycles Hall"
launch="jane\$cycles-key\$127.0.0.1\$$port\$Local table\$0\$\$\$\$\$1\$$title\$Qimbo cycles\$"
"$hall" --title "$title" -- "$launch" >"$work/hall.log" 2>&1 &
hall_pid=$!

from=0
wait_line '] seat 0 sent 2 ' 0 90 >/dev/null || { echo "reconnect-cycles: the player never moved" >&2; exit 1; }
client_pid=$(sed -n 's/.*table client started, pid \([0-9]*\).*/\1/p' "$work/hall.log")
rss_before=$(rss_kib "$client_pid")
echo "client pid $client_pid, RSS before the first kill: $rss_before KiB"

failures=0
began=$SECONDS
for cycle in $(seq "$cycles"); do
  # A moment after the player is back, at a different point of the hand each time (every fifth cycle only
  # once the player has moved again).
  if ((cycle % 5 == 0)); then
    wait_line '] seat 0 sent 2 ' "$from" 90 >/dev/null || { echo "cycle $cycle: the player made no move" >&2; exit 1; }
  fi
  sleep "$(((cycle * 7) % 3)).$(((cycle * 337) % 900 + 100))"
  kill -KILL "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  start_server "$port"
  hand=$(sed -n 's/^state file: table 0 back in hand \([0-9]*\),.*/\1/p' "$work/server-$run.log")
  back=$(wait_line '^table 0 seat 0: back after a lost link' 0 40) ||
    { echo "cycle $cycle: the client did not come back" >&2; exit 1; }
  line=$(sed -n "${back}p" "$work/server-$run.log")
  answer=$(grep -m1 '] to seat 0: 29 ' "$work/server-$run.log" || true)
  if [[ $line != *"plays on in hand $hand,"* || $answer != *"values=0,0,0,1"* ]]; then
    failures=$((failures + 1))
    echo "cycle $cycle: not back in hand $hand: $line / $answer" >&2
  fi
  echo "cycle $cycle: killed in hand $hand; ${line#table 0 seat 0: back after a lost link, }; RSS $(rss_kib "$client_pid") KiB"
  from=$back
done
wait_line '] seat 0 sent 2 ' "$from" 90 >/dev/null || { echo "reconnect-cycles: no move after the last cycle" >&2; exit 1; }
rss_after=$(rss_kib "$client_pid")
# A move refused as illegal means the client's picture of the hand went wrong; one refused as out of turn
# came after the table had played for a slow client (a busy machine).
illegal=$(cat "$work"/server-*.log | grep -c 'not a legal move' || true)
late=$(cat "$work"/server-*.log | grep -c 'out of turn' || true)
echo "$cycles cycles in $((SECONDS - began)) s; client RSS before $rss_before KiB, after $rss_after KiB" \
  "($(((rss_after - rss_before))) KiB); cycles not back in their hand: $failures;" \
  "moves refused as illegal: $illegal, as out of turn: $late"
((failures == 0 && illegal == 0))
