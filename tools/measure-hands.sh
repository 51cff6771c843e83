#!/usr/bin/env bash
# Whether the table client keeps growing over a long game: the real qimbo, started by qimbo-hall, watches a
# game of HANDS hands that qimbo-server (game mode) plays with four robots (a player sits down to start the
# table and leaves at once; a robot plays the seat). Every hand's settlement line of the server notes the
# client's resident memory (VmRSS). Unlike tools/measure-paint.sh, whose hands are one recorded hand played
# over and over, every hand here is a new deal, so tiles turn up at every place and in every pose.
#
#   tools/measure-hands.sh [BUILD_DIR ...]          (default: build; build first with make build)
#
# Several build directories are measured run by run in turn (A B A B ...); the medians close the report.
# Per run: the RSS at hands 1, 10 and 50 and after the last, the growth from hand 10 to the last, and the
# spread (highest - lowest) after hand 10. KEEP=DIR keeps each run's "hand RSS-kB" table there.
#
# Environment: HANDS (default 100), RUNS (default 5), ROBOT_MS (the robots' thinking time, default 150: the
# client takes at most 20 frames a second, and a watcher that falls too far behind is dropped), SEED (default
# 1), DISPLAY_KIND (xvfb or offscreen), CLIENT_WRAP (a command the client is run under, such as
# "heaptrack -o /tmp/qimbo-hands").
set -euo pipefail

me=measure-hands
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib.sh
source "$here/lib.sh"

builds=("$@")
((${#builds[@]})) || builds=(build)
hands=${HANDS:-100}
runs=${RUNS:-5}
robot_ms=${ROBOT_MS:-150}
seed=${SEED:-1}
display_kind=${DISPLAY_KIND:-$(command -v Xvfb >/dev/null && echo xvfb || echo offscreen)}
require_programs 2 "${builds[@]}"
make_work hands
display=''
[[ $display_kind == xvfb ]] && start_xvfb

# Logs a player in to the server at port $1 and leaves once the game has started (command 16).
seat_and_leave() {
  python3 - "$1" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
login = bytearray(272)
login[3], login[14] = 18, 1
login[16:21] = b"opener"
s.sendall(login)
buf = b""
while not any(buf[i + 3] == 16 for i in range(0, len(buf) - 271, 272)):
    chunk = s.recv(65536)
    if not chunk:
        sys.exit("measure-hands: the player was refused")
    buf += chunk
s.close()
PY
}

run() {
  local build=$1 n=$2 dir=$work/$2-${1//\//_}
  mkdir -p "$dir/run" "$dir/data"
  chmod 700 "$dir/run"
  screen_json "$dir/screen.json"
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${CLIENT_WRAP:-}" "$(realpath "$build/src/desktop/qimbo")" >"$dir/qimbo"
  chmod +x "$dir/qimbo"
  start_game_server "$build" "$dir/server.log" --tables 1 --games 1 --hands "$hands" --seed "$seed" \
    --seat-wait 0 --robot-ms "$robot_ms" --robot-ready 0 --resume-wait 0 --turn-seconds 10
  seat_and_leave "$port"
  local platform=xcb
  [[ $display_kind == offscreen ]] && platform="offscreen:configfile=$dir/screen.json"
  DISPLAY=$display QT_QPA_PLATFORM=$platform QIMBO_RUNTIME_DIR=$dir/run QIMBO_DATA_DIR=$dir/data \
    QIMBO_CLIENT=$dir/qimbo QIMBO_RECORD=0 \
    "$build/hall/qimbo-hall" --title Selvane -- "watcher\$key-w\$127.0.0.1\$$port\$Watch table\$1001" \
    >"$dir/hall.log" 2>&1 </dev/null &
  local hall_pid=$!
  pids+=("$hall_pid")
  wait_line "$dir/server.log" ': watcher watches' 60 0.1 >/dev/null ||
    { echo "$me: the watcher never came to the table" >&2; cat "$dir/server.log" "$dir/hall.log" >&2; exit 1; }
  local qimbo=''
  for _ in $(seq 100); do
    qimbo=$(pgrep -P "$hall_pid" | head -1)
    [[ -n $qimbo ]] && break
    sleep 0.1
  done
  [[ -n $qimbo ]] || { echo "$me: no client process under the hall" >&2; exit 1; }
  # Under a wrapper such as heaptrack the client is the wrapper's child.
  local child
  child=$(pgrep -P "$qimbo" -x qimbo | head -1 || true)
  [[ -n $child ]] && qimbo=$child

  local seen=0 done_hands rss
  : >"$dir/rss"
  local deadline=$(($(date +%s) + 120 + hands * 90))
  while ((seen < hands)); do
    (($(date +%s) < deadline)) || { echo "$me: the game did not end in time" >&2; exit 1; }
    kill -0 "$qimbo" 2>/dev/null || { echo "$me: the client ended during the game" >&2; exit 1; }
    if grep -q 'its link is dropped' "$dir/server.log"; then
      echo "$me: the watcher fell behind and was dropped (raise ROBOT_MS)" >&2
      exit 1
    fi
    done_hands=$(grep -c '^table 0 hand [0-9]*:' "$dir/server.log" || true)
    if ((done_hands > seen)); then
      seen=$done_hands
      rss=$(rss_kb "$qimbo")
      echo "$seen $rss" >>"$dir/rss"
    fi
    sleep 0.2
  done
  [[ -n ${KEEP:-} ]] && mkdir -p "$KEEP" && cp "$dir/rss" "$KEEP/$n-${build//\//_}.rss"
  local line
  line=$(awk -v b="$build" -v n="$n" '
    { rss[$1] = $2; last = $1 }
    $1 >= 10 { if (lo == "" || $2 < lo) lo = $2; if ($2 > hi) hi = $2 }
    END {
      printf "%s %d %s %s %s %s %s %s\n", b, n, rss[1], (10 in rss ? rss[10] : "-"), (50 in rss ? rss[50] : "-"),
        rss[last], (10 in rss ? rss[last] - rss[10] : "-"), (lo == "" ? "-" : hi - lo)
    }' "$dir/rss")
  local h1 h10 h50 end growth spread
  read -r _ _ h1 h10 h50 end growth spread <<<"$line"
  printf '%-26s run %d: %d hands, RSS hand 1 %6s kB, hand 10 %6s kB, hand 50 %6s kB, end %6s kB, growth from hand 10 %s kB, spread after hand 10 %s kB\n' \
    "$build" "$n" "$seen" "$h1" "$h10" "$h50" "$end" "$growth" "$spread"
  echo "$build $end $growth $spread" >>"$work/figures"
  kill "$hall_pid" "$server_pid" 2>/dev/null || true
  wait "$hall_pid" "$server_pid" 2>/dev/null || true
}

echo "a watching qimbo over $hands hands of four robots (robots think $robot_ms ms), display: $display_kind${display:+ ($display)}"
run_interleaved "$runs" "${builds[@]}"
echo "medians over $runs runs:"
for build in "${builds[@]}"; do
  col() { figure_median "$build" "$1"; }
  printf '  %-26s RSS at the end %s kB, growth from hand 10 %s kB, spread after hand 10 %s kB\n' \
    "$build" "$(col 2)" "$(col 3)" "$(col 4)"
done
