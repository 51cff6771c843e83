#!/usr/bin/env bash
# qimbo-server's resident memory over many robot games: a game is started by a player who logs in, waits for
# the deal and leaves (robots play the seat), and the script waits for the game to end before the next.
# Prints the RSS every SAMPLE games and, at the end, the spread of the samples after game WARM.
#
#   tools/measure-server-memory.sh BUILD_DIR [GAMES] [HANDS]      (defaults: 600 games of 16 hands)
set -euo pipefail

build=${1:?usage: tools/measure-server-memory.sh BUILD_DIR [GAMES] [HANDS]}
games=${2:-600}
hands=${3:-16}
sample=${SAMPLE:-50}
warm=${WARM:-100}
server=$build/server/qimbo-server
[[ -x $server ]] || { echo "measure-server-memory: $server is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qimbo-server-memory.XXXXXX")
"$server" --port 0 --tables 1 --hands "$hands" --seat-wait 0 --robot-ms 0 --resume-wait 0 \
  --state "$work/tables.state" >"$work/server.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$work"' EXIT

python3 - "$pid" "$work/server.log" "$games" "$sample" "$warm" <<'PY'
import re, socket, sys, time

pid, log, games, sample, warm = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])

def text():
    with open(log, encoding="utf-8", errors="replace") as f:
        return f.read()

def wait(pred, what, seconds=600):
    end = time.time() + seconds
    while time.time() < end:
        v = pred()
        if v:
            return v
        time.sleep(0.02)
    sys.exit(f"measure-server-memory: no {what}")

port = int(wait(lambda: (re.search(r"^listening on port (\d+)$", text(), re.M) or [None, None])[1], "port"))

def rss_kb():
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1))

def play_one(n):
    s = socket.create_connection(("127.0.0.1", port))
    login = bytearray(272)
    login[3], login[14] = 18, 1
    name = b"p%d" % (n % 10000)
    login[16:16 + len(name)] = name
    s.sendall(login)
    buf = b""
    while True:  # until the game starts (command 16): then the player leaves and a robot plays the seat
        chunk = s.recv(65536)
        if not chunk:
            break
        buf += chunk
        if any(buf[i + 3] == 16 for i in range(0, len(buf) - 271, 272)):
            break
    s.close()
    wait(lambda: text().count(" game over after ") >= n, f"end of game {n}")

samples = []
start = time.time()
print(f"{'games':>6} {'RSS kB':>8} {'seconds':>8}")
for n in range(1, games + 1):
    play_one(n)
    if n % sample == 0 or n == 1:
        kb = rss_kb()
        print(f"{n:>6} {kb:>8} {time.time() - start:>8.1f}", flush=True)
        if n >= warm:
            samples.append(kb)
if samples:
    print(f"after game {warm}: RSS {min(samples)}-{max(samples)} kB, spread {(max(samples) - min(samples)) / 1024:.2f} MB")
PY
