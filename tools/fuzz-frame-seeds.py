#!/usr/bin/env python3
"""Writes the seeds of the frame-stream fuzz target (tests/fuzz/seeds/fuzz_frames/).

Usage: tools/fuzz-frame-seeds.py [OUT_DIR]

Every seed starts from one of the fuzz target's starting points (the set-up byte, see
tests/fuzz/fuzz_frames.cpp) and sends a few frames that make one group of handlers do their work: every
command code the client handles, the codes it hands to the item component, link losses and the hall's
messages. The frames are written in the scenario scripts' syntax (server/scenarios/); the demo hand itself is
turned into two more seeds, as tools/scenario-to-seed.py does it, so the seeds also split frames across
arrivals.
"""
import importlib.util
import os
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

_spec = importlib.util.spec_from_file_location("scenario_to_seed", os.path.join(HERE, "scenario-to-seed.py"))
scenario_to_seed = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(scenario_to_seed)

# Set-up byte: watch mode, small screen, item component, table active, starting point (<< 2), own seat.
WATCH, SMALL, ITEMS, ACTIVE = 0x80, 0x40, 0x20, 0x10
LOGIN, SEATED, IN_HAND, PUNG_OFFER = 0 << 2, 1 << 2, 2 << 2, 3 << 2
JOINED, LATER = IN_HAND, PUNG_OFFER  # the watcher's names for the same points

# The fuzz target's record tags.
WHOLE_FRAME, TIME, CLOSE, HALL = 254, 253, 252, 255
HALL_MESSAGES = 7  # 22, 771, 1024, 1125, 1126, 274, 0


def profile(seat, account, avatar, user_id, coins=5000):
    return (f"send 20 seat={seat} @16={account} @48={avatar} @64={'01' if avatar[0] == 'm' else '00'} "
            f"@96={coins.to_bytes(8, 'little').hex()} @168={account} @226={user_id.to_bytes(8, 'little').hex()}")


def snapshot(seat, discards, pairs, front=60, tail=20, pen=()):
    line = f"send 40 seat={seat} detail={discards} values=0,{front},0,{tail} @16={bytes(pairs).hex()}"
    return line + (f" @64={bytes(pen).hex()}" if pen else "")


def concealed(tiles):
    return [b for t in tiles for b in (0x10, t)]


def melded(tiles, kind=0x20):
    return [b for t in tiles for b in (kind, t)]


def le(value, size=8):
    return (value % (1 << (8 * size))).to_bytes(size, "little").hex()


