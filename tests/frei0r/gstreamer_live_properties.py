#!/usr/bin/python3
"""Sets the frei0r module's properties in a GStreamer pipeline while it plays.

usage: gstreamer_live_properties.py WORK_DIR

FREI0R_PATH must name the module's folder. A GStreamer application changes
an element's properties on a running pipeline, where the frei0r wrapper
hands each new value to the live instance: the renderer and the soft edge
are set that way, each through the property's own type, on every buffer of
a pipeline that must then run to its end. Then the soft edge's range as
GStreamer shows it (0 to 1) must be the module's: 0.75 and 1 give frames of
their own, not those of 0.5.
"""
import hashlib
import os
import sys

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GObject, Gst  # noqa: E402

FRAMES = 40
SOURCE = ("videotestsrc num-buffers={n} pattern={pattern} ! "
          "video/x-raw,format=RGBA,width=96,height=64,framerate=25/1")


def pipeline(sink, extra=""):
    return Gst.parse_launch(
        f"frei0r-mixer-reveal name=mix position=0.6 {extra} ! video/x-raw,format=RGBA ! {sink} "
        + SOURCE.format(n=FRAMES, pattern="smpte") + " ! mix.sink_0 "
        + SOURCE.format(n=FRAMES, pattern="ball") + " ! mix.sink_1")


def run_to_end(pipe, on_buffer=None):
    """Plays pipe to its end of stream; False on an error or a stall."""
    if on_buffer is not None:
        pad = pipe.get_by_name("mix").get_static_pad("src")
        pad.add_probe(Gst.PadProbeType.BUFFER, lambda pad, info: (on_buffer(), Gst.PadProbeReturn.OK)[1])
    pipe.set_state(Gst.State.PLAYING)
    message = pipe.get_bus().timed_pop_filtered(60 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
    pipe.set_state(Gst.State.NULL)
    if message is None:
        print("the pipeline stalled")
        return False
    if message.type == Gst.MessageType.ERROR:
        print("pipeline error:", message.parse_error())
        return False
    return True


def live_values(mix):
    """Values for each property in its own type, taken in turn on every buffer."""
    values = {}
    for property_info in mix.list_properties():
        if property_info.name == "renderer":
            is_text = property_info.value_type == GObject.TYPE_STRING
            values[property_info.name] = ["fpu", "sse", "auto"] if is_text else [1.0, 0.5, 0.0, 0.8]
        elif property_info.name == "soft-edge":
            values[property_info.name] = [0.05, 0.0, 1.0]
    return values


def frame_digest(work, soft_edge):
    path = os.path.join(work, f"soft-{soft_edge}.rgba")
    if not run_to_end(pipeline(f"filesink location={path}", f"soft-edge={soft_edge}")):
        return None
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    Gst.init(None)
    failures = []

    pipe = pipeline("fakesink")
    mix = pipe.get_by_name("mix")
    values = live_values(mix)
    if set(values) != {"renderer", "soft-edge"}:
        failures.append(f"the element's properties: {sorted(values)}")
    count = [0]

    def change():
        for name, choices in values.items():
            mix.set_property(name, choices[count[0] % len(choices)])
        count[0] += 1

    if not run_to_end(pipe, change) or count[0] < FRAMES:
        failures.append(f"the pipeline did not run through {FRAMES} buffers of live changes ({count[0]})")

    property_info = mix.find_property("soft-edge")
    if property_info is None or property_info.maximum != 1.0:
        failures.append("GStreamer does not show the soft edge as 0 to 1")
    digests = {edge: frame_digest(work, edge) for edge in (0.5, 0.75, 1.0)}
    if None in digests.values():
        failures.append("a soft-edge pipeline failed")
    elif len(set(digests.values())) != 3:
        failures.append(f"soft edges 0.5, 0.75 and 1 do not each give frames of their own: {digests}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
