#!/usr/bin/env bash
# What a hand costs the table client, and whether it keeps growing: the real qimbo, started by qimbo-hall,
# logged in to qimbo-server in scenario mode, which plays a recorded hand HANDS times in a row (GAP_MS between
# frames): with SCENARIO=robot (the default) tools/scenarios/robot-hand.txt to a player in robot mode, with
# SCENARIO=watch tools/scenarios/watch-hand.txt to a watcher (tools/hand-scenario.py makes them from a game).
# Per run, from /proc:
#
#   - CPU of the client over the hands (every thread's run time from /proc/PID/task/*/schedstat), per frame,
#     counted from the start of hand WARM_HANDS + 1 (default 1: the first hand, which paints every tile's
#     picture for the first time, is played but not counted);
#   - the X server's CPU per frame the same way (Xvfb only: the pixels the client sends are drawn there);
#   - the painted area per frame, from the client's paint counter (QIMBO_PAINT_LOG=1): pixels of the table
#     picture (Pic1) and of the window around it (MainForm), and the number of paints of each;
#   - resident memory (VmRSS) as each hand starts: at hand 1, at hand 10 and after the last, and the growth
#     from hand 10 to the end (HANDS >= 10).
#
# The client draws on an X server of its own (Xvfb, 1024 x 768), where Qt runs on X11 (xcb), unless
# DISPLAY_KIND=offscreen.
#
#   tools/measure-paint.sh [BUILD_DIR ...]          (default: build)
#
# Several build directories are measured run by run in turn (A B A B ...), so a busy machine weighs on all of
# them alike; the medians of each figure over the runs close the report.
#
# Environment: RUNS (default 5), HANDS (hands counted, default 1), WARM_HANDS (default 1), GAP_MS (default
# 300, about a robot's pace; much less and the client handles several frames per paint), DISPLAY_KIND (xvfb or
# offscreen). For the memory over many hands: HANDS=100 GAP_MS=60 tools/measure-paint.sh build-before build
# (the client handles at most 20 frames a second, so GAP_MS stays above 50 for the hands to be its own).
set -euo pipefail