# Own seat 0 (bit 1) unless the set-up byte says otherwise; the next seats in turn are bits 2, 4 and 8.
SEEDS = {
    # ---- Login and seating, from the login request.
    "login-seating": (ACTIVE | LOGIN, [
        "send 18 values=0,0x17,0,1 @16=http://example.test/table",
        "send 3 seat=1 @16=p", "send 3 seat=2 @16=carol", "send 3 seat=4 @16=dave", "send 3 seat=8 @16=erin",
        profile(15, "p", "w2", 100), profile(2, "carol", "m3", 101),
        profile(4, "dave", "w4", 102), profile(8, "erin", "m5", 103),
        "send 23 seat=2 values=0,0,0,1 @16=carol",
    ]),
    "login-refused": (LOGIN, ["send 18 values=0,0,0,2"]),
    "login-other": (ITEMS | LOGIN | 2, ["send 18 values=0,0,0,7 @9=01"]),
    "newcomers": (ACTIVE | LOGIN | 1, [
        "send 18 values=0,5,0,1",
        profile(15, "p", "w2", 100), profile(0, "carol", "m2", 101),
        profile(0, "dave", "w1", 102), profile(0, "erin", "m9", 103),
    ]),

    # ---- Seated, before a hand.
    "deal": (SEATED, [
        "send 16 seat=1 values=0,0,0,2",
        "send 4 seat=1 values=2,3,4,4",
        "send 14 values=1,2,0x26,0x25",
        "send 1 values=0,4 @16=0081008200830045",
        "send 1 values=0,4 @16=0046004700220022",
        "send 1 values=0,4 @16=0029008800110014",
        "send 5 seat=1 values=0,0,0,0x43", "send 5 seat=2", "send 5 seat=4", "send 5 seat=8",
        "send 5 seat=1 values=0,0,0,0x15",
    ]),
    "hand-start-doubled": (ITEMS | SEATED | 1, [
        "send 4 seat=4 values=6,6,1,1 @18=01",
        "send 14 values=3,4,0x89,0x88",
    ]),
    "table-status": (SEATED, [
        "send 16 seat=15 values=0,0,0,0 @16=01020304",
        "send 16 seat=2 values=0,0,0,1 @16=01000000",
        "send 16 seat=4 values=0,0,0,3 @268=01000000",
        "send 16 seat=1 values=0,0,0,2",
    ]),
    "chat": (SEATED, [
        "send 19 seat=2 @16=你好，大家好",
        "send 19 seat=1 @16=hello",
        "send 19 seat=8 @16=" + "8" * 100,
    ]),
    "player-left": (SEATED, ["send 21 @8=02 @16=carol", "send 21 @8=00 @16=nobody"]),
    "game-over": (SEATED, ["send 22 @16=游戏结束，谢谢参与"]),
    "ready": (SEATED, ["send 23 seat=4 values=0,0,0,1 @16=dave", "send 23 seat=8 values=0,0,0,0 @16=erin"]),
    "dealer-challenge": (SEATED, [
        "send 26 seat=1 values=0,1,0,0",
        f"time {4}",
        "send 26 seat=2 values=0,0,0,2",
        "send 26 seat=4 values=0,1,0,1",
        "send 26 seat=1 values=0,0,0,6",
    ]),
    "own-coins": (SEATED, [f"send 91 @16=00 @17={le(1000)}", f"send 91 @16=01 @17={le(250)}"]),
    "player-coins": (ITEMS | SEATED | 2, [
        f"send 92 @16=00 @17={le(1000)} @25=carol",
        f"send 92 @16=01 @17={le(3000)} @25=erin",
        f"send 92 @16=00 @17={le(5)} @25=nobody",
    ]),
    "item-codes": (ITEMS | SEATED, [
        "send 8", "send 44 @16=0102", "send 45", "send 46", "send 0", "send 13",
        "send 90 @238=0104", "send 200 @238=0110",
    ]),
    "hall-seated": (SEATED, [f"hall {m}" for m in range(HALL_MESSAGES)]),
    "hall-login": (ACTIVE | LOGIN, [f"hall {m}" for m in range(HALL_MESSAGES)]),

    # ---- In a hand: the own turn with fourteen tiles.
    "own-turn-times-out": (IN_HAND, ["time 47"]),
    "win-offer": (IN_HAND, ["send 6 seat=1 values=0x80,0,0,0 @100=01", "time 15"]),
    "kong-offer": (ITEMS | IN_HAND | 3, ["send 6 seat=8 values=0x31,0,1,1 @100=02 @16=0022", "time 15"]),
    "other-turn": (IN_HAND, ["send 6 seat=4 values=0,0,0,0 @100=05", "send 5 seat=4", "time 3"]),
    "link-lost-resumed": (IN_HAND, ["close", "time 20", "send 29 @15=01", "send 5 seat=2"]),
    "link-lost-refused": (IN_HAND, ["close", "time 20", "send 29 @15=00"]),

    # ---- Later in the hand: another seat's 2 bamboo may be punged.
    "discards": (PUNG_OFFER, [
        "send 5 seat=4", "send 2 seat=4 values=0,0,0,0x47",
        "send 5 seat=8", "send 2 seat=8 values=3,1,0,0x26",
        "send 5 seat=1 values=0,0,0,0x27", "send 2 seat=1 values=0,2,0,0x25",
    ]),
    "turn-offers": (PUNG_OFFER, ["send 6 seat=1 values=0xf9,0,1,1 @100=02", "time 15"]),
    "own-pung": (PUNG_OFFER, ["send 7 seat=1 values=8,0x22,0x22,0x22", "send 6 seat=1 values=0,0,0,0 @100=03"]),
    "other-pung": (PUNG_OFFER, ["send 7 seat=4 values=8,0x22,0x22,0x22", "send 2 seat=4 values=0,0,0,0x11"]),
    "kongs": (PUNG_OFFER, [
        "send 7 seat=8 values=16,0x22,0x22,0x22",
        "send 7 seat=2 values=32,0x45,0x45,0x45",
        "send 7 seat=4 values=64,0x22,0x22,0x22",
        "send 7 seat=1 values=4,0x23,0x24,0x22",
    ]),
    "win-and-results": (PUNG_OFFER, [
        "send 7 seat=1 values=1,0,0,0",
        "send 7 seat=2 values=2,0,0,0 @16=01112102",
        "send 7 seat=2 values=128,0x22,0x22,0x22",
        f"send 9 seat=2 values=0,1,0,0xfb @16={le(3000)} @24=000132 @27=自摸胡牌",
        f"send 9 seat=1 values=0,0,0,0 @16={le(1000)} @24=000032",
        f"send 9 seat=4 values=0,2,0,0 @16={le(-1000)} @24=010032",
        f"send 9 seat=8 values=0,0,0,0 @16={le(1000)} @24=000032",
        "send 21 @8=02 @16=dave",
        "send 15 seat=2 values=0x41,0x42,0x43,0x44",
        "send 15 seat=4 values=0x81,0x82,0x83,0x84",
        "send 15 seat=8 values=0x11,0x11,0x11,0x12",
        "send 17 seat=2 values=0,0x38,0,3 @16=010203040506",
        "send 17 seat=1 values=-1,0x38,0,1 @16=0100",
        "send 17 seat=4 values=0,0,0,0",
        "send 17 seat=8 values=-1,0xff,0,2 @66=ff",
        "time 31",
    ]),
    "drawn-hand-vote": (PUNG_OFFER, [
        "send 27 seat=1 @15=00", "time 4", "send 27 seat=2 @15=01", "send 27 seat=4 @15=02",
    ]),

    # ---- Watching: joining a hand in progress, then its turns.
    "watch-join": (WATCH | SEATED, [
        "send 41 seat=4 values=7,9,0x26,0x25",
        profile(1, "bob", "m5", 77), profile(2, "carol", "w4", 201),
        profile(4, "dave", "m5", 202), profile(8, "erin", "w4", 203),
        snapshot(1, 1, concealed([0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x81, 0x82, 0x83, 0x84])),
        snapshot(2, 2, melded([0x15, 0x15, 0x15, 0x26, 0x26, 0x26, 0x47, 0x47, 0x47, 0x47])
                 + concealed([0x21, 0x22, 0x23, 0x24])),
        snapshot(4, 0, concealed([0x11] * 13)),
        snapshot(8, 3, melded([0x33, 0x91, 0x23, 0x22, 0x21]) + [0x30, 0x11] + concealed([0x85] * 14)),
    ]),
    "watch-join-small": (WATCH | SMALL | ITEMS | SEATED | 3, [
        "send 41 seat=8 values=12,2,0x15,0x14",
        profile(1, "bob", "m5", 201), profile(2, "carol", "w4", 202),
        profile(4, "dave", "m5", 203), profile(8, "erin", "w4", 77),
        snapshot(8, 4, melded([0x14] * 4 + [0x15] * 4) + concealed([0x41] * 5)),
        snapshot(1, 0, concealed([0x42] * 13)),
        snapshot(2, 1, concealed([0x43] * 13)),
        snapshot(4, 2, concealed([0x44] * 13)),
    ]),
    # Melds that say their kind (chow, pung, kong with the discard, concealed kong and the two opening sets,
    # added kong), the pens' tiles named, and wall counts that match the sprites handed out; then play goes on.
    "watch-join-every-meld": (WATCH | SEATED | 2, [
        "send 41 seat=1 values=7,7,0x26,0x25",
        profile(1, "bob", "m5", 201), profile(2, "carol", "w4", 202),
        profile(4, "dave", "m5", 77), profile(8, "erin", "w4", 203),
        snapshot(4, 2, melded([0x27, 0x28, 0x29], 0x22) + melded([0x11, 0x12, 0x13, 0x14], 0x25)
                 + concealed([0x81, 0x83, 0x84, 0x41, 0x42, 0x43, 0x31]), 61, 130, [0x86, 0x22]),
        snapshot(2, 2, melded([0x43] * 3, 0x23) + melded([0x15, 0x16, 0x17], 0x25) + concealed([0] * 8),
                 61, 130, [0x47, 0x21]),
        snapshot(1, 3, melded([0x82] * 4, 0x25) + melded([0x48] * 4, 0x26) + concealed([0] * 7),
                 61, 130, [0x46, 0x49, 0x24]),
        snapshot(8, 2, melded([0x11] * 4, 0x24) + concealed([0] * 10), 61, 130, [0x45, 0x23]),
        "send 5 seat=8", "send 2 seat=8 values=0,0,0,0x29",
        "send 7 seat=4 values=4,0x27,0x28,0x29", "send 2 seat=4 values=0,0,0,0x31",
        "send 7 seat=1 values=64,0,0,0x48",
    ]),
    # Counts past the slots and the wall, kinds and tiles that are no kinds or tiles, seats of no one bit.
    "watch-join-bad": (WATCH | SEATED, [
        "send 41 seat=3 values=255,255,0x15,0xff",
        profile(1, "bob", "m5", 77), profile(3, "carol", "w4", 202),
        profile(0, "dave", "m5", 203), profile(8, "erin", "w4", 204),
        snapshot(6, 9, concealed([0x41] * 13)),
        snapshot(1, 255, melded([0x43] * 24, 0x26), 255, 0, [0xff] * 24),
        snapshot(2, 200, melded([0x82] * 24, 0x24), 255, 255),
        snapshot(4, 0, concealed([0xff] * 24)),
        snapshot(8, 1, [0x2f, 0x00, 0x21, 0x9a, 0x23, 0x18, 0x20, 0x15] * 6),
    ]),
    "watch-turns": (WATCH | JOINED, [
        "send 5 seat=1 values=0,0,0,0x33", "send 2 seat=1 values=0,0,0,0x81",
        "send 6 seat=2 values=0x09,0,0,0 @100=05",
        "send 7 seat=2 values=8,0x81,0x81,0x81", "send 2 seat=2 values=0,1,0,0x25",
        "send 7 seat=4 values=16,0x25,0x25,0x25", "send 5 seat=4", "send 2 seat=4 values=0,2,0,0x26",
    ]),
    "watch-hand-end": (WATCH | LATER, [
        "send 7 seat=4 values=128,0,0,0",
        f"send 9 seat=4 values=0,1,0,0 @16={le(2000)} @27=胡",
        f"send 9 seat=1 values=0,0,0,0 @16={le(1000)}",
        "send 15 seat=1 values=0x41,0x41,0x42,0x43",
        "send 17 seat=4 values=0,20,0,3",
        "send 4 seat=1 values=1,2,3,4",
    ]),
    "watch-hall": (WATCH | LOGIN, ["send 18 values=0,5,0,1"] + [f"hall {m}" for m in range(HALL_MESSAGES)]),
}


def records(lines):
    stream = bytearray()
    for line in lines:
        tokens = shlex.split(line)
        if tokens[0] == "send":
            stream.append(WHOLE_FRAME)
            stream += scenario_to_seed.frame_of(tokens)
        elif tokens[0] == "time":
            stream += bytes([TIME, int(tokens[1])])
        elif tokens[0] == "hall":
            stream += bytes([HALL, int(tokens[1])])
        elif tokens[0] == "close":
            stream.append(CLOSE)
        else:
            raise ValueError(f"unknown seed line: {line}")
    return stream


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "tests", "fuzz", "seeds", "fuzz_frames")
    os.makedirs(out, exist_ok=True)
    for name, (setup, lines) in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes([setup]) + records(lines))
    demo = os.path.join(ROOT, "server", "scenarios", "demo-hand.txt")
    for name, setup in (("demo-hand", "0x31"), ("demo-hand-watch", "0xb1")):
        sys.argv = ["scenario-to-seed.py", demo, os.path.join(out, name), setup]
        scenario_to_seed.main()


if __name__ == "__main__":
    main()
