// Records whose masks are compared between the built DLL and the native
// build, and the frames that make the host's blend give the mask itself.
#pragma once

#include <cstdint>
#include <vector>

#include "host/eff_frame_params.h"
#include "tests/support/mask_record.h"

inline const std::vector<MaskRecord>& ComparedMaskRecords() {
    static const std::vector<MaskRecord> cases = [] {
        std::vector<MaskRecord> list = {
            {9, 7, 0.3f, 0.5f, 0.5f, 0},     {9, 7, 0.7f, 0.5f, 0.5f, 0},     {9, 7, 0.9f, 0.5f, 0.5f, 0},
            {9, 7, 0.7f, 0.5f, 0.5f, 1},     {11, 11, 0.7f, 0.7f, 0.5f, 0},   {11, 11, 0.7f, 0.5f, 0.3f, 0},
            {1, 7, 0.9f, 0.5f, 0.5f, 0},     {9, 1, 0.9f, 0.5f, 0.5f, 1},     {160, 120, 0.995f, 0.5f, 0.5f, 0},
            {640, 360, 0.45f, 0.1f, 0.85f, 0}, {640, 360, 0.72f, 0.5f, 0.5f, 1}, {500, 300, 0.88f, 0.25f, 0.8f, 0},
            {320, 240, 0.33f, 1.0f, 0.0f, 0}, {333, 111, 0.61f, 0.3f, 0.3f, 1}, {200, 200, 1.7f, 0.5f, 0.5f, 0}, {21, 21, 0.405f, 0.5f, 0.5f, 0},
        };
        for (int percent : {10, 50, 60, 61, 80, 81, 99})
            list.push_back({160, 120, (percent + 0.5f) / 100.0f, 0.5f, 0.5f, 0});
        return list;
    }();
    return cases;
}

// 24-bit rows padded to 4 bytes, as the host lays its frames out.
inline std::int32_t HostRowStride(std::int32_t width) { return ((3 * width + 3) / 4) * 4; }

// White outgoing and black incoming frames: the blend's exact ends then
// write the weight mask into every channel of the destination.
struct MaskFrames {
    BITMAPINFOHEADER header{};
    std::vector<std::uint8_t> destination;
    std::vector<std::uint8_t> outgoing;
    std::vector<std::uint8_t> incoming;
    EffFrameParams params{};
};

inline MaskFrames MakeMaskFrames(const MaskRecord& c) {
    MaskFrames frames;
    frames.header.biSize = sizeof(BITMAPINFOHEADER);
    frames.header.biWidth = c.width;
    frames.header.biHeight = c.height;
    frames.header.biPlanes = 1;
    frames.header.biBitCount = 24;
    const std::size_t bytes = std::size_t(HostRowStride(c.width)) * std::size_t(c.height);
    frames.destination.assign(bytes, 0x7F);
    frames.outgoing.assign(bytes, 0xFF);
    frames.incoming.assign(bytes, 0x00);
    EffFrameParams& p = frames.params;
    p.dstBits = frames.destination.data();
    p.frameHeader = &frames.header;
    p.outgoingBits = frames.outgoing.data();
    p.incomingBits = frames.incoming.data();
    p.options = c.options;
    p.centerX = c.centerX;
    p.centerY = c.centerY;
    p.progress = c.progress;
    p.regionWidth = c.width;
    p.regionHeight = c.height;
    return frames;
}

// The mask as the blend wrote it: the first channel of every region pixel.
inline std::vector<std::uint8_t> MaskFromDestination(const MaskFrames& frames, const MaskRecord& c) {
    std::vector<std::uint8_t> mask(std::size_t(c.width) * std::size_t(c.height));
    const std::int32_t stride = HostRowStride(c.width);
    for (std::int32_t i = 0; i < c.height; ++i)
        for (std::int32_t j = 0; j < c.width; ++j)
            mask[std::size_t(i) * c.width + j] = frames.destination[std::size_t(i) * stride + 3 * j];
    return mask;
}
