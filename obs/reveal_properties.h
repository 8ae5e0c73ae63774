// The transition's settings as OBS stores them, and the one table that says
// what each is: key, label, kind, default and range. The properties panel,
// the defaults and the reading of a settings object all come from the
// table, so a key is spelled once.
#pragma once

#include <obs-module.h>

#include "render/mask_kernel.h"

// The keys, as OBS saves them in a scene collection; the same names as the
// MLT service's properties.
#define S_CENTRE_X  "centre_x"
#define S_CENTRE_Y  "centre_y"
#define S_SOFT_EDGE "soft_edge"
#define S_REVERSE   "reverse"
#define S_RENDERER  "renderer"

// What a frame is drawn with: plain values, read from the settings in
// update, never in the render callback.
struct RevealObsSettings {
    float centreX;    // 0 the left edge, 1 the right edge
    float centreY;    // 0 the top edge, 1 the bottom edge
    double softEdge;  // fraction of the picture's shorter side, 0 a hard edge
    bool reverse;
    Renderer renderer;
};

void SetRevealDefaults(obs_data_t* settings);
obs_properties_t* RevealProperties();
// Values outside a property's range are held at its nearer end.
RevealObsSettings ReadRevealSettings(obs_data_t* settings);
