/*
 * Copies plain values out of the host record, so the mask code needs no pointer into it.
 */
#include "plugin/record_request.h"

MaskRequest MaskRequestOf(const EffFrameParams& params) {
    return MaskRequest{params.regionWidth, params.regionHeight, params.progress,
                       params.centerX,     params.centerY,      (params.options & kOptionReverse) != 0};
}
