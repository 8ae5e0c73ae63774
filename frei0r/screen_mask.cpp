#include "frei0r/screen_mask.h"

#include <algorithm>
#include <cstddef>

#include "render/build_mask.h"

namespace {

// The host's frames are bottom-up, so the .zeb's mask row i is row
// (height - 1 - i) of the picture from the top.
void ReverseRows(std::uint8_t* mask, std::int32_t width, std::int32_t height) {
    const std::size_t rowBytes = std::size_t(width);
    for (std::int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(mask + top * rowBytes, mask + (top + 1) * rowBytes, mask + bottom * rowBytes);
}

}  // namespace

void BuildScreenMask(const ScreenMaskRequest& request, std::uint8_t* mask) {
    // The mask's centreY counts from its last row, which is the picture's
    // top edge: the same sense as a top-down y.
    const MaskRequest plain{request.width,   request.height,  request.progress,
                            request.centreX, request.centreY, request.reverse};
    BuildMask(MaskKernelOf(RendererOfChoice(request.renderer), Evaluation::Fast), plain, mask);
    ReverseRows(mask, request.width, request.height);
}
