#!/usr/bin/python3
"""Reads a running program's accessibility tree over AT-SPI and prints it as JSON.

Usage: atspi_tree.py APP-NAME [TIMEOUT-SECONDS]
       atspi_tree.py --listen SECONDS

Prints one JSON object: {"nodes": [{"depth", "role", "name", "description", "states"}, ...]} in tree order,
for the first application on the desktop named APP-NAME, once one is there (exit 0). Exit 3 when the AT-SPI
registry cannot be reached, 4 when no such application shows up within the timeout.

With --listen it prints "listening", then one JSON object per line for every focus and name change any
application tells ({"event", "role", "name", "description"}) until SECONDS have passed.
"""
import json
import sys
import time

try:
    import pyatspi
except ImportError as e:  # the package python3-pyatspi is missing
    print(f"pyatspi: {e}", file=sys.stderr)
    sys.exit(3)


def walk(node, depth, out):
    try:
        states = sorted(pyatspi.stateToString(s) for s in node.getState().getStates())
        out.append({"depth": depth, "role": node.getRoleName(), "name": node.name or "",
                    "description": node.description or "", "states": states})
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out)
    except Exception as e:  # a node that went away while being read
        out.append({"depth": depth, "role": "gone", "name": str(e), "description": "", "states": []})


def listen(seconds):
    from gi.repository import GLib

    def heard(event):
        try:
            source = event.source
            line = {"event": event.type, "role": source.getRoleName(), "name": source.name or "",
                    "description": source.description or "", "detail": event.detail1}
        except Exception as e:
            line = {"event": event.type, "role": "gone", "name": str(e), "description": "", "detail": 0}
        print(json.dumps(line, ensure_ascii=False), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused",
                                           "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("listening", flush=True) and False)
    pyatspi.Registry.start()
    return 0


def main():
    if sys.argv[1] == "--listen":
        return listen(float(sys.argv[2]))
    app_name = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    try:
        desktop = pyatspi.Registry.getDesktop(0)
    except Exception as e:
        print(f"AT-SPI registry: {e}", file=sys.stderr)
        return 3
    end = time.monotonic() + timeout
    while True:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == app_name:
                nodes = []
                walk(app, 0, nodes)
                print(json.dumps({"nodes": nodes}, ensure_ascii=False))
                return 0
        if time.monotonic() > end:
            names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
            print(f"no application {app_name!r} among {names}", file=sys.stderr)
            return 4
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
