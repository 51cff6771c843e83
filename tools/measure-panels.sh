#!/usr/bin/env bash
# (tools/measure-idle.sh measures the idle table's wake-ups and CPU in detail; this one compares the table with and
# without its advertisement panels.)
# Figures of the table client at rest, for anyone to run on their own machine:
#   - time from the client's start to its login request on the wire,
#   - resident memory of qimbo sitting at an idle table,
#   - CPU time qimbo uses over IDLE_SECONDS (default 60) at that idle table.
# With ADS=1 the login names an advertisement page (served by a local python3 web server) and the table opens
# with a random seat change, so both advertisement panels show a page; the memory of the web engine's helper
# processes is then reported as well.
# The client runs offscreen on a 1024 x 768 screen against the scenario server, started by the stand-in hall.
#
# Usage: tools/measure-panels.sh [BUILD-DIR]      (default: build)
set -euo pipefail

me=measure-panels
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

build=${1:-build}
idle_seconds=${IDLE_SECONDS:-60}
client=$build/src/desktop/qimbo
hall=$build/hall/qimbo-hall
require_programs 2 "$build"
# Every process started goes into `pids`; the client goes with its hall.
make_work panels

mkdir -m 700 "$work/run"
mkdir "$work/data"
screen_json "$work/screen.json"
login='send 18 seat=1 values=0,3,0,1'
opening=''
if [[ ${ADS:-0} == 1 ]]; then
  mkdir "$work/www"
  echo "<html><body style='margin:0;background:#ff00ff'>ad</body></html>" >"$work/www/ad.html"
  cp "$work/www/ad.html" "$work/www/ad.html.gamead"
  python3 -c "
import http.server, os, sys
os.chdir(sys.argv[1])
class P(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.gamead': 'text/html'}
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), P)
print(s.server_address[1], flush=True)
s.serve_forever()" "$work/www" >"$work/web.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $work/web.log ]] && break; sleep 0.05; done
  login="$login @16=\"http://127.0.0.1:$(head -1 "$work/web.log")/ad.html\""
  opening='send 16 values=0,1,1,0   # the table opens with a random seat change: the second panel shows'
  # Chromium will not run its sandbox as root.
  [[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
fi
cat >"$work/scenario.txt" <<SCRIPT
expect 18 timeout=60000
$login
$opening
wait 3600000
SCRIPT

export QIMBO_RUNTIME_DIR=$work/run QIMBO_DATA_DIR=$work/data QIMBO_CLIENT=$client
export QT_QPA_PLATFORM=offscreen:configfile=$work/screen.json

wait_for() {  # wait_for FILE PATTERN SECONDS
  local deadline=$(( $(date +%s) + $3 ))
  until grep -q -- "$2" "$1" 2>/dev/null; do
    (( $(date +%s) < deadline )) || { echo "measure-panels: no '$2' in $1 after $3 s" >&2; cat "$1" >&2; exit 1; }
    sleep 0.005
  done
}

start_script_server "$build" "$work/scenario.txt" "$work/server.log"

title="Measure Hall"
launch="player\$key\$127.0.0.1\$$port\$Idle table\$0\$\$0\$\$\$1\$$title\$Qimbo\$0\$0\$"
started=$(now_ms)
"$hall" --title "$title" -- "$launch" >"$work/hall.log" 2>"$work/hall.err" </dev/null &
pids+=($!)
wait_for "$work/server.log" '] recv 18 ' 60
login_ms=$(( $(now_ms) - started ))
pid=$(sed -n 's/.*table client started, pid \([0-9]*\).*/\1/p' "$work/hall.err")
[[ -n $pid ]] || { echo "measure-panels: the hall did not say which process is the client" >&2; exit 1; }

# Let start-up settle (pictures painted, login handled) before measuring the table at rest.
sleep 5
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
ticks_per_s=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep "$idle_seconds"
after=$(cpu_ticks)
cpu_ms=$(( (after - before) * 1000 / ticks_per_s ))

# The web engine's helper processes, children and grandchildren of the client.
helpers_kb=0
for child in $(pgrep -P "$pid"; for c in $(pgrep -P "$pid"); do pgrep -P "$c"; done); do
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$child/status" 2>/dev/null || echo 0)
  helpers_kb=$(( helpers_kb + ${kb:-0} ))
done
engine=no
grep -q libQt6WebEngineCore "/proc/$pid/maps" && engine=yes

echo "start to login request on the wire: ${login_ms} ms (from starting the hall, which starts qimbo)"
echo "web engine loaded:                  $engine; its helper processes: $(( helpers_kb / 1024 )) MiB (${helpers_kb} kB)"
echo "resident memory at an idle table:   $(( rss_kb / 1024 )) MiB (${rss_kb} kB)"
echo "CPU time over ${idle_seconds} s at an idle table:  ${cpu_ms} ms ($(awk -v c="$cpu_ms" -v s="$idle_seconds" 'BEGIN {printf "%.2f", c / (s * 10)}')% of one core)"
