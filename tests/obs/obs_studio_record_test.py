#!/usr/bin/env python3
"""The real obs program with Reveal installed, under the X display it is
given (xvfb-run), driven over obs-websocket: it lists Reveal among its scene
transitions, switches between two colour scenes with it while recording
FFV1 losslessly, and back by a scene's transition override, and every
recorded frame must then be one of the library's masks between the two
colours, the opening never going back.

usage: obs_studio_record_test.py --work DIR --mask-table PROGRAM
           --installed-module FILE --built-module FILE [--screenshot PNG]

Exits 77 (skipped) when obs, ffmpeg or the websocket client is missing.
"""
import argparse
import configparser
import filecmp
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

SKIP = 77
WIDTH, HEIGHT = 640, 360
CENTRE_X, CENTRE_Y = 0.3, 0.65
DURATION_MS = 2000
# Full-range 4:4:4 output keeps every pixel's own luma, so a pixel of
# either scene is one exact luma value in the recording.
OUTGOING = 0xFF2060D0  # OBS's colour settings are 0xAABBGGRR
INCOMING = 0xFF40C020
PROFILE, COLLECTION = "RevealTest", "RevealTest"
STEP_SECONDS = 30
ATTEMPTS = 3


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_ini(path, sections):
    parser = configparser.ConfigParser()
    parser.optionxform = str
    for name, values in sections.items():
        parser[name] = {key: str(value) for key, value in values.items()}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        parser.write(out, space_around_delimiters=False)


def colour_scene(name, colour):
    source = {"id": "color_source_v3", "versioned_id": "color_source_v3", "name": name + " colour",
              "settings": {"color": colour, "width": WIDTH, "height": HEIGHT}}
    scene = {"id": "scene", "versioned_id": "scene", "name": name,
             "settings": {"items": [{"name": name + " colour", "source_uuid": "", "visible": True,
                                     "pos": {"x": 0.0, "y": 0.0}, "scale": {"x": 1.0, "y": 1.0},
                                     "bounds_type": 0, "align": 5}]}}
    return [source, scene]


def set_up_home(home, port, recordings):
    config = os.path.join(home, ".config", "obs-studio")
    write_ini(os.path.join(config, "global.ini"), {
        "General": {"FirstRun": "true", "LastVersion": "486539266", "EnableAutoUpdates": "false"},
        "BasicWindow": {"PreviewEnabled": "true"},
        "OBSWebSocket": {"ServerEnabled": "true", "AuthRequired": "false", "ServerPort": port,
                         "AlertsEnabled": "false", "FirstLoad": "false"},
    })
    write_ini(os.path.join(config, "basic", "profiles", PROFILE, "basic.ini"), {
        "General": {"Name": PROFILE},
        "Video": {"BaseCX": WIDTH, "BaseCY": HEIGHT, "OutputCX": WIDTH, "OutputCY": HEIGHT,
                  "FPSType": 1, "FPSInt": 30, "ColorFormat": "I444", "ColorSpace": "709",
                  "ColorRange": "Full", "ScaleType": "point"},
        "Output": {"Mode": "Advanced"},
        "AdvOut": {"RecType": "FFmpeg", "FFOutputToFile": "true", "FFFilePath": recordings,
                   "FFExtension": "mkv", "FFFormat": "matroska", "FFFormatMimeType": "video/x-matroska",
                   "FFVEncoder": "ffv1", "FFVEncoderId": 33, "FFVGOPSize": 1, "FFIgnoreCompat": "true",
                   "FFAEncoder": "flac", "FFAEncoderId": 86028, "FFAudioMixes": 1},
        "Audio": {"SampleRate": 48000, "ChannelSetup": "Stereo"},
    })
    sources = colour_scene("Outgoing", OUTGOING) + colour_scene("Incoming", INCOMING)
    collection = {"name": COLLECTION, "current_scene": "Outgoing", "current_program_scene": "Outgoing",
                  "scene_order": [{"name": "Outgoing"}, {"name": "Incoming"}], "sources": sources,
                  # What the Scene Transitions dock's + button adds.
                  "transitions": [{"name": "Reveal", "id": "reveal_transition", "settings": {}}],
                  "current_transition": "Fade", "transition_duration": 300}
    scenes = os.path.join(config, "basic", "scenes")
    os.makedirs(scenes, exist_ok=True)
    with open(os.path.join(scenes, COLLECTION + ".json"), "w", encoding="utf-8") as out:
        json.dump(collection, out)


# obs-websocket's event categories the test follows: transitions (when one
# has ended) and outputs (the recording's state).
TRANSITION_EVENTS, OUTPUT_EVENTS = 1 << 4, 1 << 6


