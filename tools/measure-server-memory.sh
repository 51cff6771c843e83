#!/usr/bin/env bash
# qimbo-server's resident memory over many robot games: a game is started by a player who logs in, waits for
# the start of the game and leaves (robots play the seat); PARALLEL games (default 20) play at once.
# STATE=1 adds a state file (each change is then synced to the disk, which makes a game take seconds).
# Prints the RSS every SAMPLE games and, at the end, the spread of the samples after game WARM.
#
#   tools/measure-server-memory.sh BUILD_DIR [GAMES] [HANDS]      (defaults: 600 games of 16 hands)
set -euo pipefail

me=measure-server-memory
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

build=${1:?usage: tools/measure-server-memory.sh BUILD_DIR [GAMES] [HANDS]}
games=${2:-600}
hands=${3:-16}
sample=${SAMPLE:-50}
warm=${WARM:-100}
server=$build/server/qimbo-server
[[ -x $server ]] || { echo "measure-server-memory: $server is missing" >&2; exit 1; }

make_work server-memory
parallel=${PARALLEL:-20}
start_game_server "$build" "$work/server.log" --tables "$parallel" --hands "$hands" --seat-wait 0 --robot-ms 0 \
  --resume-wait 0 ${STATE:+--state "$work/tables.state"}
pid=$server_pid

python3 - "$pid" "$work/server.log" "$games" "$sample" "$warm" "$parallel" <<'PY'
import re, socket, sys, time

pid, log = sys.argv[1], sys.argv[2]
games, sample, warm, parallel = (int(a) for a in sys.argv[3:7])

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

def start_one(n):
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
            sys.exit(f"measure-server-memory: game {n} was refused")
        buf += chunk
        if any(buf[i + 3] == 16 for i in range(0, len(buf) - 271, 272)):
            break
    s.close()

def over():
    return text().count(" game over after ")

samples = []
start = time.time()
started = done = 0
next_sample = 1
print(f"{'games':>6} {'RSS kB':>8} {'seconds':>8}")
while done < games:
    done = over()
    while done >= next_sample:
        kb = rss_kb()
        print(f"{next_sample:>6} {kb:>8} {time.time() - start:>8.1f}", flush=True)
        if next_sample >= warm:
            samples.append(kb)
        next_sample = sample if next_sample == 1 else next_sample + sample
    if started < games and started - done < parallel:
        started += 1
        start_one(started)
    else:
        time.sleep(0.05)
if samples:
    print(f"after game {warm}: RSS {min(samples)}-{max(samples)} kB, spread {(max(samples) - min(samples)) / 1024:.2f} MB")
PY
