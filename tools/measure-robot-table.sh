#!/usr/bin/env bash
# Four table clients in robot mode at one table of qimbo-server (turn time 10 s), offscreen, each started by a
# hall of its own: how long the game takes, and the seconds per hand.
#
#   tools/measure-robot-table.sh BUILD_DIR [HANDS]      (HANDS default 2; MEASURE_LIMIT_SECONDS default 900,
#                                                         MEASURE_SEED default 1: the server's deals)
set -euo pipefail

me=measure
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

build=${1:?usage: tools/measure-robot-table.sh BUILD_DIR [HANDS]}
hands=${2:-2}
limit=${MEASURE_LIMIT_SECONDS:-900}
hall=$build/hall/qimbo-hall
client=$build/src/desktop/qimbo
require_programs 1 "$build"
make_work robots
start_game_server "$build" "$work/server.log" --seed "${MEASURE_SEED:-1}" --hands "$hands" --tables 1 --games 1 --turn-seconds 10 \
  --seat-wait 60000

start=$(date +%s.%N)
for name in ann ben cat dan; do
  mkdir -p "$work/$name/run" "$work/$name/data"
  chmod 700 "$work/$name/run"
  title="Robot Hall $name"
  launch="$name\$key-$name\$127.0.0.1\$$port\$Robot table\$0\$\$\$\$\$1\$$title\$Qimbo - $name\$"
  QIMBO_RUNTIME_DIR=$work/$name/run QIMBO_DATA_DIR=$work/$name/data QIMBO_CLIENT=$client \
    QT_QPA_PLATFORM=offscreen QIMBO_HEADLESS=1 QIMBO_ROBOT=1 \
    "$hall" --title "$title" -- "$launch" >"$work/$name/hall.log" 2>&1 &
  pids+=("$!")
done

# Each hand's settlement line, stamped with the seconds since the clients started.
tail --pid="$server_pid" -n +1 -f "$work/server.log" | while IFS= read -r line; do
  if [[ $line == *"hand "*":"* || $line == *"game over"* ]]; then
    printf '%7.1f s  %s\n' "$(echo "$(date +%s.%N) - $start" | bc)" "$line"
  fi
done &
pids+=("$!")

deadline=$((SECONDS + limit))
while kill -0 "$server_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.5; done
sleep 0.5
total=$(echo "$(date +%s.%N) - $start" | bc)
if kill -0 "$server_pid" 2>/dev/null; then
  played=$(grep -c "hand [0-9]*:" "$work/server.log" || true)
  echo "measure: not over after $limit s; $played of $hands hands played"
  exit 1
fi
printf 'measure: %d hands in %.1f s, %.1f s per hand\n' "$hands" "$total" "$(echo "$total / $hands" | bc -l)"
