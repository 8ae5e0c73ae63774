// The MLT transition service "reveal": the .zeb's shape opening from the
// outgoing clip (track a) to the incoming one (track b) over the
// transition's own length, on MLT's yuv422 or rgba frames.
#pragma once

#include <framework/mlt.h>

extern "C" {

// The service's constructor, as MLT's repository calls it.
mlt_transition RevealTransitionInit(mlt_profile profile, mlt_service_type type, const char* id, const void* arg);
}
