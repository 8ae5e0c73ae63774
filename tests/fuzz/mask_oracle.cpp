#include "tests/fuzz/mask_oracle.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "frei0r/screen_mask.h"
#include "platform/x87_precision.h"
#include "plugin/eff_frame_params.h"
#include "render/mask_fpu.h"
#include "render/mask_sse.h"
#include "render/reveal_frame.h"
#include "shape/curve_tables.h"
#include "tests/support/mask_record.h"

std::vector<std::uint8_t> PerPixelMask(const MaskRecord& record, bool sseRenderer) {
    [[maybe_unused]] const X87PrecisionScope precision;
    EffFrameParams params{};
    params.regionWidth = record.width;
    params.regionHeight = record.height;
    params.progress = record.progress;
    params.centerX = record.centerX;
    params.centerY = record.centerY;
    params.options = record.options;
    const RevealFrame frame = SetupRevealFrame(params);
    std::vector<std::uint8_t> mask(std::size_t(record.width) * std::size_t(record.height));
    if (sseRenderer) {
        SetCurveKnotCount();
        BuildRevealMaskSse(frame, mask.data());
    } else {
        CurveWorkState state;
        LoadCurveWorkKnots(state);
        BuildRevealMaskFpu(frame, state, mask.data());
    }
    return mask;
}

std::vector<std::uint8_t> ScreenMaskInModuleRows(const MaskRecord& record, bool sseRenderer) {
    [[maybe_unused]] const X87PrecisionScope precision;
    const ScreenMaskRequest request{record.width,    record.height,
                                    record.progress, record.centerX,
                                    record.centerY,  (record.options & kOptionReverse) != 0,
                                    sseRenderer ? MaskRenderer::Sse : MaskRenderer::Fpu};
    const std::size_t rowBytes = std::size_t(record.width);
    std::vector<std::uint8_t> mask(rowBytes * std::size_t(record.height));
    CurveWorkState state;
    BuildScreenMask(request, state, mask.data());
    for (std::size_t top = 0, bottom = std::size_t(record.height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(mask.begin() + top * rowBytes, mask.begin() + (top + 1) * rowBytes,
                         mask.begin() + bottom * rowBytes);
    return mask;
}

std::string FirstMaskDifference(const MaskRecord& record, const std::vector<std::uint8_t>& expected,
                                const std::vector<std::uint8_t>& actual) {
    if (expected.size() != actual.size())
        return "size " + std::to_string(expected.size()) + " expected, got " + std::to_string(actual.size());
    const auto [at, other] = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (at == expected.end()) return "";
    const std::size_t k = std::size_t(at - expected.begin());
    return "row " + std::to_string(k / std::size_t(record.width)) + " column " +
           std::to_string(k % std::size_t(record.width)) + ": expected " + std::to_string(*at) + ", got " +
           std::to_string(*other);
}
