// The record fields that decide a mask, for tests that render one.
#pragma once

#include <cstdint>
#include <ostream>

#include "render/mask_kernel.h"
#include "render/mask_request.h"

struct MaskRecord {
    std::int32_t width;
    std::int32_t height;
    float progress;
    float centerX;
    float centerY;
    std::uint32_t options;
};

// The mask library's plain values of the record: bit 0 of the options is the
// direction.
inline MaskRequest PlainRequest(const MaskRecord& r) {
    return MaskRequest{r.width, r.height, r.progress, r.centerX, r.centerY, (r.options & 1u) != 0};
}

inline void PrintTo(Renderer renderer, std::ostream* out) { *out << RendererName(renderer); }

inline std::ostream& operator<<(std::ostream& out, const MaskRecord& r) {
    return out << r.width << "x" << r.height << " progress " << r.progress << " centre (" << r.centerX << ", "
               << r.centerY << ") options " << r.options;
}
