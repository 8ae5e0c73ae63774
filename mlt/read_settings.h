// Reading the transition's MLT properties into the numbers one frame is
// drawn with; the names, ranges and fallbacks are the rows of
// transition_properties.h, the rules for odd values transition_settings.h.
#pragma once

#include <framework/mlt.h>

#include "mlt/transition_settings.h"

// The settings of the frame at its place in the transition. Called under
// the frame's floating-point state: the caller's rounding would move a
// parsed centre or the progress.
RevealSettings ReadSettings(mlt_transition transition, mlt_frame frame);

// Whether the b frame is the outgoing clip. reverse says so, as for MLT's
// luma. Kdenlive's same-track mixes (they carry kdenlive:mixcut) put a
// track's clips on its two playlists in turn, so at every other mix the
// incoming clip is the a frame; Kdenlive 22.12 marks that with reverse on
// the mixes it makes, but not on a mix switched to Reveal in its panel. So
// in a mix the clips decide when they can: the one that started first is
// the outgoing one.
bool OutgoingIsB(mlt_transition transition, mlt_frame a, mlt_frame b);
