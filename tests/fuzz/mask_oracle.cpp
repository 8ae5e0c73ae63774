/*
 * Computes masks for a fuzzed record by per-pixel evaluation or through the screen mask builder,
 * and describes where two masks first differ. Both builders take their parameters from
 * PlainRequest, hold an X87ControlScope while they compute, and return one byte per pixel, row
 * after row. Their results can therefore go straight into the comparison, which needs the record's
 * width to turn an offset into a position.
 */
#include "tests/fuzz/mask_oracle.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "frei0r/screen_mask.h"
#include "platform/floating_point_state.h"
#include "render/build_mask.h"
#include "tests/support/mask_record.h"

std::vector<std::uint8_t> PerPixelMask(const MaskRecord& record, bool sseRenderer) {
    // Nothing uses the object by name; it has to exist before BuildMask runs and lasts until the
    // return.
    [[maybe_unused]] const X87ControlScope precision;
    std::vector<std::uint8_t> mask(std::size_t(record.width) * std::size_t(record.height));
    BuildMask(MaskKernelOf(sseRenderer ? Renderer::Sse : Renderer::Fpu, Evaluation::PerPixel), PlainRequest(record),
              mask.data());
    return mask;
}

std::vector<std::uint8_t> ScreenMaskInModuleRows(const MaskRecord& record, bool sseRenderer) {
    [[maybe_unused]] const X87ControlScope precision;
    const MaskRequest plain = PlainRequest(record);
    const ScreenMaskRequest request{plain.width,
                                    plain.height,
                                    plain.progress,
                                    plain.centreX,
                                    plain.centreY,
                                    plain.reverse,
                                    sseRenderer ? RendererChoice::Sse : RendererChoice::Fpu};
    const std::size_t rowBytes = std::size_t(record.width);
    std::vector<std::uint8_t> mask(rowBytes * std::size_t(record.height));
    BuildScreenMask(request, mask.data());
    // Reverses the row order in place; with 7 rows, 0 and 6, 1 and 5, 2 and 4 change places and
    // row 3 stays. The height must be at least 1, as 0 - 1 would wrap.
    for (std::size_t top = 0, bottom = std::size_t(record.height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(mask.begin() + top * rowBytes, mask.begin() + (top + 1) * rowBytes,
                         mask.begin() + bottom * rowBytes);
    return mask;
}

std::string FirstMaskDifference(const MaskRecord& record, const std::vector<std::uint8_t>& expected,
                                const std::vector<std::uint8_t>& actual) {
    // Must come first: std::mismatch reads as many bytes from actual as expected holds.
    if (expected.size() != actual.size())
        return "size " + std::to_string(expected.size()) + " expected, got " + std::to_string(actual.size());
    const auto [at, other] = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (at == expected.end()) return "";
    // With a width of 9, offset 20 is row 2, column 2.
    const std::size_t k = std::size_t(at - expected.begin());
    return "row " + std::to_string(k / std::size_t(record.width)) + " column " +
           std::to_string(k % std::size_t(record.width)) + ": expected " + std::to_string(*at) + ", got " +
           std::to_string(*other);
}
