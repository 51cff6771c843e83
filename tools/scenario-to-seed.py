#!/usr/bin/env python3
"""Turns the frames a scenario script sends into a seed for the frame-stream fuzz target.

Usage: tools/scenario-to-seed.py SCRIPT OUT [SETUP_BYTE]
The seed is the fuzz target's format: one set-up byte, then chunks of (length byte, 4 * length + 1 bytes).
"""
import shlex
import sys


def number(text):
    return int(text, 0)


def frame_of(tokens):
    frame = bytearray(272)
    command = number(tokens[1])
    frame[2], frame[3] = (command >> 8) & 0xFF, command & 0xFF
    for token in tokens[2:]:
        if token.startswith("seat="):
            frame[6] = number(token[5:])
        elif token.startswith("extra="):
            frame[5] = number(token[6:])
        elif token.startswith("detail="):
            frame[7] = number(token[7:])
        elif token.startswith("values="):
            for i, v in enumerate(token[7:].split(",")[:4]):
                v = number(v) & 0xFFFF
                frame[8 + 2 * i], frame[9 + 2 * i] = v >> 8, v & 0xFF
        elif token.startswith("@"):
            offset, _, data = token[1:].partition("=")
            at = number(offset)
            raw = data.encode("gbk") if not all(c in "0123456789abcdefABCDEF" for c in data) else bytes.fromhex(data)
            frame[at:at + len(raw)] = raw
    return bytes(frame[:272])


def main():
    script, out = sys.argv[1], sys.argv[2]
    setup = number(sys.argv[3]) if len(sys.argv) > 3 else 0x30
    stream = bytearray([setup])
    for line in open(script, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line.startswith("send "):
            continue
        frame = frame_of(shlex.split(line))
        # 272 bytes as two chunks: 269 (length byte 67) and 3 (length byte 0 gives one byte, so three chunks).
        stream.append(67)
        stream += frame[:269]
        for b in frame[269:]:
            stream.append(0)
            stream.append(b)
    open(out, "wb").write(stream)


if __name__ == "__main__":
    main()
