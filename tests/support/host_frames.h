// Host frames for tests: three 24-bit frames of one size with rows padded to
// 4 bytes, as the host lays them out, and the record that names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/eff_frame_params.h"
#include "platform/win32.h"
#include "tests/support/mask_record.h"

// 3 bytes a pixel, rounded up to a multiple of 4; worked out here rather
// than taken from the plug-in, so the tests do not borrow what they check.
inline std::int32_t HostRowStride(std::int32_t width) { return ((3 * width + 3) / 4) * 4; }

struct HostFrames {
    BITMAPINFOHEADER header{};
    std::int32_t rowStride = 0;
    std::int32_t frameRows = 0;
    std::vector<std::uint8_t> destination;
    std::vector<std::uint8_t> outgoing;
    std::vector<std::uint8_t> incoming;
    EffFrameParams params{};
};

enum HostFrame { kDestinationFrame = 0, kOutgoingFrame = 1, kIncomingFrame = 2 };

// Lays out frames of frameWidth x frameRows pixels, byte (row, byteColumn)
// of each from fill(frame, row, byteColumn), and a record naming them: the
// whole frame as its region, the centre in the middle, progress 0.5.
template <typename Fill>
void LayOutHostFrames(HostFrames& frames, std::int32_t frameWidth, std::int32_t frameRows, Fill fill) {
    frames.header = BITMAPINFOHEADER{};
    frames.header.biSize = sizeof(BITMAPINFOHEADER);
    frames.header.biWidth = frameWidth;
    frames.header.biHeight = frameRows;
    frames.header.biPlanes = 1;
    frames.header.biBitCount = 24;
    frames.rowStride = HostRowStride(frameWidth);
    frames.frameRows = frameRows;
    const std::size_t bytes = std::size_t(frames.rowStride) * std::size_t(frameRows);
    std::vector<std::uint8_t>* const buffers[3] = {&frames.destination, &frames.outgoing, &frames.incoming};
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::uint8_t>& buffer = *buffers[frame];
        buffer.resize(bytes);
        for (std::int32_t row = 0; row < frameRows; ++row)
            for (std::int32_t column = 0; column < frames.rowStride; ++column)
                buffer[std::size_t(row) * std::size_t(frames.rowStride) + std::size_t(column)] = fill(frame, row,
                                                                                                      column);
    }
    EffFrameParams& params = frames.params;
    params = EffFrameParams{};
    params.dstBits = frames.destination.data();
    params.frameHeader = &frames.header;
    params.outgoingBits = frames.outgoing.data();
    params.incomingBits = frames.incoming.data();
    params.centerX = 0.5f;
    params.centerY = 0.5f;
    params.progress = 0.5f;
    params.regionWidth = frameWidth;
    params.regionHeight = frameRows;
}

// Byte of a frame at (row, byte column): distinct per frame and position,
// so a wrong offset or a stray write shows at once.
inline std::uint8_t PatternByte(int frameSeed, int row, int byteColumn) {
    return static_cast<std::uint8_t>(frameSeed * 101 + row * 37 + byteColumn * 11 + 1);
}

// Patterned clips and a destination of 0xA5.
inline HostFrames MakeHostFrames(std::int32_t frameWidth, std::int32_t frameRows) {
    HostFrames frames;
    LayOutHostFrames(frames, frameWidth, frameRows, [](int frame, int row, int column) {
        return frame == kDestinationFrame ? std::uint8_t{0xA5} : PatternByte(frame, row, column);
    });
    return frames;
}

// White outgoing and black incoming clips: the blend's exact ends then write
// each weight into every channel of its pixel, so the destination shows the
// mask. The destination starts as untouched.
inline void LayOutMaskFrames(HostFrames& frames, std::int32_t frameWidth, std::int32_t frameRows,
                             std::uint8_t untouched) {
    LayOutHostFrames(frames, frameWidth, frameRows, [untouched](int frame, int, int) {
        if (frame == kDestinationFrame) return untouched;
        return frame == kOutgoingFrame ? std::uint8_t{0xFF} : std::uint8_t{0x00};
    });
}

// Mask frames exactly the record's size, the record's fields filled in.
inline HostFrames MakeMaskFrames(const MaskRecord& record) {
    HostFrames frames;
    LayOutMaskFrames(frames, record.width, record.height, 0x7F);
    frames.params.options = record.options;
    frames.params.centerX = record.centerX;
    frames.params.centerY = record.centerY;
    frames.params.progress = record.progress;
    return frames;
}

// The mask as the blend wrote it: the first channel of every region pixel.
inline std::vector<std::uint8_t> MaskFromDestination(const HostFrames& frames) {
    const EffFrameParams& p = frames.params;
    std::vector<std::uint8_t> mask(std::size_t(p.regionWidth) * std::size_t(p.regionHeight));
    for (std::int32_t i = 0; i < p.regionHeight; ++i)
        for (std::int32_t j = 0; j < p.regionWidth; ++j)
            mask[std::size_t(i) * std::size_t(p.regionWidth) + std::size_t(j)] =
                frames.destination[std::size_t(p.regionY + i) * std::size_t(frames.rowStride) +
                                   std::size_t(3 * (p.regionX + j))];
    return mask;
}