me=measure-paint
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib.sh
source "$here/lib.sh"
builds=("$@")
((${#builds[@]})) || builds=(build)
runs=${RUNS:-5}
warm=${WARM_HANDS:-1}
hands=$((${HANDS:-1} + warm))
gap_ms=${GAP_MS:-300}
display_kind=${DISPLAY_KIND:-$(command -v Xvfb >/dev/null && echo xvfb || echo offscreen)}
scenario=${SCENARIO:-robot}
case $scenario in
  robot | watch) hand_file=$here/scenarios/$scenario-hand.txt ;;
  *) echo "measure-paint: SCENARIO is robot or watch, not '$scenario'" >&2; exit 2 ;;
esac
require_programs 2 "${builds[@]}"
title="Qimbo Paint Hall"
# A watcher's launch string ends in the watched user's number; its hall has the watchers' window title.
[[ $scenario == watch ]] && title="Selvane"

make_work paint

# Run time of every thread of process $1 in nanoseconds.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d", t }'; }

# The scenario: the login answered, a pause for start-up to settle, the hand HANDS times, and then rest.
{
  echo "expect 18 timeout=60000"
  sed -n '/^# --- hand ---/q; /^send /p' "$hand_file"
  echo "wait 3000"
  for ((h = 1; h <= hands; h++)); do
    sed -n '/^# --- hand ---/,$ { /^send /p }' "$hand_file" | awk -v gap="$gap_ms" '{ print; print "wait " gap }'
  done
  echo "wait 3600000"
} >"$work/scenario.txt"
frames_per_hand=$(sed -n '/^# --- hand ---/,$ { /^send /p }' "$hand_file" | wc -l)
frames=$((frames_per_hand * (hands - warm)))
total_sends=$(grep -c '^send ' "$work/scenario.txt")

display='' xvfb_pid=''
[[ $display_kind == xvfb ]] && start_xvfb

run() {
  local build=$1 n=$2 dir=$work/$2-${1//\//_}
  mkdir -p "$dir/run" "$dir/data"
  chmod 700 "$dir/run"
  screen_json "$dir/screen.json"
  # The client's standard error (its paint counter) to a file of its own.
  printf '#!/bin/sh\nexec "%s" "$@" 2>"%s"\n' "$(realpath "$build/src/desktop/qimbo")" "$dir/client.err" >"$dir/qimbo"
  chmod +x "$dir/qimbo"

  local server_pid port
  start_script_server "$build" "$work/scenario.txt" "$dir/server.log"
  local launch="jane\$key\$127.0.0.1\$$port\$Paint table\$0\$\$0\$\$\$1\$$title\$Qimbo\$0\$0\$" robot=1
  [[ $scenario == watch ]] && launch="watcher\$key\$127.0.0.1\$$port\$Paint table\$1001" robot=0
  local platform=xcb
  [[ $display_kind == offscreen ]] && platform="offscreen:configfile=$dir/screen.json"
  DISPLAY=$display QT_QPA_PLATFORM=$platform QIMBO_RUNTIME_DIR=$dir/run QIMBO_DATA_DIR=$dir/data \
    QIMBO_CLIENT=$dir/qimbo QIMBO_ROBOT=$robot QIMBO_PAINT_LOG=1 \
    "$build/hall/qimbo-hall" --title "$title" -- "$launch" >"$dir/hall.log" 2>&1 </dev/null &
  local hall_pid=$!
  pids+=("$hall_pid")
  wait_line "$dir/server.log" '\] sent 18 ' 60 >/dev/null ||
    { echo "measure-paint: the client never logged in" >&2; cat "$dir/server.log" "$dir/hall.log" >&2; exit 1; }
  local qimbo
  qimbo=$(pgrep -P "$hall_pid" -x qimbo | head -1)
  [[ -n $qimbo ]] || { echo "measure-paint: no qimbo process under the hall" >&2; exit 1; }

  # The first counted hand's first frame starts the count; every hand start notes the memory.
  local ns0='' paints0=0 xns0=0 xns1=0
  local seen=0 rss_first='' rss_ten='' sent=0
  local deadline=$(($(date +%s) + 60 + hands * (frames_per_hand * (gap_ms + 20) / 1000 + 30)))
  while ((sent < total_sends)); do
    (($(date +%s) < deadline)) || { echo "measure-paint: the hands did not end in time" >&2; exit 1; }
    kill -0 "$qimbo" 2>/dev/null || { echo "measure-paint: qimbo ended during the run" >&2; exit 1; }
    local started
    started=$(grep -c '\] sent 4 ' "$dir/server.log" || true)
    if ((started > seen)); then
      seen=$started
      if [[ -z $ns0 ]] && ((seen > warm)); then
        ns0=$(run_ns "$qimbo")
        [[ -n $xvfb_pid ]] && xns0=$(run_ns "$xvfb_pid")
        paints0=$(wc -l <"$dir/client.err")
      fi
      ((seen == 1)) && rss_first=$(rss_kb "$qimbo")
      ((seen == 10)) && rss_ten=$(rss_kb "$qimbo")
    fi
    sent=$(grep -c '\] sent ' "$dir/server.log" || true)
    sleep 0.02
  done
  # The client takes at most one frame per tick of its loop (20 a second): the last frames and their paints.
  sleep 2
  local ns1 rss_end
  ns1=$(run_ns "$qimbo")
  [[ -n $xvfb_pid ]] && xns1=$(run_ns "$xvfb_pid")
  rss_end=$(rss_kb "$qimbo")
  local figures
  figures=$(tail -n +"$((paints0 + 1))" "$dir/client.err" | awk -v f="$frames" -v ns="$((ns1 - ns0))" -v xns="$((xns1 - xns0))" '
    $1 == "paint" && $2 == "Pic1" { tp += $3; tn++ }
    $1 == "paint" && $2 == "MainForm" { wp += $3; wn++ }
    END { printf "%.3f %.0f %.0f %d %d %.3f", ns / 1e6 / f, tp / f, wp / f, tn, wn, xns / 1e6 / f }')
  local per_frame table_px window_px table_paints window_paints x_per_frame
  read -r per_frame table_px window_px table_paints window_paints x_per_frame <<<"$figures"
  local growth=-
  [[ -n $rss_ten ]] && growth=$((rss_end - rss_ten))
  [[ -n $ns0 ]] || { echo "measure-paint: the counted hands never started" >&2; exit 1; }
  printf '%-26s run %d: %d frames, CPU %6.3f ms/frame (X server %6.3f), painted/frame: table %7d px, window %7d px (%d + %d paints), RSS hand 1 %6s kB, hand 10 %6s kB, end %6d kB, growth from hand 10 %s kB\n' \
    "$build" "$n" "$frames" "$per_frame" "$x_per_frame" "$table_px" "$window_px" "$table_paints" "$window_paints" \
    "${rss_first:--}" "${rss_ten:--}" "$rss_end" "$growth"
  echo "$build $per_frame $table_px $window_px $rss_end $growth $x_per_frame" >>"$work/figures"
  kill "$hall_pid" "$server_pid" 2>/dev/null || true
  wait "$hall_pid" "$server_pid" 2>/dev/null || true
}

echo "qimbo ($scenario) over $((hands - warm)) scripted hand(s) of $frames_per_hand frames (after $warm not counted), $gap_ms ms apart, display: $display_kind${display:+ ($display)}"
run_interleaved "$runs" "${builds[@]}"
echo "medians over $runs runs:"
for build in "${builds[@]}"; do
  col() { figure_median "$build" "$1"; }
  printf '  %-26s CPU %s ms/frame (X server %s), painted/frame: table %s px, window %s px, RSS at the end %s kB, growth from hand 10 %s kB\n' \
    "$build" "$(col 2)" "$(col 7)" "$(col 3)" "$(col 4)" "$(col 5)" "$( ((hands >= 10)) && col 6 || echo -)"
done
