#!/usr/bin/env python3
"""Debian's Kdenlive 22.12 under Xvfb, used as a user uses it, in two
sessions. First two clips on two tracks that overlap, the Reveal composition
dragged from the Compositions list onto the upper clip, nothing else
touched, the project saved. Then four clips on one track with three
same-track mixes, made as a user makes them: Reveal dropped onto the first
and the third cut, and a Mix Clips (U) at the second switched to Reveal in
the mix's panel; Kdenlive puts the incoming clip of that second mix on the
track's first playlist, the a input, and writes nothing that says so. melt renders each project Kdenlive
saved and the frames are checked: the first of each composition or mix is
the outgoing clip, the last the incoming one, and the opening grows in
between; the project monitor shows the same. Kdenlive's own terminal
output must show that it read the descriptor as written.

    kdenlive_drop_test.py --data-dir DIR --descriptor FILE --service SERVICE --work DIR
        --system-mlt-modules DIR --system-mlt-data DIR
        [--mlt-module FILE --mlt-module-data DIR] [--env NAME=VALUE ...] [--parts composition,mixes]

--data-dir is put first on XDG_DATA_DIRS (it holds kdenlive/transitions/).
Kdenlive and melt get a private MLT repository: the system's modules, with
--mlt-module in place of any installed reveal service. --env adds to their
environment (FREI0R_PATH, say). Every wait is bounded, and the whole run
too; screenshots of each step and Kdenlive's stderr stay in the work folder.
Exit status 0 passed, 1 failed, 77 skipped (a program it drives is missing).
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
import zlib

SCREEN_WIDTH, SCREEN_HEIGHT = 1600, 1000
FRAMES_PER_SECOND = 25
# The incoming clip starts on the upper track at INCOMING_START; the
# outgoing clip below runs past the end of the composition Kdenlive makes
# there (its default length, 3 s), so every frame of it has both clips.
OUTGOING_SECONDS, INCOMING_SECONDS = 6, 5
INCOMING_START = 50
COMPOSITION_FRAMES = 3 * FRAMES_PER_SECOND
OUTGOING_RGB = (255, 0, 0)
INCOMING_RGB = (0, 0, 255)
# The track of mixes: four stills of Kdenlive's default image length, one
# after another on V1 from frame 0.
STILLS = (("red", (255, 0, 0)), ("blue", (0, 0, 255)), ("lime", (0, 255, 0)), ("yellow", (255, 255, 0)))
STILL_FRAMES = 5 * FRAMES_PER_SECOND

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
LIST_ROW_HEIGHT = 17
COMPOSITION_ROW = 648                # y of a composition on V2
COMPOSITION_STACK_TAB = (1094, 786)
MIX_COMPOSITION_LIST = (1051, 503)   # the list at the top of a mix's panel
MIX_ROW = 715                        # y of a mix drawn on V1
MIX_GRIP = 5                         # a mix is picked this far right of its cut, clear of its resize grips
DROP_ROW = 680                       # the upper half of V1, where a drop onto a cut makes a mix
# Dropped a little left of a cut, 22.12 makes the mix at the end of the clip
# right of the cut when that end has a neighbour and no mix yet, else at that
# clip's start: the mixes are dropped from the last cut to the first.
DROP_BEFORE_CUT = 45
PROJECT_MONITOR = (890, 90, 1330, 335)  # the picture inside the project monitor

RENDER_WIDTH, RENDER_HEIGHT = 320, 180
RENDER_MARGIN = 16
STEP_SECONDS = 60
# Below ctest's timeout, so that Kdenlive and Xvfb, which run in sessions of
# their own, are always stopped by this script.
RUN_SECONDS = 480
TOOLS = ("kdenlive", "Xvfb", "xdotool", "import", "dbus-run-session", "gdbus", "melt", "ffmpeg")
SKIPPED = 77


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

    def __init__(self, work, data_dir, extra_env, label):
        self.work = work
        self.label = label
        self.shots = 0
        # A home of its own, on a short path: KIO's sockets go in the
        # runtime folder, and a socket's path has at most 107 bytes.
        home = self.home = tempfile.mkdtemp(prefix="kdenlive-test-")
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
        self.stderr_path = os.path.join(work, f"kdenlive-stderr-{label}.txt")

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
        bus_file = os.path.join(self.work, f"bus-address-{self.label}")
        if os.path.exists(bus_file):
            os.remove(bus_file)
        with open(self.stderr_path, "w") as stderr:
            self.kdenlive = subprocess.Popen(
                ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0"; exec kdenlive',
                 bus_file], env=self.env, stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True)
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

    def stderr_count(self, text):
        with open(self.stderr_path, errors="replace") as stderr:
            return stderr.read().count(text)

    def add_project_clip(self, path, clips_after):
        """Adds a clip to the project bin and waits until Kdenlive has loaded
        it; asks again while the document is not ready to take it."""
        deadline = time.monotonic() + STEP_SECONDS
        while self.stderr_count(f'createClipFromFile "{path}"') == 0:
            if time.monotonic() > deadline:
                raise Failure("Kdenlive does not take the clip " + path)
            self.main_window("addProjectClip", path)
            time.sleep(2)
        wait_for("the clip to load", lambda: self.stderr_count("ClipController::addmasterproducer") >= clips_after,
                 STEP_SECONDS)
        time.sleep(1)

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
        png = os.path.join(self.work, f"shot-{self.label}-{self.shots:02d}-{label}.png")
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=30, check=True).stdout
        write_png(png, raw, SCREEN_WIDTH, SCREEN_HEIGHT)
        return raw

    def stop_kdenlive(self):
        if self.kdenlive and self.kdenlive.poll() is None:
            try:
                self.main_window("exitApp")
                self.kdenlive.wait(timeout=20)
            except (Failure, subprocess.TimeoutExpired):
                pass

    def stop(self):
        self.stop_kdenlive()
        for process in (self.kdenlive, self.xvfb):
            if process and process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=10)
        shutil.rmtree(self.home, ignore_errors=True)


def write_png(path, rgb, width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    stride = width * 3
    rows = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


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


def make_clip(path, colour, seconds):
    run(["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi",
         "-i", f"color=c={colour}:size=640x360:rate={FRAMES_PER_SECOND}:duration={seconds}",
         "-c:v", "libx264", "-pix_fmt", "yuv420p", path])


def seek(session, frame):
    """Types a position into the project monitor's timecode field."""
    session.click(MONITOR_TIMECODE)
    session.keys("ctrl+a")
    seconds, frames = divmod(frame, FRAMES_PER_SECOND)
    session.type(f"0000{seconds:02d}{frames:02d}")
    session.keys("Return")
    time.sleep(1)


