// The host record in the mask library's terms.
#pragma once

#include "host/eff_frame_params.h"
#include "render/mask_request.h"

// The region's size, the progress, the centre and the direction bit of the
// options; the record's other fields do not shape the mask.
MaskRequest MaskRequestOf(const EffFrameParams& params);
