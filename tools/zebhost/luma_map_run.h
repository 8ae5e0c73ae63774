// zebhost luma-map: the shape as one grey picture, a luma map, whose codes
// are chosen for one host's comparison, so that a luma transition there
// shows the mask library's mask at the host's own progress. The Windows
// build links luma_map_run_unavailable.cpp instead, which refuses.
#pragma once

#include <string>

#include "tools/zebhost/cli/options.h"

// Writes options.outputFile whole or not at all and prints what the map
// costs in its host; false with a one-line error.
bool RunLumaMap(const HostOptions& options, std::string* error);
