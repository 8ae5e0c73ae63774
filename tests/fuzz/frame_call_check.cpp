/*
 * Turns a fuzzed record into a frame call the host could make, or one the module must refuse or
 * skip, runs zbDLLApplyEffect on it and checks the result. PlanFrameCall picks the class and
 * adjusts the record; CheckFrameCall then builds guarded frames, arms the requested faults and
 * makes the call. Checks common to all classes come first, then those of the class. For a blended
 * frame the recorded host calls give the mask, which is compared with separate evaluations and
 * then used to recompute the region's pixels.
 */
#include "tests/fuzz/frame_call_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostlibs/native/native_host.h"
#include "hostlibs/zeb32/blend_by_mask.h"
#include "platform/native_win32.h"
#include "host/eff_frame_params.h"
#include "plugin/exports.h"
#include "tests/fuzz/guarded_buffer.h"
#include "tests/fuzz/invariant.h"
#include "tests/fuzz/mask_oracle.h"
#include "tests/support/host_frames.h"
#include "tests/support/mask_record.h"

namespace {

// Frames handed with records the module must refuse or skip.
constexpr std::int32_t kSmallFrameWidth = 4;
// Such records get 4 x 4 frames whatever region they name, so a module that went on to the pixels
// would run into the guards.
constexpr std::int32_t kSmallFrameRows = 4;
// Rows an empty region's copy may walk through (each copies nothing).
constexpr std::int32_t kEmptyRowLimit = 4096;
// In-contract regions: mostly up to 64 x 64, and strips up to 1024 long.
constexpr std::int32_t kFoldedSide = 64;
// A strip may reach this length only within the pixel limit below: 1024 x 4 is exactly 4096 pixels
// and stays as it is.
constexpr std::int32_t kLongSide = 1024;
constexpr std::int64_t kRegionPixelLimit = 4096;

// Absolute value as unsigned. The subtraction is done in unsigned arithmetic because negating
// INT32_MIN as a signed number overflows; here it gives 2147483648.
std::uint32_t Magnitude(std::int32_t value) {
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// Exact comparison: -0.0 counts as 0, while NaN and values beyond 0 to 1 are not end states and
// take the mask path.
bool IsEndState(float progress) { return progress == 0.0f || progress == 1.0f; }

// The text goes with each failed check. The floats are printed with %a, whose hexadecimal digits
// give the exact value back, so a failing call can be repeated bit for bit.
std::string Describe(const FramePlan& plan) {
    const FrameCallCase& r = plan.record;
    char text[512];
    std::snprintf(text, sizeof text,
                  "class %d enabled %d cpu %d faults 0x%02x transformFailure %d biWidth %d region %d,%d %dx%d "
                  "options 0x%x blend %d maskParam %d centre (%a, %a) progress %a hostValue %u frame %dx%d",
                  static_cast<int>(plan.recordClass), r.enabled, r.cpuAnswer, r.faults, r.transformFailure, r.biWidth,
                  r.regionX, r.regionY, r.regionWidth, r.regionHeight, r.options, r.blendParam, r.maskParam,
                  double(r.centerX), double(r.centerY), double(r.progress), r.hostValue, plan.frameWidth,
                  plan.frameRows);
    return text;
}

// Brings a region with positive sides into the range the checks can afford and changes only what
// lies outside it. A region of 2000 x 3 becomes 16 x 3, since 1 + 1999 % 64 = 16. Both sides must
// be at least 1 on entry, or the remainder could be negative and the size with it.
void FoldIntoContract(FrameCallCase& r) {
    const std::int64_t pixels = std::int64_t{r.regionWidth} * r.regionHeight;
    if (r.regionWidth > kLongSide || r.regionHeight > kLongSide || pixels > kRegionPixelLimit) {
        r.regionWidth = 1 + (r.regionWidth - 1) % kFoldedSide;
        r.regionHeight = 1 + (r.regionHeight - 1) % kFoldedSide;
    }
    // A position outside 0 to 64 is folded to a small one: an x of -20 becomes 20 % 17 = 3.
    if (r.regionX < 0 || r.regionX > kFoldedSide) r.regionX = static_cast<std::int32_t>(Magnitude(r.regionX) % 17);
    if (r.regionY < 0 || r.regionY > kFoldedSide) r.regionY = static_cast<std::int32_t>(Magnitude(r.regionY) % 9);
    const std::int32_t rightEdge = r.regionX + r.regionWidth;
    // Has to come after the position and width are settled. The frame must reach the region's
    // right edge, and a width that is too small or too large becomes that edge plus 0 to 3 pixels,
    // which varies the row length.
    if (r.biWidth < rightEdge || r.biWidth > rightEdge + kFoldedSide) {
        r.biWidth = rightEdge + static_cast<std::int32_t>(Magnitude(r.biWidth) % 4);
    }
}

// Fill pattern for frame 0 (destination), 1 (outgoing) or 2 (incoming). The multipliers 7, 9 and
// 11 and the seed term set the frames apart. The product alone repeats every 256 bytes; mixing in
// index >> 8 changes it from block to block, so that bytes taken from the wrong row are more
// likely to be noticed.
std::uint8_t FrameByte(int frame, std::uint8_t seed, std::size_t index) {
    return static_cast<std::uint8_t>((index * (2 * frame + 7)) ^ (seed * 13 + frame * 85 + (index >> 8)));
}

// The module's mask against the per-pixel evaluation of the same renderer,
// over the whole region; and the frei0r module's mask for the same progress,
// centre and direction, which takes only progress strictly between the end
// states.
void CheckRevealMask(const FrameCallCase& r, const std::vector<std::uint8_t>& built, const std::string& record) {
    const MaskRecord mask{r.regionWidth, r.regionHeight, r.progress, r.centerX, r.centerY, r.options};
    // The host's CPU answer decides the renderer, so the reference has to follow the same answer.
    const bool sseRenderer = r.cpuAnswer != 0;
    const std::string perPixel = FirstMaskDifference(mask, PerPixelMask(mask, sseRenderer), built);
    REQUIRE_INVARIANT(perPixel.empty(), record + "\n  mask unlike the per-pixel evaluation at " + perPixel);
    // NaN fails both comparisons, so such a record is held only to the per-pixel evaluation.
    if (r.progress > 0.0f && r.progress < 1.0f) {
        const std::string screen = FirstMaskDifference(mask, ScreenMaskInModuleRows(mask, sseRenderer), built);
        REQUIRE_INVARIANT(screen.empty(), record + "\n  frei0r mask unlike the module's at " + screen);
    }
}

}  // namespace

// The order of the tests decides the class: a disabled call with a negative size is Disabled, and
// a region of 0 x -5 is NegativeSize, not Empty. The plan starts with the small frame, and only a
// record in contract replaces it with one that holds its region.
FramePlan PlanFrameCall(const FrameCallCase& input) {
    FramePlan plan{RecordClass::InContract, input, kSmallFrameWidth, kSmallFrameRows};
    FrameCallCase& r = plan.record;
    if (r.enabled == 0) {
        plan.recordClass = RecordClass::Disabled;
    } else if (r.regionWidth < 0 || r.regionHeight < 0) {
        plan.recordClass = RecordClass::NegativeSize;
    } else if (r.regionWidth == 0 || r.regionHeight == 0) {
        plan.recordClass = RecordClass::Empty;
        // Heights above 4096 are reduced to 0 to 4096, for example 5000 to 903. A result of 0 is
        // still an empty region.
        if (r.regionHeight > kEmptyRowLimit) r.regionHeight %= kEmptyRowLimit + 1;
    } else if (std::int64_t{r.regionWidth} * r.regionHeight > INT32_MAX) {
        plan.recordClass = RecordClass::Oversized;
        // At an end state the module would copy the region: the host
        // promises frames that hold it, so only the mask path can refuse.
        if (IsEndState(r.progress)) r.progress = 0.5f;
    } else {
        FoldIntoContract(r);
        plan.frameWidth = r.biWidth;
        // Adds 0 to 3 rows after the region, so writes beyond its last row can land inside the
        // frame as well as in the guards.
        plan.frameRows = r.regionY + r.regionHeight + (r.extraRows & 3);
    }
    return plan;
}

// The expected outcome is worked out from the plan's record, not from the raw input, because
// folding may have changed it.
void CheckFrameCall(const FrameCallCase& input) {
    const FramePlan plan = PlanFrameCall(input);
    const FrameCallCase& r = plan.record;
    const std::string record = Describe(plan);
    const bool inContract = plan.recordClass == RecordClass::InContract;

    const std::int32_t rowStride = HostRowStride(plan.frameWidth);
    const std::size_t frameBytes = std::size_t(rowStride) * std::size_t(plan.frameRows);
    GuardedBuffer destination = MakeGuardedBuffer(frameBytes,
                                                  [&](std::size_t i) { return FrameByte(0, r.patternSeed, i); });
    const GuardedBuffer outgoing = MakeGuardedBuffer(frameBytes,
                                                     [&](std::size_t i) { return FrameByte(1, r.patternSeed, i); });
    const GuardedBuffer incoming = MakeGuardedBuffer(frameBytes,
                                                     [&](std::size_t i) { return FrameByte(2, r.patternSeed, i); });
    // Whole copies, guards included, for the comparisons after the call.
    const GuardedBuffer destinationBefore = destination;
    const GuardedBuffer outgoingBefore = outgoing;
    const GuardedBuffer incomingBefore = incoming;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    // A refused or skipped record keeps its own fuzzed width in the header, although the frames
    // behind it are small. Only a record in contract has a header that matches its buffers.
    header.biWidth = inContract ? plan.frameWidth : r.biWidth;
    header.biHeight = plan.frameRows;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const BITMAPINFOHEADER headerBefore = header;

    EffFrameParams params{};
    // One fuzzed value fills four host fields. No expected result below depends on it, so a module
    // that used them would be likely to differ.
    params.hostField0 = params.hostField16 = params.hostField24 = params.hostField28 = r.unreadFields;
    params.dstBits = destination.bytes();
    params.frameHeader = &header;
    params.outgoingBits = outgoing.bytes();
    params.incomingBits = incoming.bytes();
    params.options = r.options;
    params.blendParam = r.blendParam;
    params.maskParam = r.maskParam;
    params.centerX = r.centerX;
    params.centerY = r.centerY;
    params.progress = r.progress;
    params.regionX = r.regionX;
    params.regionY = r.regionY;
    params.regionWidth = r.regionWidth;
    params.regionHeight = r.regionHeight;
    const EffFrameParams paramsBefore = params;

    // The faults are ordinals: 1 fails the first allocation or lock, 2 the second, and 0 none.
    const long failAllocation = r.faults & kFailAllocationMask;
    const long failLock = (r.faults >> kFailLockShift) & 3;
    const bool failTransform = (r.faults & kFailTransformBit) != 0;
    // Maps any fuzzed number to a negative result, from -1 down to INT32_MIN: 5 gives -6. The host
    // reports a failed transform by a negative result, so 0 or more would not count as a failure.
    const std::int32_t transformResult = static_cast<std::int32_t>(
        -1 - std::int64_t{static_cast<std::int32_t>(Magnitude(r.transformFailure) & 0x7FFFFFFF)});

    // The reset comes before the CPU answer and the transform failure are set, because it would
    // otherwise clear them. The memory counters are likewise reset before the faults are armed.
    NativeHostReset();
    NativeHostSetCpuAnswer(r.cpuAnswer);
    if (failTransform) NativeHostFailTransform(transformResult);
    NativeMemoryResetCounters();
    // Taken before the call so that blocks already outstanding or locked are not charged to it.
    const NativeMemoryStats statsBefore = NativeMemoryStatistics();
    NativeFailAllocation(failAllocation);
    NativeFailLock(failLock);

    const std::int32_t result = zbDLLApplyEffect(r.enabled, &params, r.hostValue);

    // Statistics and log are copied before the resets, which also keep this case's settings out of
    // the next one.
    const NativeMemoryStats stats = NativeMemoryStatistics();
    NativeMemoryResetCounters();
    const NativeHostLog log = NativeHostCalls();
    NativeHostReset();

    // These hold for every class, injected faults included: only the destination frame may change,
    // and blocks are unlocked and freed on the failing paths too.
    REQUIRE_INVARIANT(result == 1 || result == -1, record);
    REQUIRE_INVARIANT(GuardsIntact(destination), record);
    REQUIRE_INVARIANT(outgoing.storage == outgoingBefore.storage, record);
    REQUIRE_INVARIANT(incoming.storage == incomingBefore.storage, record);
    REQUIRE_INVARIANT(std::memcmp(&params, &paramsBefore, sizeof params) == 0, record);
    REQUIRE_INVARIANT(std::memcmp(&header, &headerBefore, sizeof header) == 0, record);
    REQUIRE_INVARIANT(stats.outstandingBlocks == statsBefore.outstandingBlocks, record);
    REQUIRE_INVARIANT(stats.lockedBlocks == statsBefore.lockedBlocks, record);
    REQUIRE_INVARIANT(stats.freedWhileLocked == statsBefore.freedWhileLocked, record);
    // Exactly one query is expected even when the effect is disabled or the record is refused.
    REQUIRE_INVARIANT(log.cpuQueryCalls == 1, record);
    REQUIRE_INVARIANT(log.transformCalls.size() <= 1 && log.blendCalls.size() <= 1, record);

    // Compares the whole storage, so it covers the frame and its guards together.
    const bool untouched = destination.storage == destinationBefore.storage;
    const bool nothingAllocated = stats.allocations == 0 && stats.locks == 0;
    const bool noHostWork = log.transformCalls.empty() && log.blendCalls.empty();
    // The first four classes end here. They differ only in the result: 1 for a call with nothing
    // to do, -1 for a refused one. None may allocate, lock, call the host's mask functions or
    // write a byte.
    switch (plan.recordClass) {
    case RecordClass::Disabled:
    case RecordClass::Empty:
        REQUIRE_INVARIANT(result == 1, record);
        REQUIRE_INVARIANT(untouched && nothingAllocated && noHostWork, record);
        return;
    case RecordClass::NegativeSize:
    case RecordClass::Oversized:
        REQUIRE_INVARIANT(result == -1, record);
        REQUIRE_INVARIANT(untouched && nothingAllocated && noHostWork, record);
        return;
    case RecordClass::InContract:
        break;
    }

    const std::int32_t width = r.regionWidth;
    const std::int32_t height = r.regionHeight;
    // Byte offset of the region's first pixel, at 3 bytes a pixel. With x = 2, y = 1 and a row
    // stride of 12 it is 18.
    const std::size_t regionOffset = std::size_t(r.regionX) * 3 + std::size_t(r.regionY) * rowStride;
    // Splits the distance from the region's start into row and byte. Bytes left of the region on a
    // later row belong to the row before by this count, but their remainder is 3 x width or more,
    // so they are ruled out. The first test keeps the unsigned subtraction from wrapping.
    auto inRegion = [&](std::size_t at) {
        if (at < regionOffset) return false;
        const std::size_t row = (at - regionOffset) / rowStride;
        const std::size_t byte = (at - regionOffset) % rowStride;
        return row < std::size_t(height) && byte < std::size_t(3) * width;
    };
    for (std::size_t at = 0; at < frameBytes; ++at) {
        if (!inRegion(at)) REQUIRE_INVARIANT(destination.bytes()[at] == destinationBefore.bytes()[at], record);
    }

    // An end state is a plain copy of one clip inside the region. It needs no memory, so armed
    // allocation and lock faults must not turn it into a failure.
    if (IsEndState(r.progress)) {
        REQUIRE_INVARIANT(result == 1 && nothingAllocated && noHostWork, record);
        const GuardedBuffer& source = r.progress == 0.0f ? outgoing : incoming;
        for (std::size_t at = 0; at < frameBytes; ++at) {
            if (inRegion(at)) REQUIRE_INVARIANT(destination.bytes()[at] == source.bytes()[at], record);
        }
        return;
    }

    const bool transformRequested = r.maskParam != 0 || (r.options & kOptionTransformBits) != 0;
    // The mask takes one block and a transform a second. A fault armed for the second has no
    // effect when no transform is requested.
    const long blocksNeeded = transformRequested ? 2 : 1;
    const bool allocationFailed = failAllocation != 0 && failAllocation <= blocksNeeded;
    // A lock fails only where an allocation before it succeeded.
    const bool lockFailed = failLock != 0 && failLock <= blocksNeeded &&
                            (failAllocation == 0 || failLock < failAllocation);
    // Either failure must come before any output: the call returns -1 with the destination
    // untouched and no transform or blend made.
    if (allocationFailed || lockFailed) {
        REQUIRE_INVARIANT(result == -1, record);
        REQUIRE_INVARIANT(untouched && noHostWork, record);
        return;
    }
    REQUIRE_INVARIANT(result == 1, record);
    REQUIRE_INVARIANT(stats.allocations == blocksNeeded, record);
    REQUIRE_INVARIANT(log.transformCalls.size() == (transformRequested ? 1u : 0u), record);
    REQUIRE_INVARIANT(log.blendCalls.size() == 1, record);

    // The blend is handed pointers to the region's first pixel, not to the frame's, together with
    // the stride of the full frame.
    const BlendByMaskCall& blend = log.blendCalls[0];
    REQUIRE_INVARIANT(blend.destination == destination.bytes() + regionOffset, record);
    REQUIRE_INVARIANT(blend.outgoing == outgoing.bytes() + regionOffset, record);
    REQUIRE_INVARIANT(blend.incoming == incoming.bytes() + regionOffset, record);
    REQUIRE_INVARIANT(blend.width == width && blend.height == height && blend.rowStride == rowStride, record);
    REQUIRE_INVARIANT(blend.blendParam == r.blendParam, record);
    REQUIRE_INVARIANT(blend.weightBytes.size() == std::size_t(width) * std::size_t(height), record);
    // The reveal mask is hard: only a transform that succeeded softens it,
    // and only then do the flags reach the blend.
    // The host's own transform refuses some values (a feather too wide).
    bool hardMask = true;
    if (transformRequested) {
        const TransformMaskCall& transform = log.transformCalls[0];
        REQUIRE_INVARIANT(transform.width == width && transform.height == height, record);
        REQUIRE_INVARIANT(transform.maskParam == r.maskParam && transform.options == r.options, record);
        REQUIRE_INVARIANT(transform.hostValue == r.hostValue, record);
        REQUIRE_INVARIANT(!failTransform || transform.result == transformResult, record);
        // A negative result means the transform failed, whether the fault was armed or the host
        // refused the values. The frame is then still blended, with the hard mask.
        hardMask = transform.result < 0;
    }
    // The blend expects 0 or 1 here, not the raw option bits or the parameter's value.
    const std::int32_t optionFlag = hardMask ? 0 : (r.options & kOptionTransformBits) != 0;
    const std::int32_t paramFlag = hardMask ? 0 : r.maskParam != 0;
    REQUIRE_INVARIANT(blend.optionTransformFlag == optionFlag && blend.paramTransformFlag == paramFlag, record);
    for (std::size_t i = 0; hardMask && i < blend.weightBytes.size(); ++i) {
        REQUIRE_INVARIANT(blend.weightBytes[i] == 0x00 || blend.weightBytes[i] == 0xFF, record);
    }
    // The bytes handed to the transform are the mask before softening. Without a transform, the
    // blend received that mask directly.
    CheckRevealMask(r, transformRequested ? log.transformCalls[0].sourceBytes : blend.weightBytes, record);
    if (transformRequested && hardMask) {
        // After a failed transform the blend must get exactly the bytes that went in, not a
        // half-changed mask.
        REQUIRE_INVARIANT(blend.weightBytes == log.transformCalls[0].sourceBytes, record);
    }
    // Recomputes the region from the weights the blend received. The mask has no padding between
    // rows, so it is indexed by width, while the frames are indexed by stride. The outgoing and
    // incoming frames were shown above to be unchanged, so they can serve as the source.
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint8_t weight = blend.weightBytes[std::size_t(row) * width + column];
            for (int channel = 0; channel < 3; ++channel) {
                const std::size_t at = regionOffset + std::size_t(row) * rowStride + 3 * std::size_t(column) + channel;
                const std::uint8_t expected = MixByWeight(outgoing.bytes()[at], incoming.bytes()[at], weight);
                REQUIRE_INVARIANT(destination.bytes()[at] == expected, record);
            }
        }
    }
}
