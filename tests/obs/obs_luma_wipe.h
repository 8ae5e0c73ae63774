// OBS's own Luma Wipe (obs-transitions' wipe_transition) with a map image
// of one's own, from a black scene to a white one, held at a progress and
// read back from the canvas. OBS lists only the maps of its own data
// folder, so the map goes into a data folder of OBS's transitions made for
// the run, OBS's effects linked in. Luma Wipe mixes in linear light: a
// pixel a share w of the way to white reads as sRGB(w), 0 and 255 where
// the wipe has not reached or has passed. Needs an X display (xvfb-run).
#pragma once

#include <cstdint>
#include <string>

#include "tests/obs/obs_session.h"

struct LumaWipe {
    obs_source_t* wipe = nullptr;
    obs_source_t* from = nullptr;
    obs_source_t* to = nullptr;
    obs_source_t* black = nullptr;
    obs_source_t* white = nullptr;
};

// Starts libobs at width x height with obs-transitions reading its data
// from dataFolder (made, the map linked in as its one wipe) and makes the
// wipe; false with a message on stderr when it cannot.
bool StartLumaWipe(const std::string& map, const std::string& dataFolder, std::uint32_t width, std::uint32_t height,
                   double softness, bool invert, LumaWipe& run);
// The canvas with the wipe held at t, once it has settled.
bool LumaWipeFrame(LumaWipe& run, float t, OutputFrame& frame);
void StopLumaWipe(LumaWipe& run);
