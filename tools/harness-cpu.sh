#!/bin/sh
# The CPU a test binary's own process uses, without the programs it starts: runs the binary with the given
# arguments, reads its user and system time from /proc until it ends, and prints them beside the wall time.
#   tools/harness-cpu.sh build/tests/integration/qimbo_game_tests --gtest_filter=GameTableTest.*
set -u
"$@" >/dev/null 2>&1 &
pid=$!
hz=$(getconf CLK_TCK)
start=$(date +%s.%N)
ticks=0
while [ -r /proc/$pid/stat ]; do
  # Fields 14 and 15 (utime, stime) of the process itself; the command name in field 2 has no spaces here.
  now=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null) || break
  [ -n "$now" ] && ticks=$now
  [ "$(awk '{print $3}' /proc/$pid/stat 2>/dev/null)" = Z ] && break
  sleep 0.5
done
wait $pid
status=$?
end=$(date +%s.%N)
awk -v t="$ticks" -v hz="$hz" -v s="$start" -v e="$end" -v rc="$status" 'BEGIN {
  cpu = t / hz; wall = e - s;
  printf "exit %d, wall %.1f s, own CPU %.1f s (%.1f %% of a core)\n", rc, wall, cpu, 100 * cpu / wall }'
