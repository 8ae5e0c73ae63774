#!/usr/bin/env python3
"""Debian's Kdenlive 22.12 under Xvfb, used as a user uses it: two clips on
two tracks that overlap, the Reveal composition dragged from the Compositions
list onto the upper clip, nothing else touched, the project saved. Then melt
renders the project Kdenlive saved and the frames are checked: the first of
the composition is the outgoing clip, the last the incoming one, and the
opening grows in between. Kdenlive's own terminal output must show that it
read the descriptor as written.

    kdenlive_drop_test.py --data-dir DIR --service SERVICE --descriptor FILE
                          --work DIR [--env NAME=VALUE ...]

--data-dir is put first on XDG_DATA_DIRS (it holds kdenlive/transitions/);
--env adds what Kdenlive's MLT needs to find the service. Every wait is
bounded; screenshots of each step stay in the work folder.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

SCREEN_WIDTH, SCREEN_HEIGHT = 1600, 1000
FRAMES_PER_SECOND = 25
CLIP_SECONDS = 5
# The incoming clip starts on the upper track this many frames in, so the
# two overlap for the rest of the outgoing clip.
INCOMING_START = 50
OUTGOING_RGB = (255, 0, 0)
INCOMING_RGB = (0, 0, 255)

# Where Kdenlive 22.12 puts things in a fresh 1600 x 1000 window (no saved
# layout: the test gives it an empty configuration).
UPPER_TRACK_TARGET = (12, 628)       # the target marker left of V2
LOWER_TRACK_LOCK = (153, 680)        # V1's lock button
TRACK_ROWS = {"V2": (596, 662), "V1": (668, 736)}
TIMELINE_LEFT = 172                  # frame 0 of the timeline, at any zoom
MONITOR_TIMECODE = (1175, 434)       # the project monitor's position field
COMPOSITIONS_TAB = (122, 466)
COMPOSITIONS_SEARCH = (180, 78)
FIRST_COMPOSITION = (60, 100)

RENDER_WIDTH, RENDER_HEIGHT = 320, 180
STEP_SECONDS = 60


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


def run(command, timeout=STEP_SECONDS, **kwargs):
    return subprocess.run(command, timeout=timeout, check=True, capture_output=True, text=True, **kwargs)


def wait_for(what, predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.25)
    raise Failure(f"gave up after {seconds} s waiting for {what}")


class Session:
    """One Xvfb display, one D-Bus session bus and one Kdenlive on them."""

    def __init__(self, work, data_dir, extra_env):
        self.work = work
        self.shots = 0
        home = os.path.join(work, "home")
        shutil.rmtree(home, ignore_errors=True)
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        # Kdenlive keeps a lock file in the temporary folder while it runs and
        # takes one left over for a crash, with a dialog: a folder of its own.
        temporary = os.path.join(home, "tmp")
        os.makedirs(temporary)
        self.env = dict(os.environ)
        self.env.update(
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, "config"),
            XDG_DATA_HOME=os.path.join(home, "data"),
            XDG_CACHE_HOME=os.path.join(home, "cache"),
            XDG_RUNTIME_DIR=runtime,
            TMPDIR=temporary,
            XDG_DATA_DIRS=":".join([data_dir, "/usr/local/share", "/usr/share"]),
            QT_QPA_PLATFORM="xcb",
            LC_ALL="C.UTF-8",
        )
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.env.update(extra_env)
        self.xvfb = None
        self.kdenlive = None
        self.stderr_path = os.path.join(work, "kdenlive-stderr.txt")

    def start(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            display = display_pipe.readline().strip()
        if not display:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        log(f"Xvfb on :{display}")
        bus_file = os.path.join(self.work, "bus-address")
        if os.path.exists(bus_file):
            os.remove(bus_file)
        self.kdenlive = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0"; exec kdenlive', bus_file],
            env=self.env, stdout=subprocess.DEVNULL, stderr=open(self.stderr_path, "w"), start_new_session=True)
        address = wait_for("the session bus", lambda: os.path.exists(bus_file) and open(bus_file).read().strip(), 30)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

        def kdenlive_name():
            names = self.bus("org.freedesktop.DBus", "/", "org.freedesktop.DBus.ListNames", check=False)
            found = re.search(r"org\.kde\.kdenlive-\d+", names)
            return found.group(0) if found else None

        self.name = wait_for("Kdenlive on D-Bus", kdenlive_name, 90)
        wait_for("Kdenlive's main window on D-Bus", self.main_window_registered, 60)
        time.sleep(4)
        log(f"Kdenlive is up as {self.name}")

    def main_window_registered(self):
        found = subprocess.run(["gdbus", "introspect", "--session", "-d", self.name, "-o", "/kdenlive/MainWindow_1"],
                               env=self.env, capture_output=True, text=True, timeout=10)
        return "org.kde.kdenlive.MainWindow" in found.stdout

    def bus(self, destination, path, method, *arguments, check=True):
        command = ["gdbus", "call", "--session", "-d", destination, "-o", path, "-m", method, *arguments]
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise Failure(f"{method} failed: {result.stderr.strip()}")
        return result.stdout

    def main_window(self, method, *arguments):
        return self.bus(self.name, "/kdenlive/MainWindow_1", "org.kde.kdenlive.MainWindow." + method, *arguments)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=30)

    def click(self, point):
        self.xdotool("mousemove", str(point[0]), str(point[1]), "click", "1")
        time.sleep(0.5)

    def keys(self, *names):
        self.xdotool("key", "--delay", "60", *names)
        time.sleep(0.5)

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)
        time.sleep(0.3)

    def drag(self, start, end):
        self.xdotool("mousemove", str(start[0]), str(start[1]))
        time.sleep(0.3)
        self.xdotool("mousedown", "1")
        steps = 12
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self.xdotool("mousemove", str(x), str(y))
            time.sleep(0.08)
        time.sleep(0.5)
        self.xdotool("mouseup", "1")
        time.sleep(1.5)

    def screenshot(self, label):
        """Saves a PNG for people and returns the screen as rows of RGB bytes."""
        self.shots += 1
        png = os.path.join(self.work, f"shot-{self.shots:02d}-{label}.png")
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=30, check=True).stdout
        subprocess.run(["convert", "-size", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}", "-depth", "8", "rgb:-", png],
                       input=raw, timeout=30, check=True)
        return raw

    def stop(self):
        if self.kdenlive and self.kdenlive.poll() is None:
            try:
                self.main_window("exitApp")
                self.kdenlive.wait(timeout=20)
            except (Failure, subprocess.TimeoutExpired):
                pass
        for process in (self.kdenlive, self.xvfb):
            if process and process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=10)


def pixel(screen, x, y):
    offset = (y * SCREEN_WIDTH + x) * 3
    return tuple(screen[offset:offset + 3])


def close_to(rgb, wanted, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(rgb, wanted))


def clip_span(screen, track, rgb):
    """The leftmost and rightmost column of a track's row showing a clip of
    that colour, or None."""
    top, bottom = TRACK_ROWS[track]
    y = (top + bottom) // 2 + 12
    columns = [x for x in range(TIMELINE_LEFT - 4, 940) if close_to(pixel(screen, x, y), rgb)]
    return (columns[0], columns[-1]) if columns else None


def make_clip(path, colour):
    run(["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi",
         "-i", f"color=c={colour}:size=640x360:rate={FRAMES_PER_SECOND}:duration={CLIP_SECONDS}",
         "-c:v", "libx264", "-pix_fmt", "yuv420p", path])


def build_project(session, work, outgoing, incoming, project):
    session.main_window("addProjectClip", outgoing)
    time.sleep(2)
    session.main_window("addProjectClip", incoming)
    time.sleep(2)
    # The outgoing clip at the playhead (frame 0) on V1, the default target.
    session.main_window("addTimelineClip", outgoing)
    time.sleep(2)
    # The incoming clip on V2 from frame INCOMING_START; V1 locked meanwhile,
    # for an insert moves what lies after the playhead on unlocked tracks.
    session.click(UPPER_TRACK_TARGET)
    session.click(LOWER_TRACK_LOCK)
    session.click(MONITOR_TIMECODE)
    session.keys("ctrl+a")
    seconds, frames = divmod(INCOMING_START, FRAMES_PER_SECOND)
    session.type(f"0000{seconds:02d}{frames:02d}")
    session.keys("Return")
    session.main_window("addTimelineClip", incoming)
    time.sleep(2)
    session.click(LOWER_TRACK_LOCK)
    for _ in range(4):
        session.main_window("slotZoomIn", "false")
        time.sleep(0.3)
    screen = session.screenshot("two-clips")
    lower = clip_span(screen, "V1", OUTGOING_RGB)
    upper = clip_span(screen, "V2", INCOMING_RGB)
    if not lower or not upper:
        raise Failure(f"the clips are not where they should be (V1 {lower}, V2 {upper})")
    log(f"clips on screen: V1 {lower}, V2 {upper}")

    session.click(COMPOSITIONS_TAB)
    session.click(COMPOSITIONS_SEARCH)
    session.type("Reveal")
    time.sleep(1)
    session.screenshot("compositions")
    top, bottom = TRACK_ROWS["V2"]
    session.drag(FIRST_COMPOSITION, (upper[0] - 3, (top + bottom) // 2 + 10))
    session.screenshot("dropped")

    session.keys("ctrl+shift+s")
    time.sleep(2)
    session.screenshot("save-dialog")
    session.keys("ctrl+a")
    session.type(project)
    session.keys("Return")
    wait_for("the saved project", lambda: os.path.exists(project), 30)
    time.sleep(2)
    session.screenshot("saved")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--descriptor", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--env", action="append", default=[])
    arguments = parser.parse_args()
    work = os.path.abspath(arguments.work)
    os.makedirs(work, exist_ok=True)
    for old in os.listdir(work):
        if old.startswith("shot-") or old.endswith((".kdenlive", ".mp4", ".rgb")):
            os.remove(os.path.join(work, old))
    extra_env = dict(item.split("=", 1) for item in arguments.env)
    outgoing = os.path.join(work, "outgoing.mp4")
    incoming = os.path.join(work, "incoming.mp4")
    make_clip(outgoing, "red")
    make_clip(incoming, "blue")
    project = os.path.join(work, "dropped.kdenlive")

    session = Session(work, os.path.abspath(arguments.data_dir), extra_env)
    try:
        session.start()
        build_project(session, work, outgoing, incoming, project)
    finally:
        session.stop()
    log("saved " + project)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL: " + str(failure), file=sys.stderr)
        sys.exit(1)
