#!/usr/bin/env bash
# A local game on one machine: qimbo-server plays one scripted hand, qimbo-hall opens the hall window and starts
# qimbo, which sits down at the table as "jane".
#
#   tools/play.sh BUILD_DIR
#
# With a screen ($DISPLAY or $WAYLAND_DISPLAY) the table window opens; the hand plays itself and the table stays
# until you close the window. Without a screen everything runs offscreen: the server's log of the hand is printed
# as it happens, and once the hand is over everything is stopped and the script exits 0.
set -euo pipefail

build=${1:?usage: tools/play.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
server=$build/server/qimbo-server
hall=$build/hall/qimbo-hall
client=$build/src/desktop/qimbo
script=$here/server/scenarios/demo-hand.txt
for program in "$server" "$hall" "$client"; do
  [[ -x $program ]] || { echo "play: $program is missing; build first (make build)" >&2; exit 1; }
done

# Headless play gives up after this long; a hand takes well under a minute.
limit_seconds=${PLAY_LIMIT_SECONDS:-180}
title="Qimbo Demo Hall"
player=jane

work=$(mktemp -d "${TMPDIR:-/tmp}/qimbo-play.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Private folders: the client refuses a runtime folder others could write to.
export QIMBO_RUNTIME_DIR=$work/run QIMBO_DATA_DIR=$work/data
mkdir -p "$QIMBO_RUNTIME_DIR" "$QIMBO_DATA_DIR"
chmod 700 "$QIMBO_RUNTIME_DIR"
export QIMBO_CLIENT=$client

screen=0
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  screen=1
  # On a screen the table stays after the last turn: the scenario's end waits for the player to leave.
  sed 's/^end$/expect-close timeout=3600000/' "$script" >"$work/demo-hand.txt"
  script=$work/demo-hand.txt
else
  export QT_QPA_PLATFORM=offscreen QIMBO_HEADLESS=1
fi

"$server" --script "$script" --port 0 >"$work/server.log" 2>&1 &
server_pid=$!
pids+=("$server_pid")
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on port \([0-9]*\)$/\1/p' "$work/server.log")
  [[ -n $port ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $port ]]; then
  echo "play: qimbo-server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# name $ key $ server $ port $ location $ proxy type $ proxy host, port, user, password $ hall mode $ hall title
# $ caption $
launch="$player\$demo-key\$127.0.0.1\$$port\$Demo table\$0\$\$\$\$\$1\$$title\$Qimbo - demo hand\$"
"$hall" --title "$title" -- "$launch" >"$work/hall.log" 2>&1 &
hall_pid=$!
pids+=("$hall_pid")

if ((screen)); then
  echo "play: the table is open (server on port $port); close its window to end"
  wait "$hall_pid" || true
  exit 0
fi

echo "play: offscreen; qimbo-server on port $port plays one hand for $player"
tail -n +1 -f "$work/server.log" &
tail_pid=$!
pids+=("$tail_pid")

deadline=$((SECONDS + limit_seconds))
while kill -0 "$server_pid" 2>/dev/null && kill -0 "$hall_pid" 2>/dev/null && ((SECONDS < deadline)); do
  sleep 0.5
done
sleep 0.5 # the last lines reach the terminal
kill "$tail_pid" 2>/dev/null || true

if kill -0 "$server_pid" 2>/dev/null; then
  if kill -0 "$hall_pid" 2>/dev/null; then
    echo "play: the hand did not finish within $limit_seconds seconds" >&2
  else
    echo "play: the table client ended before the hand was over" >&2
  fi
  sed 's/^/hall: /' "$work/hall.log" >&2
  exit 1
fi
server_status=0
wait "$server_pid" || server_status=$?
if ((server_status != 0)); then
  echo "play: the hand failed (qimbo-server exit $server_status)" >&2
  sed 's/^/hall: /' "$work/hall.log" >&2
  exit 1
fi
echo "play: the hand is over"
exit 0