def listed_rows(screen):
    """How many rows the Compositions list shows: rows with text in them."""
    rows = 0
    for top in range(FIRST_COMPOSITION[1] - 8, FIRST_COMPOSITION[1] + 8 * LIST_ROW_HEIGHT, LIST_ROW_HEIGHT):
        lit = sum(1 for y in range(top, top + LIST_ROW_HEIGHT - 2) for x in range(30, 200)
                  if min(pixel(screen, x, y)) > 170)
        rows += lit > 10
    return rows


def build_project(session, outgoing, incoming, project, failures):
    """Makes the composition as a user does and saves the project. Returns
    what the project monitor showed in the middle of the overlap."""
    for count, clip in enumerate((outgoing, incoming), start=1):
        session.add_project_clip(clip, count)
    # The outgoing clip at the playhead (frame 0) on V1, the default target.
    session.main_window("addTimelineClip", outgoing)
    time.sleep(2)
    # The incoming clip on V2 from INCOMING_START; V1 is locked meanwhile,
    # for an insert moves what lies after the playhead on unlocked tracks.
    session.click(UPPER_TRACK_TARGET)
    session.click(LOWER_TRACK_LOCK)
    seek(session, INCOMING_START)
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

    session.click(COMPOSITIONS_TAB)
    session.click(COMPOSITIONS_SEARCH)
    session.type("Reveal")
    time.sleep(1)
    rows = listed_rows(session.screenshot("compositions"))
    if rows != 1:
        failures.append(f"the Compositions list shows {rows} entries for \"Reveal\", not one")
    # Dropped just left of the incoming clip's start, where Kdenlive snaps
    # it to that start.
    top, bottom = TRACK_ROWS["V2"]
    session.drag(FIRST_COMPOSITION, (upper[0] - 3, (top + bottom) // 2 + 10))
    session.screenshot("dropped")
    # Its panel, for people to look at: the composition selected, the
    # composition stack shown.
    session.click((upper[0] + 30, COMPOSITION_ROW))
    session.click(COMPOSITION_STACK_TAB)
    session.screenshot("panel")
    seek(session, INCOMING_START + COMPOSITION_FRAMES // 2)
    monitor = session.screenshot("monitor-middle")

    save_project_as(session, project)
    return monitor


def save_project_as(session, project):
    session.keys("ctrl+shift+s")
    time.sleep(2)
    session.screenshot("save-dialog")
    session.keys("ctrl+a")
    session.type(project)
    session.keys("Return")
    wait_for("the saved project", lambda: os.path.exists(project), 30)
    time.sleep(2)
    session.screenshot("saved")


def make_still(path, colour):
    run(["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", f"color=c={colour}:size=640x360",
         "-frames:v", "1", path])


def drop_reveal_before(session, cut):
    """Drags Reveal from the Compositions list onto the upper half of V1
    just left of the cut at x = cut."""
    session.click(COMPOSITIONS_TAB)
    session.click(COMPOSITIONS_SEARCH)
    session.keys("ctrl+a")
    session.type("Reveal")
    time.sleep(1)
    session.drag(FIRST_COMPOSITION, (cut - DROP_BEFORE_CUT, DROP_ROW))


def mix_clips_before(session, cut):
    """Mix Clips (U) with the clip left of the cut at x = cut selected, the
    pointer near its end."""
    top, bottom = TRACK_ROWS["V1"]
    session.click((cut - 12, (top + bottom) // 2 - 2))
    session.keys("u")
    time.sleep(1.5)


def switch_mix_to_reveal(session, cut):
    """Selects the mix at x = cut and chooses Reveal in the list at the top
    of its panel. After a drop the first click in the timeline only gives it
    the focus: an empty place on V2 takes that one."""
    top, bottom = TRACK_ROWS["V2"]
    session.click((cut, (top + bottom) // 2))
    session.click((cut + MIX_GRIP, MIX_ROW))
    session.click(COMPOSITION_STACK_TAB)
    session.click(MIX_COMPOSITION_LIST)
    session.screenshot("mix-list")
    session.type("Reveal")
    session.keys("Return")
    time.sleep(1.5)


def build_mixes(session, stills, project):
    """Four stills one after another on V1, three mixes made as a user makes
    them, and the project saved. The mix at the second cut is a Mix Clips
    (a Dissolve) switched to Reveal in its panel last of all: Kdenlive puts
    its incoming clip on the track's first playlist, the a input, and writes
    nothing that says so when a mix is switched to Reveal."""
    for count, still in enumerate(stills, start=1):
        session.add_project_clip(still, count)
    for index, still in enumerate(stills):
        seek(session, index * STILL_FRAMES)
        session.main_window("addTimelineClip", still)
        time.sleep(2)
    for zoom in ("slotZoomIn", "slotZoomIn", "slotZoomOut"):
        session.main_window(zoom, "false")
        time.sleep(0.3)
    screen = session.screenshot("four-stills")
    spans = [clip_span(screen, "V1", rgb) for _, rgb in STILLS]
    if not all(spans):
        raise Failure(f"the stills are not where they should be on V1: {spans}")
    cuts = [(spans[k][1] + spans[k + 1][0]) // 2 for k in range(len(spans) - 1)]
    drop_reveal_before(session, cuts[2])
    session.screenshot("third-mix-dropped")
    mix_clips_before(session, cuts[1])
    session.screenshot("second-mix-made")
    drop_reveal_before(session, cuts[0])
    session.screenshot("first-mix-dropped")
    switch_mix_to_reveal(session, cuts[1])
    session.screenshot("second-mix-switched")
    save_project_as(session, project)


def saved_mixes(project, service):
    """The same-track mixes of that service, by their in point: in, out,
    properties."""
    root = ElementTree.parse(project).getroot()
    found = []
    for transition in root.iter("transition"):
        properties = {p.get("name"): (p.text or "") for p in transition.findall("property")}
        if properties.get("mlt_service") == service and "kdenlive:mixcut" in properties:
            found.append((clock_to_frame(transition.get("in")), clock_to_frame(transition.get("out")), properties))
    return sorted(found, key=lambda mix: mix[0])


def check_mixes(session, project, service, failures):
    """Each mix between stills k and k + 1, in the project monitor and in
    melt's render of the saved project."""
    mixes = saved_mixes(project, service)
    if len(mixes) != len(STILLS) - 1:
        raise Failure(f"the saved project holds {len(mixes)} mixes of {service}, not {len(STILLS) - 1}")
    for index, (first, last, properties) in enumerate(mixes):
        (outgoing_name, outgoing_rgb), (incoming_name, incoming_rgb) = STILLS[index], STILLS[index + 1]
        what = f"mix {index + 1} ({outgoing_name} to {incoming_name})"
        log(f"{what} from frame {first} to {last}: {properties}")
        cut = (index + 1) * STILL_FRAMES
        if not first < cut <= last:
            failures.append(f"{what} runs from {first} to {last}, not across the cut at {cut}")
        # A quarter of the way the incoming clip shows through a small shape;
        # three quarters of the way through a larger one.
        opened = []
        for share in (0.25, 0.75):
            seek(session, first + round((last - first) * share))
            shares = monitor_shares(session.screenshot(f"mix-{index + 1}-monitor-{share}"), outgoing_rgb,
                                    incoming_rgb)
            log(f"{what}, {share:.0%} of the way, project monitor: {shares[0]:.0%} {outgoing_name}, "
                f"{shares[1]:.0%} {incoming_name}")
            opened.append(shares)
        (quarter_out, quarter_in), (late_out, late_in) = opened
        if not (quarter_out > quarter_in > 0.002 and late_in > quarter_in and late_out > 0.02):
            failures.append(f"{what}: the project monitor does not open from {outgoing_name} to {incoming_name} "
                            f"({quarter_in:.0%} then {late_in:.0%} {incoming_name})")
        frames = render(session, project, first, last, os.path.join(session.work, f"mix-{index + 1}.rgb"))
        check_frames(frames, last - first + 1, failures, what, outgoing_rgb, incoming_rgb)


def monitor_shares(screen, outgoing_rgb=OUTGOING_RGB, incoming_rgb=INCOMING_RGB):
    """The shares of the project monitor's picture in each clip's colour."""
    left, top, right, bottom = PROJECT_MONITOR
    total = outgoing = incoming = 0
    for y in range(top, bottom, 2):
        for x in range(left, right, 2):
            rgb = pixel(screen, x, y)
            total += 1
            outgoing += close_to(rgb, outgoing_rgb, 60)
            incoming += close_to(rgb, incoming_rgb, 60)
    return outgoing / total, incoming / total


def declared_parameters(descriptor):
    root = ElementTree.parse(descriptor).getroot()
    return len(root.findall("parameter"))


def check_descriptor_reading(stderr_text, service, declared, failures):
    """Kdenlive prints what it made of a descriptor when it builds the
    composition's panel; it must have read the parameters declared, no more,
    and placed each one."""
    counts = re.findall(r'XML parsing of\s+"' + re.escape(service) + r'" \. found (\d+) parameters', stderr_text)
    if not counts:
        failures.append(f"Kdenlive never built a panel for {service}")
    for count in sorted(set(counts)):
        if int(count) != declared:
            failures.append(f"Kdenlive found {count} parameters in the descriptor of {service}, "
                            f"which declares {declared}")
    unknown = sorted(set(re.findall(r"WARNING: Unknown type : .*", stderr_text)))
    for line in unknown:
        failures.append("Kdenlive could not place a parameter: " + line.strip())


def clock_to_frame(clock):
    hours, minutes, seconds = clock.split(":")
    return round((int(hours) * 3600 + int(minutes) * 60 + float(seconds)) * FRAMES_PER_SECOND)


def saved_composition(project, service):
    """The in and out frames of the one composition of that service, and
    its properties."""
    root = ElementTree.parse(project).getroot()
    found = []
    for transition in root.iter("transition"):
        properties = {p.get("name"): (p.text or "") for p in transition.findall("property")}
        if properties.get("mlt_service") == service:
            found.append((clock_to_frame(transition.get("in")), clock_to_frame(transition.get("out")), properties))
    if len(found) != 1:
        raise Failure(f"the saved project holds {len(found)} compositions of {service}, not one")
    return found[0]


def render(session, project, first, last, out):
    """melt renders the saved project's frames first to last, scaled down,
    as RGB; it needs the display for Kdenlive's qtblend."""
    command = ["melt", "-silent", project, "-consumer", "avformat:" + out, "f=rawvideo", "vcodec=rawvideo",
               "pix_fmt=rgb24", f"s={RENDER_WIDTH}x{RENDER_HEIGHT}", f"in={first}", f"out={last}", "an=1",
               "real_time=0", "terminate_on_pause=1"]
    # On a loaded machine melt now and then ends at once with status 0
    # having written nothing; such a run is made again, up to three in all.
    for _ in range(3):
        result = subprocess.run(command, env=session.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=120)
        if result.returncode != 0 or (os.path.exists(out) and os.path.getsize(out) > 0):
            break
    if result.returncode != 0:
        raise Failure("melt failed on the saved project:\n" + result.stderr[-2000:])
    data = open(out, "rb").read()
    size = RENDER_WIDTH * RENDER_HEIGHT * 3
    return [data[at:at + size] for at in range(0, len(data) - size + 1, size)]


def colour_counts(frame, outgoing_rgb, incoming_rgb):
    """Pixels of each clip's colour, away from the columns at either side
    that scaling the 16:9 project down leaves black."""
    outgoing = incoming = 0
    for y in range(RENDER_HEIGHT):
        for x in range(RENDER_MARGIN, RENDER_WIDTH - RENDER_MARGIN):
            at = (y * RENDER_WIDTH + x) * 3
            rgb = frame[at:at + 3]
            outgoing += close_to(rgb, outgoing_rgb, 60)
            incoming += close_to(rgb, incoming_rgb, 60)
    return outgoing, incoming


def check_frames(frames, expected, failures, what="the composition", outgoing_rgb=OUTGOING_RGB,
                 incoming_rgb=INCOMING_RGB):
    if len(frames) != expected:
        failures.append(f"melt rendered {len(frames)} frames of {what}, not {expected}")
        if len(frames) < 3:
            return
    pixels = (RENDER_WIDTH - 2 * RENDER_MARGIN) * RENDER_HEIGHT
    counts = [colour_counts(frame, outgoing_rgb, incoming_rgb) for frame in frames]
    opened = [incoming for _, incoming in counts]
    log(f"incoming pixels by frame of {what}: " + " ".join(str(n) for n in opened))
    if counts[0][0] < 0.99 * pixels:
        failures.append(f"the first frame of {what} is not the outgoing clip ({counts[0][0]} of {pixels} pixels)")
    if counts[-1][1] < 0.99 * pixels:
        failures.append(f"the last frame of {what} is not the incoming clip ({counts[-1][1]} of {pixels} pixels)")
    middle = opened[len(opened) // 2]
    if not 0.02 * pixels < middle < 0.98 * pixels:
        failures.append(f"the middle frame of {what} is not part way open ({middle} of {pixels} pixels incoming)")
    # Scaling down smears the outline by a pixel or so: a little slack.
    shrinks = [k for k in range(1, len(opened)) if opened[k] + pixels // 500 < opened[k - 1]]
    if shrinks:
        failures.append(f"the opening of {what} shrinks at frames {shrinks}")


def build_mlt_tree(root, system_modules, system_data, module, data):
    """An MLT repository and data folder of the system's modules with this
    build's service in place of any installed one (or none at all)."""
    shutil.rmtree(root, ignore_errors=True)
    modules, metadata = os.path.join(root, "modules"), os.path.join(root, "data")
    os.makedirs(modules)
    os.makedirs(metadata)
    for name in os.listdir(system_modules):
        if name != "libmltreveal.so":
            os.symlink(os.path.join(system_modules, name), os.path.join(modules, name))
    for name in os.listdir(system_data):
        if name != "reveal":
            os.symlink(os.path.join(system_data, name), os.path.join(metadata, name))
    if module:
        os.symlink(os.path.abspath(module), os.path.join(modules, os.path.basename(module)))
        os.symlink(os.path.abspath(data), os.path.join(metadata, "reveal"))
    return {"MLT_REPOSITORY": modules, "MLT_DATA": metadata}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--data-dir", required=True, help="holds kdenlive/transitions/")
    parser.add_argument("--descriptor", required=True, help="the descriptor under test, to count its parameters")
    parser.add_argument("--service", required=True, help="the MLT service the descriptor names")
    parser.add_argument("--work", required=True)
    parser.add_argument("--system-mlt-modules", required=True)
    parser.add_argument("--system-mlt-data", required=True)
    parser.add_argument("--mlt-module", help="this build's MLT module, with --mlt-module-data")
    parser.add_argument("--mlt-module-data", help="this build's metadata folder of the module")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for Kdenlive and melt")
    parser.add_argument("--parts", default="composition,mixes",
                        help="which sessions to run: composition (between two tracks), mixes (on one track)")
    arguments = parser.parse_args()
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + " ".join(missing))
        return SKIPPED
    work = os.path.abspath(arguments.work)
    os.makedirs(work, exist_ok=True)
    for old in os.listdir(work):
        if old.startswith("shot-") or old.endswith((".kdenlive", ".mp4", ".rgb", ".png")):
            os.remove(os.path.join(work, old))
    extra_env = build_mlt_tree(os.path.join(work, "mlt"), arguments.system_mlt_modules, arguments.system_mlt_data,
                               arguments.mlt_module, arguments.mlt_module_data)
    extra_env.update(item.split("=", 1) for item in arguments.env)
    outgoing = os.path.join(work, "outgoing.mp4")
    incoming = os.path.join(work, "incoming.mp4")
    make_clip(outgoing, "red", OUTGOING_SECONDS)
    make_clip(incoming, "blue", INCOMING_SECONDS)
    project = os.path.join(work, "dropped.kdenlive")

    failures = []
    data_dir = os.path.abspath(arguments.data_dir)
    declared = declared_parameters(arguments.descriptor)

    def composition_between_tracks(session):
        project = os.path.join(work, "dropped.kdenlive")
        monitor = build_project(session, outgoing, incoming, project, failures)
        session.stop_kdenlive()
        check_descriptor_reading(open(session.stderr_path, errors="replace").read(), arguments.service, declared,
                                 failures)
        outgoing_share, incoming_share = monitor_shares(monitor)
        log(f"project monitor in the middle: {outgoing_share:.0%} outgoing, {incoming_share:.0%} incoming")
        if outgoing_share < 0.02 or incoming_share < 0.02:
            failures.append("the project monitor does not show the shape part way open in the middle "
                            f"({outgoing_share:.0%} outgoing, {incoming_share:.0%} incoming)")
        first, last, properties = saved_composition(project, arguments.service)
        log(f"composition from frame {first} to {last}: {properties}")
        frames = render(session, project, first, last, os.path.join(work, "composition.rgb"))
        check_frames(frames, last - first + 1, failures)

    def mixes_on_one_track(session):
        stills = []
        for name, _ in STILLS:
            stills.append(os.path.join(work, f"{name}.png"))
            make_still(stills[-1], name)
        project = os.path.join(work, "mixes.kdenlive")
        build_mixes(session, stills, project)
        check_mixes(session, project, arguments.service, failures)
        session.stop_kdenlive()
        check_descriptor_reading(open(session.stderr_path, errors="replace").read(), arguments.service, declared,
                                 failures)

    def out_of_time(signal_number, frame):
        raise Failure(f"the run took longer than {RUN_SECONDS} s")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(RUN_SECONDS)
    try:
        for label, part in (("composition", composition_between_tracks), ("mixes", mixes_on_one_track)):
            if label not in arguments.parts.split(","):
                continue
            session = Session(work, data_dir, extra_env, label)
            try:
                session.start()
                part(session)
            except Failure as failure:
                failures.append(str(failure))
            finally:
                session.stop()
    except Failure as failure:
        failures.append(str(failure))
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        return 1
    log("Kdenlive read the descriptor cleanly; the dropped composition and each mix open over their whole length")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL: " + str(failure), file=sys.stderr)
        sys.exit(1)
