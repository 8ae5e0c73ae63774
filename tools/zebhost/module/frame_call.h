// One call of the module for one frame: the record a host fills in.
#pragma once

#include <cstdint>
#include <string>

#include "tools/zebhost/module/dib_frame.h"
#include "tools/zebhost/module/effect_module.h"

// What stays the same for every frame of a transition, in the record's terms.
struct TransitionRecord {
    std::uint32_t options = 0;
    std::int32_t maskParam = 0;
    float centerX = 0.5f;
    float centerY = 0.5f;
    // In memory order: regionY counts rows from the first row of the buffer,
    // which is the bottom edge of the picture.
    std::int32_t regionX = 0;
    std::int32_t regionY = 0;
    std::int32_t regionWidth = 0;
    std::int32_t regionHeight = 0;
};

// Progress of frame index of frameCount: 0 for the first, 1 for the last.
float FrameProgress(int index, int frameCount);

// Renders into destination (whose pixels outside the region stay as they
// are) and returns the module's result.
std::int32_t CallModule(const EffectModule& module, const TransitionRecord& record, float progress,
                        const DibFrame& outgoing, const DibFrame& incoming, DibFrame* destination);

// The one frame step of both runs: destination starts as the outgoing frame
// (outside the region it shows), then the module renders the frame of
// progress into it. False when the module fails, with "the module returned
// N for " and frameName ("frame 3 (progress 0.5)") in error.
bool RenderTransitionFrame(const EffectModule& module, const TransitionRecord& record, float progress,
                           const DibFrame& outgoing, const DibFrame& incoming, DibFrame* destination,
                           const std::string& frameName, std::string* error);
