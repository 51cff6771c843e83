#!/usr/bin/env python3
"""Fails when a folder of src/ includes a folder above it.

The floors, from the bottom up, are written in the README's layout section; FLOORS below is the same list.
A file may include its own folder and any folder on a lower floor, never one on its own floor or above.
tools/layering-debts.txt lists the upward includes that were there when the check came in ("file: include"
per line); they are tolerated until they are untangled, and an entry that no longer occurs must be removed,
so the list only shrinks.
"""
import pathlib
import re
import sys

FLOORS = [
    ["text"],
    ["platform"],
    ["scene"],
    ["state"],
    ["net", "model"],
    ["table", "sound"],
    ["commands", "actions", "results", "chat", "items"],
    ["aids", "access"],
    ["shell"],
    ["desktop"],
]
FLOOR = {folder: n for n, names in enumerate(FLOORS) for folder in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    debts_file = root / "tools" / "layering-debts.txt"
    debts = set()
    if debts_file.exists():
        for line in debts_file.read_text().splitlines():
            line = line.split("#", 1)[0].strip()
            if line:
                debts.add(line)

    problems, seen_debts = [], set()
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(src)
        folder = rel.parts[0]
        if len(rel.parts) < 2:
            continue
        if folder not in FLOOR:
            problems.append(f"src/{rel}: folder {folder}/ has no floor in tools/check-layering.py")
            continue
        for m in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
            target = m.group(1)
            if target == folder or target not in FLOOR:
                continue  # own folder, or not a folder of src/ (a sibling header of desktop/, say)
            if FLOOR[target] < FLOOR[folder]:
                continue
            entry = f"src/{rel}: {target}/{m.group(2)}"
            if entry in debts:
                seen_debts.add(entry)
                continue
            where = "on the same floor as" if FLOOR[target] == FLOOR[folder] else "above"
            problems.append(f"{entry}: {target}/ is {where} {folder}/")

    for entry in sorted(debts - seen_debts):
        problems.append(f"tools/layering-debts.txt: '{entry}' no longer occurs; remove it")

    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"layering check: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"layering check: no new upward include ({len(seen_debts)} known debts left)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