class Socket:
    """obs-websocket protocol 5: identify, then numbered requests; the
    events that arrive meanwhile are kept for wait_for_event."""

    def __init__(self, websocket, port):
        deadline = time.time() + 60
        while True:
            try:
                self.ws = websocket.create_connection("ws://127.0.0.1:%d" % port, timeout=STEP_SECONDS)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.5)
        hello = json.loads(self.ws.recv())
        assert hello["op"] == 0, hello
        self.ws.send(json.dumps({"op": 1, "d": {"rpcVersion": 1,
                                                "eventSubscriptions": TRANSITION_EVENTS | OUTPUT_EVENTS}}))
        identified = json.loads(self.ws.recv())
        assert identified["op"] == 2, identified
        self.next_id = 0
        self.events = []

    def wait_for_current(self, what, holds):
        """Waits until the current transition is as asked: OBS's interface
        takes such changes in its own time."""
        deadline = time.time() + STEP_SECONDS
        while True:
            current = self.call("GetCurrentSceneTransition")
            if holds(current):
                return
            if time.time() > deadline:
                raise RuntimeError("OBS did not take %s: %s" % (what, current))
            time.sleep(0.1)

    def make_current(self, transition):
        self.call("SetCurrentSceneTransition", transitionName=transition)
        self.wait_for_current(transition, lambda current: current["transitionName"] == transition)

    def call(self, request, **data):
        self.next_id += 1
        ident = str(self.next_id)
        self.ws.send(json.dumps({"op": 6, "d": {"requestType": request, "requestId": ident, "requestData": data}}))
        while True:
            message = json.loads(self.ws.recv())
            if message["op"] == 5:
                self.events.append(message["d"])
            elif message["op"] == 7 and message["d"]["requestId"] == ident:
                status = message["d"]["requestStatus"]
                if not status["result"]:
                    raise RuntimeError("%s failed: %s" % (request, status))
                return message["d"].get("responseData", {})

    def wait_for_event(self, kind, holds=lambda data: True):
        """The data of the first event of this kind that holds, kept or
        still to come; the events before it are dropped."""
        deadline = time.time() + STEP_SECONDS
        while True:
            while self.events:
                event = self.events.pop(0)
                data = event.get("eventData", {})
                if event["eventType"] == kind and holds(data):
                    return data
            if time.time() > deadline:
                raise RuntimeError("OBS sent no %s" % kind)
            self.ws.settimeout(max(0.1, deadline - time.time()))
            message = json.loads(self.ws.recv())
            self.ws.settimeout(STEP_SECONDS)
            if message["op"] == 5:
                self.events.append(message["d"])

    def record_for(self, seconds):
        """Waits until the recording holds this many seconds more: its
        duration counts the frames OBS has put out, so a slow machine
        waits longer rather than recording fewer."""
        def duration():
            return self.call("GetRecordStatus")["outputDuration"] / 1000.0
        until = duration() + seconds
        deadline = time.time() + STEP_SECONDS
        while duration() < until:
            if time.time() > deadline:
                raise RuntimeError("the recording did not grow by %.1f s" % seconds)
            time.sleep(0.1)

    def switch_with_reveal(self, scene):
        """Switches the program to the scene and waits until Reveal, the
        current transition or the scene's override, has ended."""
        self.events.clear()
        self.call("SetCurrentProgramScene", sceneName=scene)
        self.wait_for_event("SceneTransitionEnded", lambda data: data.get("transitionName") == "Reveal")


