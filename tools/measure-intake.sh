#!/usr/bin/env bash
# How fast the table client takes frames in, and what it costs in memory: the real qimbo (offscreen, started by
# qimbo-hall) against qimbo-server sending
#
#   1. a steady stream: one frame every 50 ms (20 a second) for STEADY_SECONDS;
#   2. a burst: BURST_FRAMES frames in a single TCP write, far more than the receive ring holds.
#
# The client decodes one frame per 50 ms tick. Each run ends with a refused login (command 18, fourth value 0)
# behind the other frames: the client ends on it, and only once it has handled every frame before it. So
# "frames handled in T" is the time from the server's first write to the client's exit, measured here;
# the client's resident memory (VmRSS) is sampled every second while it runs.
#
#   tools/measure-intake.sh [BUILD_DIR]        (default: build; build first with make build)
#
# Environment: STEADY_SECONDS (default 60), BURST_FRAMES (default 1000), FRAME (the frame sent, as a line of
# the scenario script after "send"; default "200 seat=1", a command the table passes on to the item plug-in).
set -euo pipefail

me=measure-intake
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

build=${1:-build}
hall=$build/hall/qimbo-hall
client=$build/src/desktop/qimbo
require_programs 1 "$build"
steady_seconds=${STEADY_SECONDS:-60}
burst_frames=${BURST_FRAMES:-1000}
frame=${FRAME:-200 seat=1}
title="Qimbo Intake Hall"

make_work intake

# One run: $1 names it, $2 is the scenario after the login. Prints the figures.
run() {
  local name=$1 body=$2 dir=$work/$1
  mkdir -p "$dir/run" "$dir/data"
  chmod 700 "$dir/run"
  screen_json "$dir/screen.json"
  {
    echo "expect 18 timeout=30000"
    echo "send 18 seat=1 values=0,3,0,1   # login accepted"
    echo "wait 3000                        # the table settles; memory before"
    echo "$body"
    echo "wait 600000"
  } >"$dir/scenario.txt"

  local port server_pid
  start_script_server "$build" "$dir/scenario.txt" "$dir/server.log"

  local launch="jane\$key-1234\$127.0.0.1\$$port\$Intake table\$0\$\$0\$\$\$1\$$title\$Qimbo intake\$0\$0\$"
  QIMBO_RUNTIME_DIR=$dir/run QIMBO_DATA_DIR=$dir/data QIMBO_CLIENT=$client \
    QT_QPA_PLATFORM="offscreen:configfile=$dir/screen.json" \
    "$hall" --title "$title" -- "$launch" >"$dir/hall.log" 2>&1 &
  local hall_pid=$!
  pids+=("$hall_pid")

  wait_line "$dir/server.log" '\] sent 18 ' 40 0.02 >/dev/null ||
    { echo "measure-intake: the client never logged in" >&2; cat "$dir/server.log" "$dir/hall.log" >&2; exit 1; }
  local qimbo
  qimbo=$(pgrep -P "$hall_pid" -x qimbo | head -1)
  [[ -n $qimbo ]] || { echo "measure-intake: no qimbo process under the hall" >&2; exit 1; }
  sleep 1
  local rss_before rss_max rss_last rss_mid="" samples=0
  rss_before=$(rss_kb "$qimbo")
  rss_max=$rss_before
  rss_last=$rss_before

  # The server's first frame after the settling wait starts the clock.
  wait_line "$dir/server.log" "$3" 30 0.02 >/dev/null ||
    { echo "measure-intake: the server never started sending" >&2; exit 1; }
  local t0 t1 rss
  t0=$(now_ms)
  while kill -0 "$qimbo" 2>/dev/null; do
    rss=$(rss_kb "$qimbo")
    if [[ -n $rss ]]; then
      rss_last=$rss
      ((rss > rss_max)) && rss_max=$rss
      samples=$((samples + 1))
      ((samples == 20)) && rss_mid=$rss
    fi
    for _ in $(seq 50); do kill -0 "$qimbo" 2>/dev/null || break; sleep 0.02; done
  done
  t1=$(now_ms)
  wait "$hall_pid" 2>/dev/null || true

  local handled=$4 ms=$((t1 - t0))
  local first_ms last_ms
  first_ms=$(grep -m1 -E "$3" "$dir/server.log" | sed -E 's/^\[ *([0-9]+) ms\].*/\1/')
  last_ms=$(grep -E "$5" "$dir/server.log" | tail -1 | sed -E 's/^\[ *([0-9]+) ms\].*/\1/')
  local sent_ms=$((last_ms - first_ms))
  echo "== $name"
  if ((sent_ms == 0)); then
    echo "   server: $handled frames written in one write"
  else
    echo "   server: $handled frames written in ${sent_ms} ms (its own clock): $(awk -v n="$handled" -v ms="$sent_ms" \
      'BEGIN { printf "%.2f", n * 1000 / ms }') frames/s"
  fi
  awk -v n="$handled" -v ms="$ms" -v sent="$sent_ms" 'BEGIN {
    printf "   client: all %d handled %d ms after the first write: %.2f frames/s", n, ms, n * 1000 / ms
    printf " (the last handled %d ms after it was written)\n", ms - sent }'
  echo "   RSS of qimbo: before ${rss_before} kB, after 20 s ${rss_mid:-n/a} kB, at the end ${rss_last} kB, peak ${rss_max} kB"
  if grep -q "refused the login" "$dir/hall.log"; then
    echo "   the client ended on the refused login behind the frames, as it should"
  else
    echo "   WARNING: the client did not end on the refused login:" && tail -5 "$dir/hall.log"
  fi
}

# 1. A steady stream: one frame, then 50 ms, over and over. The server's waits add its own time, so it
#    writes a little under 20 a second; the figure that matters is how far behind the client is at the end.
command=${frame%% *}
steady_frames=$((steady_seconds * 20))
body=$(for ((i = 0; i < steady_frames; i++)); do echo "send $frame"; echo "wait 50"; done
  echo "send 18 seat=1 values=0,3,0,0   # refused: the end of the run")
run steady "$body" "\\] sent $command " "$((steady_frames + 1))" '\] sent 18 .*values=0,3,0,0'

# 2. A burst: every frame in one write.
body=$(echo "batch"; echo "flood $burst_frames $frame"; echo "send 18 seat=1 values=0,3,0,0"; echo "flush")
run burst "$body" 'in one write' "$((burst_frames + 1))" 'in one write'
