#!/usr/bin/env python3
"""The Debian package as a user gets it: unpacked into a fresh tree (dpkg -x), its programs run from there.

    tools/test-package.py PACKAGE.deb

Checks that the installed qimbo-server answers --help; then the installed server plays one game of one hand
against the installed hall (headless) and client (robot mode), and the client plays its sounds from the
installed tree: a private sound server with a silent sink gives it an audio device, and the sound files'
openings are watched with inotify. Exits 0 when everything held, 1 with the reason otherwise.
"""
import ctypes
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HAND_LIMIT_SECONDS = 600  # a hand of robots takes one to two minutes; a busy machine takes longer


def fail(message, *logs):
    print(f"test-package: FAIL: {message}", file=sys.stderr)
    for name, path in logs:
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                tail = f.read()[-4000:]
            print(f"--- {name} ---\n{tail}", file=sys.stderr)
    sys.exit(1)


class OpenWatch:
    """Names of the files opened in some folders (inotify IN_OPEN), by any process."""

    IN_OPEN = 0x20

    def __init__(self, folders):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.folders = {}
        for folder in folders:
            wd = self.libc.inotify_add_watch(self.fd, folder.encode(), self.IN_OPEN)
            if wd < 0:
                raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
            self.folders[wd] = folder
        self.opened = set()

    def poll(self):
        while select.select([self.fd], [], [], 0)[0]:
            data = os.read(self.fd, 65536)
            at = 0
            while at + 16 <= len(data):
                wd, _mask, _cookie, size = struct.unpack_from("iIII", data, at)
                name = data[at + 16 : at + 16 + size].rstrip(b"\0").decode(errors="replace")
                at += 16 + size
                if name:
                    self.opened.add(os.path.join(self.folders[wd], name))
        return self.opened


def start(args, log, env):
    return subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT, env=env, stdin=subprocess.DEVNULL)


def stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    package = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="qimbo-package-")
    processes = []
    try:
        root = os.path.join(work, "root")
        subprocess.run(["dpkg", "-x", package, root], check=True)
        usr = os.path.join(root, "usr")
        server, hall = os.path.join(usr, "bin", "qimbo-server"), os.path.join(usr, "bin", "qimbo-hall")
        for path in (server, hall, os.path.join(usr, "bin", "qimbo"),
                     os.path.join(usr, "lib", "qimbo", "plugin", "tools", "libPropDll.so"),
                     os.path.join(usr, "share", "qimbo", "common", "music", "majiang.wav")):
            if not os.path.isfile(path):
                fail(f"{os.path.relpath(path, root)} is not in the package")

        helped = subprocess.run([server, "--help"], capture_output=True, text=True, timeout=60)
        if helped.returncode != 0 or "Usage: qimbo-server" not in helped.stdout:
            fail(f"the installed qimbo-server --help exited {helped.returncode}: {helped.stderr}")
        print("test-package: the installed qimbo-server --help answers")

        # Nothing of the build folder: the programs find each other and their files in the tree alone.
        env = {k: v for k, v in os.environ.items() if not k.startswith("QIMBO_")}
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        runtime, data = os.path.join(work, "run"), os.path.join(work, "data")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(data)
        env.update(QIMBO_RUNTIME_DIR=runtime, QIMBO_DATA_DIR=data, QT_QPA_PLATFORM="offscreen",
                   QIMBO_HEADLESS="1", QIMBO_ROBOT="1", HOME=work, XDG_RUNTIME_DIR=runtime)

        # A sound server of our own whose sink plays into nothing, so that the client has sound on.
        sound_dir = os.path.join(work, "pulse")
        os.makedirs(sound_dir, mode=0o700)
        socket = os.path.join(sound_dir, "native")
        pulse_env = dict(env, XDG_RUNTIME_DIR=sound_dir, HOME=sound_dir)
        pulse = start(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                       "module-null-sink sink_name=table", "-L",
                       f"module-native-protocol-unix auth-anonymous=1 socket={socket}"],
                      open(os.path.join(work, "pulse.log"), "w"), pulse_env)
        processes.append(pulse)
        deadline = time.time() + 20
        while not os.path.exists(socket) and time.time() < deadline and pulse.poll() is None:
            time.sleep(0.1)
        if not os.path.exists(socket):
            fail("the private sound server did not start", ("pulseaudio", os.path.join(work, "pulse.log")))
        env["PULSE_SERVER"] = f"unix:{socket}"

        sounds = [os.path.join(usr, "share", "qimbo", "common", f) for f in ("music", "zorb")]
        watch = OpenWatch(sounds + [os.path.join(sounds[1], d) for d in sorted(os.listdir(sounds[1]))
                                    if os.path.isdir(os.path.join(sounds[1], d))])

        server_log = os.path.join(work, "server.log")
        game = start([server, "--port", "0", "--hands", "1", "--tables", "1", "--games", "1", "--turn-seconds",
                      "2", "--seat-wait", "500", "--robot-ms", "100"], open(server_log, "w"), env)
        processes.append(game)
        port = None
        deadline = time.time() + 30
        while port is None and time.time() < deadline and game.poll() is None:
            with open(server_log) as f:
                m = re.search(r"^listening on port (\d+)$", f.read(), re.M)
            port = m.group(1) if m else None
            time.sleep(0.1)
        if port is None:
            fail("the installed qimbo-server did not listen", ("server", server_log))

        title = "Qimbo Package Hall"
        launch = f"pat$key$127.0.0.1${port}$Package table$0$$$$$1${title}$Qimbo$"
        hall_log = os.path.join(work, "hall.log")
        halls = start([hall, "--headless", "--title", title, "--", launch], open(hall_log, "w"), env)
        processes.append(halls)

        started = time.time()
        while game.poll() is None and halls.poll() is None and time.time() - started < HAND_LIMIT_SECONDS:
            watch.poll()
            time.sleep(0.2)
        watch.poll()
        logs = (("server", server_log), ("hall and client", hall_log))
        if game.poll() is None:
            fail("the hand did not end in time" if halls.poll() is None else "the table client ended early", *logs)
        with open(server_log) as f:
            played = f.read()
        if game.returncode != 0 or "table 0 hand 1:" not in played or "game over" not in played:
            fail(f"the game did not end well (qimbo-server exit {game.returncode})", *logs)
        if "refused" in played:
            fail("the server refused moves of the installed client", *logs)
        print(f"test-package: one hand played in {time.time() - started:.0f} s by the installed programs")

        heard = sorted(watch.opened)
        if not heard:
            fail("the installed client opened none of the installed sounds", *logs)
        print(f"test-package: the client played {len(heard)} installed sound files, among them "
              f"{os.path.relpath(heard[0], root)}")
        return 0
    finally:
        for process in reversed(processes):
            stop(process)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