def yuv_of_frames(recording):
    """The recording's frames as full-range 4:4:4 planes, as recorded."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", recording, "-f", "rawvideo",
                          "-pix_fmt", "yuv444p", "-"], check=True, stdout=subprocess.PIPE,
                         timeout=120).stdout
    size = WIDTH * HEIGHT * 3
    return [raw[at:at + size] for at in range(0, len(raw) - size + 1, size)]


# How far a recorded luma may lie from its scene's: in the recording a few
# pixels along the sharp edge come out a level off (the chroma planes of
# OBS's 4:4:4 conversion are filtered across the edge, by more).
LUMA_SLACK = 2


def mask_of_frame(frame, outgoing, incoming):
    """1 where a pixel is the outgoing scene's, 0 where the incoming's, and
    how many lay off their scene's luma by up to LUMA_SLACK; None when any
    pixel is neither. Judged on the luma plane, which OBS converts pixel by
    pixel; the chroma planes it filters more widely."""
    table = bytearray([2]) * 256
    for off in range(LUMA_SLACK, -1, -1):
        for value, scene in ((outgoing, 1), (incoming, 0)):
            for level in (value - off, value + off):
                if 0 <= level < 256:
                    table[level] = scene
    exact = bytearray([1]) * 256
    exact[outgoing] = exact[incoming] = 0
    luma = frame[:WIDTH * HEIGHT]
    mask = luma.translate(bytes(table))
    return (None, 0) if 2 in mask else (mask, sum(luma.translate(bytes(exact))))


def check_recording(recording, table_file):
    """Two transitions: Outgoing to Incoming, then by the Outgoing scene's
    override back. In each, every frame must be its outgoing scene whole,
    its incoming scene whole or one of the library's masks between them,
    the reveal percent never going back, and each must run through."""
    frames = yuv_of_frames(recording)
    if len(frames) < 60:
        return "only %d frames recorded" % len(frames)
    plane = WIDTH * HEIGHT
    uniform = [frame[0] for frame in frames if frame[:plane].count(frame[0]) == plane]
    lumas = sorted(set(uniform), key=uniform.index)
    if len(lumas) != 2 or frames[0][0] != lumas[0] or frames[-1][0] != lumas[0]:
        return "the recording does not go from one scene to the other and back (uniform lumas %s)" % lumas
    outgoing, incoming = lumas
    if abs(outgoing - incoming) <= 2 * LUMA_SLACK:
        return "the two scenes' lumas are too close to tell apart"
    with open(table_file, "rb") as table:
        data = table.read()
    percent_of_mask = {}
    for percent in range(len(data) // plane):
        percent_of_mask.setdefault(data[percent * plane:(percent + 1) * plane], percent)
    whole_outgoing, whole_incoming = bytes([1]) * plane, bytes([0]) * plane
    swap = bytes.maketrans(b"\x00\x01", b"\x01\x00")
    phases = [[], []]
    phase, last_step, off = 0, -1, 0
    for number, frame in enumerate(frames):
        mask, off_here = mask_of_frame(frame, outgoing, incoming)
        off += off_here
        if mask is None:
            return "frame %d holds pixels of neither scene" % number
        if phase == 1:
            mask = mask.translate(swap)  # the way back: the Incoming scene goes out
        if mask == whole_outgoing:
            step = -1
        elif mask == whole_incoming:
            step = 100
        elif mask in percent_of_mask:
            step = percent_of_mask[mask]
        else:
            differing = min(sum(a != b for a, b in zip(mask, known)) for known in percent_of_mask)
            return "frame %d is none of the library's masks (%d pixels off the nearest)" % (number, differing)
        if step < last_step:
            return "frame %d goes back from reveal percent %d to %d" % (number, last_step, step)
        phases[phase].append(step)
        last_step = step
        if phase == 0 and step == 100:
            phase, last_step = 1, -1
    for name, steps in zip(("switch", "switch back by the override"), phases):
        between = sorted(set(s for s in steps if 0 <= s < 100))
        print("%s: %d frames; reveal percents shown: %s" % (name, len(steps), between))
        if not steps or steps[-1] != 100 or len(between) < 10:
            return "the %s was not recorded through (%d masks between the ends)" % (name, len(between))
    print("%d pixels one or two luma levels off their scene's" % off)
    return None


def record_and_check(args, websocket):
    """One obs session: records the two switches and checks the recording.
    The failure (None when it passed) and whether obs itself died once
    the recording was being stopped."""
    shutil.rmtree(args.work, ignore_errors=True)
    home, recordings = os.path.join(args.work, "home"), os.path.join(args.work, "recordings")
    os.makedirs(recordings)
    port = free_port()
    set_up_home(home, port, recordings)
    table = os.path.join(args.work, "masks.bin")
    subprocess.run([args.mask_table, str(WIDTH), str(HEIGHT), str(CENTRE_X), str(CENTRE_Y), "0", table],
                   check=True, timeout=120)

    environment = dict(os.environ, HOME=home, LIBGL_ALWAYS_SOFTWARE="1", XDG_CONFIG_HOME=os.path.join(home, ".config"))
    log = open(os.path.join(args.work, "obs-stdout.txt"), "w")
    obs = subprocess.Popen(["obs", "--multi", "--disable-missing-files-check", "--collection", COLLECTION,
                            "--profile", PROFILE, "--scene", "Outgoing"], env=environment, cwd=args.work,
                           stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    failure, stopping = None, False
    try:
        ws = Socket(websocket, port)
        kinds = ws.call("GetTransitionKindList")["transitionKinds"]
        if "reveal_transition" not in kinds:
            raise RuntimeError("OBS does not list reveal_transition among %s" % kinds)
        names = [t["transitionName"] for t in ws.call("GetSceneTransitionList")["transitions"]]
        if "Reveal" not in names:
            raise RuntimeError("no Reveal among the scene transitions %s" % names)
        ws.make_current("Reveal")
        ws.call("SetCurrentSceneTransitionDuration", transitionDuration=DURATION_MS)
        ws.call("SetCurrentSceneTransitionSettings",
                transitionSettings={"centre_x": CENTRE_X, "centre_y": CENTRE_Y}, overlay=True)
        ws.wait_for_current("the duration and the centre", lambda current:
                            current["transitionDuration"] == DURATION_MS
                            and current["transitionSettings"].get("centre_x") == CENTRE_X
                            and current["transitionSettings"].get("centre_y") == CENTRE_Y)
        ws.call("SetCurrentProgramScene", sceneName="Outgoing")
        # Every wait below is on OBS's own state: the recording's start, its
        # length in frames, a transition's end; a loaded machine only makes
        # them longer.
        ws.call("StartRecord")
        ws.wait_for_event("RecordStateChanged", lambda data: data["outputState"] == "OBS_WEBSOCKET_OUTPUT_STARTED")
        ws.record_for(1.5)
        if args.screenshot:
            ws.call("SetCurrentProgramScene", sceneName="Incoming")
            time.sleep(DURATION_MS / 2000.0)
            subprocess.run(["import", "-window", "root", args.screenshot], check=True, timeout=STEP_SECONDS)
            ws.wait_for_event("SceneTransitionEnded", lambda data: data.get("transitionName") == "Reveal")
        else:
            ws.switch_with_reveal("Incoming")
        ws.record_for(1.0)
        # Back by the Outgoing scene's own transition override, the current
        # transition a cut.
        ws.make_current("Cut")
        ws.call("SetSceneSceneTransitionOverride", sceneName="Outgoing", transitionName="Reveal",
                transitionDuration=DURATION_MS)
        ws.switch_with_reveal("Outgoing")
        ws.record_for(1.0)
        stopping = True
        ws.call("StopRecord")
        # The file is whole once OBS says the recording has stopped.
        recording = ws.wait_for_event("RecordStateChanged", lambda data:
                                      data["outputState"] == "OBS_WEBSOCKET_OUTPUT_STOPPED")["outputPath"]
        failure = check_recording(recording, table)
    except Exception as error:  # noqa: BLE001 - every failure is reported with OBS's log
        failure = "%s: %s" % (type(error).__name__, error)
    finally:
        obs_died = obs.poll() is not None
        if obs_died:
            failure = (failure + "; " if failure else "") + "obs ended with status %d" % obs.returncode
        try:
            os.killpg(obs.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            obs.wait(timeout=STEP_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(obs.pid, signal.SIGKILL)
            obs.wait()
        log.close()
    if failure:
        print("failure: " + failure)
        logs = os.path.join(home, ".config", "obs-studio", "logs")
        for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
            print("OBS log %s (end):" % name)
            with open(os.path.join(logs, name), errors="replace") as text:
                print("".join(text.readlines()[-40:]))
    return failure, obs_died and stopping


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--mask-table", required=True)
    parser.add_argument("--installed-module", required=True)
    parser.add_argument("--built-module", required=True)
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    try:
        import websocket
    except ImportError:
        print("skipped: python3-websocket is not installed")
        return SKIP
    for program in ("obs", "ffmpeg"):
        if shutil.which(program) is None:
            print("skipped: %s is not installed" % program)
            return SKIP
    if not os.path.exists(args.installed_module) or not filecmp.cmp(args.installed_module, args.built_module,
                                                                    shallow=False):
        print("FAIL: %s is not this build's module: install it first "
              "(cmake --install build/native --component obs)" % args.installed_module)
        return 1

    # OBS 29's FFmpeg output frees its encoder on stopping while OBS's video
    # thread may still be encoding a frame into it: on a loaded machine obs
    # now and then crashed there (SIGSEGV in avcodec_send_frame, right after
    # "Recording Stop"; its output cannot be paused first). Only a session
    # in which obs died while stopping is tried again; each is checked in
    # full.
    for attempt in range(1, ATTEMPTS + 1):
        failure, obs_died = record_and_check(args, websocket)
        if not failure or not obs_died or attempt == ATTEMPTS:
            break
        print("attempt %d: %s; again" % (attempt, failure))
    if failure:
        print("FAIL: " + failure)
        return 1
    print("pass: every recorded frame is one of the library's masks, in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
