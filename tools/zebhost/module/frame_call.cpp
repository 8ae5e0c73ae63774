/*
 * Turns one step of a transition into one call of the module. RenderTransitionFrame copies the
 * outgoing frame into the destination, CallModule describes that buffer in a bitmap header and a
 * parameter record, and the module's return value decides success. The destination must have its
 * size before CallModule runs, since the header is built from it.
 */
#include "tools/zebhost/module/frame_call.h"

// Needs at least two frames, as it divides by frameCount - 1: of 5 frames, index 1 gives 1 / 4 =
// 0.25 and index 4 gives exactly 1.
float FrameProgress(int index, int frameCount) {
    return static_cast<float>(static_cast<double>(index) / (frameCount - 1));
}

std::int32_t CallModule(const EffectModule& module, const TransitionRecord& record, float progress,
                        const DibFrame& outgoing, const DibFrame& incoming, DibFrame* destination) {
    // Header and record live on this stack frame, so the pointers in them hold for the duration of
    // the call.
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = destination->width;
    header.biHeight = destination->height;  // positive: bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(destination->bits.size());

    // Zero-initialised, so a field not assigned below reaches the module as 0.
    EffFrameParams params{};
    params.dstBits = destination->bits.data();
    params.frameHeader = &header;
    params.outgoingBits = outgoing.bits.data();
    params.incomingBits = incoming.bits.data();
    params.options = record.options;
    params.blendParam = 0;
    params.maskParam = record.maskParam;
    params.centerX = record.centerX;
    params.centerY = record.centerY;
    params.progress = progress;
    params.regionX = record.regionX;
    params.regionY = record.regionY;
    params.regionWidth = record.regionWidth;
    params.regionHeight = record.regionHeight;
    return module.applyEffect(1, &params, 0);
}

bool RenderTransitionFrame(const EffectModule& module, const TransitionRecord& record, float progress,
                           const DibFrame& outgoing, const DibFrame& incoming, DibFrame* destination,
                           const std::string& frameName, std::string* error) {
    *destination = outgoing;
    // The copy above has also given destination the size, stride and buffer length that CallModule
    // reads. Any result other than 1 counts as failure.
    const std::int32_t result = CallModule(module, record, progress, outgoing, incoming, destination);
    if (result == 1) return true;
    *error = "the module returned " + std::to_string(result) + " for " + frameName;
    return false;
}
