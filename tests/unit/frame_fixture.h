// Small host frames for tests: every pixel byte identifies its frame, row,
// column and channel, so a wrong offset or a stray write shows at once.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "hostlibs/native/native_host.h"
#include "plugin/eff_frame_params.h"
#include "plugin/frame_geometry.h"
#include "platform/native_win32.h"
#include "tests/support/mask_record.h"

enum class Renderer { Sse, Fpu };

inline const char* RendererName(Renderer renderer) { return renderer == Renderer::Sse ? "Sse" : "Fpu"; }
inline void PrintTo(Renderer renderer, std::ostream* out) { *out << RendererName(renderer); }

struct HostFrames {
    BITMAPINFOHEADER header{};
    std::int32_t rowStride = 0;
    std::int32_t frameRows = 0;
    std::vector<std::uint8_t> destination;
    std::vector<std::uint8_t> outgoing;
    std::vector<std::uint8_t> incoming;
    EffFrameParams params{};
};

// Byte of a frame at (row, byte column): distinct per frame and position.
inline std::uint8_t PatternByte(int frameSeed, int row, int byteColumn) {
    return static_cast<std::uint8_t>(frameSeed * 101 + row * 37 + byteColumn * 11 + 1);
}

// Frames of frameWidth x frameRows pixels; the record names the whole frame
// as its region until a test changes it.
inline HostFrames MakeHostFrames(std::int32_t frameWidth, std::int32_t frameRows) {
    HostFrames frames;
    frames.header.biSize = sizeof(BITMAPINFOHEADER);
    frames.header.biWidth = frameWidth;
    frames.header.biHeight = frameRows;
    frames.header.biBitCount = 24;
    frames.rowStride = RowStride(frameWidth);
    frames.frameRows = frameRows;
    const std::size_t bytes = std::size_t(frames.rowStride) * std::size_t(frameRows);
    frames.destination.assign(bytes, 0xA5);
    frames.outgoing.resize(bytes);
    frames.incoming.resize(bytes);
    for (std::int32_t row = 0; row < frameRows; ++row) {
        for (std::int32_t column = 0; column < frames.rowStride; ++column) {
            const std::size_t at = std::size_t(row) * frames.rowStride + column;
            frames.outgoing[at] = PatternByte(1, row, column);
            frames.incoming[at] = PatternByte(2, row, column);
        }
    }
    EffFrameParams& params = frames.params;
    params.dstBits = frames.destination.data();
    params.frameHeader = &frames.header;
    params.outgoingBits = frames.outgoing.data();
    params.incomingBits = frames.incoming.data();
    params.centerX = 0.5f;
    params.centerY = 0.5f;
    params.progress = 0.5f;
    params.regionX = 0;
    params.regionY = 0;
    params.regionWidth = frameWidth;
    params.regionHeight = frameRows;
    return frames;
}

// Fails the current test when a scratch block taken since start is still
// outstanding, or was freed while still locked (a GlobalUnlock missing).
inline void ExpectScratchReleasedSince(const NativeMemoryStats& start) {
    const NativeMemoryStats now = NativeMemoryStatistics();
    EXPECT_EQ(now.outstandingBlocks, start.outstandingBlocks) << "scratch block leaked";
    EXPECT_EQ(now.freedWhileLocked, start.freedWhileLocked) << "scratch block freed while locked";
}

// Resets the stand-in host and the memory counters around every test, and
// checks that no test leaves a scratch block behind.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeHostReset();
        NativeMemoryResetCounters();
        memoryAtStart_ = NativeMemoryStatistics();
    }
    void TearDown() override {
        ExpectScratchReleasedSince(memoryAtStart_);
        NativeHostReset();
        NativeMemoryResetCounters();
    }

private:
    NativeMemoryStats memoryAtStart_{};
};

// Renders one frame of record through zbDLLApplyEffect on the chosen
// renderer and returns the weight mask the host's blend received.
std::vector<std::uint8_t> RenderWeightMask(Renderer renderer, const MaskRecord& record);

// Calls the renderer directly (no CPU query).
std::int32_t CallRenderer(Renderer renderer, std::int32_t enabled, const EffFrameParams* params,
                          std::uint32_t hostValue);

// Count of bytes equal to value.
long CountBytes(const std::vector<std::uint8_t>& bytes, std::uint8_t value);

// The worked example and other small masks written as rows of 0/1
// (1 = 0xFF), for readable expectations.
std::vector<std::uint8_t> MaskFromRows(const std::vector<const char*>& rows);
