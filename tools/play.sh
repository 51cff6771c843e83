#!/usr/bin/env bash
# A local game on one machine: qimbo-server runs a table in game mode, qimbo-hall opens the hall window and
# starts qimbo, which sits down as "jane"; three robots take the other seats.
#
#   tools/play.sh BUILD_DIR
#
# With a screen ($DISPLAY or $WAYLAND_DISPLAY) the table window opens and you play against the robots; the game
# ends after PLAY_HANDS hands (default 16) or when you close the window. Without a screen everything runs
# offscreen with the client in robot mode: each hand's settlement is printed as the game goes, and the script
# exits 0 when the game is over (PLAY_HANDS, default 4 offscreen). PLAY_SEED picks the walls and dice.
set -euo pipefail

build=${1:?usage: tools/play.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
server=$build/server/qimbo-server
hall=$build/hall/qimbo-hall
client=$build/src/desktop/qimbo
for program in "$server" "$hall" "$client"; do
  [[ -x $program ]] || { echo "play: $program is missing; build first (make build)" >&2; exit 1; }
done

seed=${PLAY_SEED:-1}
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
  hands=${PLAY_HANDS:-16}
  turn=20 # a person's turn time
else
  # Nobody watches: the client's own robot plays, and the turn clock is short.
  export QT_QPA_PLATFORM=offscreen QIMBO_HEADLESS=1 QIMBO_ROBOT=1
  hands=${PLAY_HANDS:-4}
  turn=2
fi
# Headless play gives up after this long; a hand takes one to two minutes.
limit_seconds=${PLAY_LIMIT_SECONDS:-$((hands * 240 + 60))}

"$server" --port 0 --seed "$seed" --hands "$hands" --tables 1 --games 1 --turn-seconds "$turn" \
  --seat-wait 1500 --robot-ms 400 >"$work/server.log" 2>&1 &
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
launch="$player\$demo-key\$127.0.0.1\$$port\$Local table\$0\$\$\$\$\$1\$$title\$Qimbo - local game\$"
"$hall" --title "$title" -- "$launch" >"$work/hall.log" 2>&1 &
hall_pid=$!
pids+=("$hall_pid")

if ((screen)); then
  echo "play: the table is open (server on port $port, $hands hands); close its window to end"
  wait "$hall_pid" || true
  exit 0
fi

echo "play: offscreen; $player and three robots play $hands hands on port $port (robot mode)"
# The settlement of every hand (each seat's change and coins after it) and the end of the game.
tail --pid="$server_pid" -n +1 -f "$work/server.log" | grep --line-buffered -E "hand [0-9]+:|game over|refused|link lost" &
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
    echo "play: the game did not finish within $limit_seconds seconds" >&2
  else
    echo "play: the table client ended before the game was over" >&2
  fi
  sed 's/^/hall: /' "$work/hall.log" >&2
  exit 1
fi
server_status=0
wait "$server_pid" || server_status=$?
if ((server_status != 0)); then
  echo "play: the game failed (qimbo-server exit $server_status)" >&2
  sed 's/^/hall: /' "$work/hall.log" >&2
  exit 1
fi
if grep -q refused "$work/server.log"; then
  echo "play: the server refused moves of the client" >&2
  exit 1
fi
echo "play: the game is over"
exit 0
