// libobs itself, started without its interface on the X display of the
// environment (Xvfb in the tests) with OpenGL, and OBS's own output frames
// read back through the raw video callback: what a test needs to hold a
// transition and look at what OBS really puts out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <obs.h>

// A frame as OBS put it out, 4 bytes a pixel in R, G, B, A order, rows
// top-down with no padding.
struct OutputFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Starts libobs once per process (it cannot start twice) and loads the
// modules asked for; false with a message on stderr when it cannot.
bool StartObs();
void StopObs();

// The canvas at width x height, 30 frames a second, BGRA out. libobs
// puts out only widths of a multiple of 4 and even heights: at other sizes
// the output is the canvas scaled down, and only the canvas itself shows
// what was drawn. Nothing must be recording.
bool ResetVideo(std::uint32_t width, std::uint32_t height);
// Whether the output frames are the canvas unscaled.
bool OutputIsCanvas();

// A module from its file and its data folder; false when it does not load.
bool LoadObsModule(const std::string& file, const std::string& dataDir);

// Where a frame is read: OBS's output (the raw video callback, what an
// encoder gets), or the canvas it is made from (the main texture, read
// back on the graphics side).
enum class FrameSource { Output, Canvas };

// The frame of channel 0 once it has settled: two in a row the same after
// a few had gone by, since the read back lags the render by a frame or
// two. False when none settled within the time.
bool SettledFrame(OutputFrame& frame, FrameSource from = FrameSource::Output);

// A source of a plugin, its settings given as JSON; null when it cannot be
// made. Release with obs_source_release.
obs_source_t* MakeSource(const char* id, const char* name, const std::string& settingsJson);
// A scene holding one source at its top-left corner, at its own size.
obs_source_t* SceneOf(const char* name, obs_source_t* source);

// A colour source of the canvas's size; rgba as 0xRRGGBBAA.
obs_source_t* ColourSource(const char* name, std::uint32_t rgba, std::uint32_t width, std::uint32_t height);
// Pictures whose pixels tell where they are, so that a pixel taken from
// the wrong place or the wrong scene shows; RGBA, top-down.
std::vector<std::uint8_t> Pattern(std::uint32_t width, std::uint32_t height, bool incoming);
// This program's own source type that shows a picture exactly, each pixel
// one texel, neither filtered nor passed through sRGB; register it once
// after StartObs. (OBS's image source decodes through a scaler that
// dithers some values.)
void RegisterPictureSource();
// rgba holds width x height pixels, top-down.
obs_source_t* PictureSource(const char* name, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                            std::uint32_t height);

// Starts the transition from one scene to the other by hand, as Studio
// Mode's T-bar does; obs_transition_set_manual_time then moves it.
void StartByHand(obs_source_t* transition, obs_source_t* from, obs_source_t* to);
// The same, held at t.
void HoldTransition(obs_source_t* transition, obs_source_t* from, obs_source_t* to, float t);

// Writes 8-bit RGBA or grey pixels as a PNG; false when it cannot.
bool WritePng(const std::string& file, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
              int channels);
