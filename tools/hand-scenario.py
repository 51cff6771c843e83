#!/usr/bin/env python3
"""Turns a recorded game into a scenario of one hand for tools/measure-paint.sh.

    tools/hand-scenario.py GAME_LOG SEAT HAND > tools/scenarios/NAME.txt

GAME_LOG is the standard output of `qimbo-server --verbose` in game mode; SEAT the server's number of the client
whose frames are taken (0 for the first player, 4 for the first watcher); HAND the hand to repeat (1, 2, ...,
counted by the hand starts that client saw). The scenario sends that client's frames as they went out: first
everything before the hand (the login answered, the table as it stood), then, after the line "# --- hand ---",
the hand itself up to the next hand's start, which tools/measure-paint.sh plays as many times as asked.
"""
import re
import sys

FRAME = re.compile(r'to seat (\d+): (\d+) (\w+) seat=(\d+) detail=(-?\d+) extra=(-?\d+) values=(\S+)(?: payload (.*))?$')


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    log, seat, hand = sys.argv[1], sys.argv[2], int(sys.argv[3])
    out = []
    starts = 0
    with open(log, encoding='utf-8', errors='replace') as f:
        for line in f:
            m = FRAME.search(line.rstrip('\n'))
            if not m or m.group(1) != seat:
                continue
            _, cmd, name, to, detail, extra, values, payload = m.groups()
            if cmd == '4':  # a hand starts
                starts += 1
                if starts == hand:
                    out.append('# --- hand --- (repeated: a whole hand, and the frames that ready the table for the next)')
                elif starts == hand + 1:
                    break
            step = f'send {cmd} seat={to}'
            if detail != '0':
                step += f' detail={detail}'
            if extra != '0':
                step += f' extra={extra}'
            if values != '0,0,0,0':
                step += f' values={values}'
            if payload:
                step += ' ' + payload
            out.append(f'{step}   # {name}')
    if starts <= hand:
        sys.exit(f'hand-scenario: the client at seat {seat} saw no whole hand {hand}')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
