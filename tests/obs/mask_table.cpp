// Writes every mask the transition can show at a size, centre and
// direction, for a check of recorded frames: usage
//   reveal_obs_mask_table WIDTH HEIGHT CENTRE_X CENTRE_Y REVERSE OUT
// OUT gets 100 masks, one for each reveal percent K = 0 ... 99 (progress
// (K + 0.5) / 100), each WIDTH x HEIGHT bytes top-down, 1 where the
// outgoing scene shows and 0 where the incoming one does. The masks come
// from the library's per-pixel definition, not from the plug-in's code.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/build_mask.h"

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT CENTRE_X CENTRE_Y REVERSE OUT\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const float centreX = std::strtof(argv[3], nullptr), centreY = std::strtof(argv[4], nullptr);
    const bool reverse = std::atoi(argv[5]) != 0;
    if (width <= 0 || height <= 0) return 2;
    std::FILE* out = std::fopen(argv[6], "wb");
    if (out == nullptr) return 1;
    std::vector<unsigned char> bottomUp(std::size_t(width) * height), topDown(bottomUp.size());
    for (int percent = 0; percent < 100; ++percent) {
        const MaskRequest request{width, height, (percent + 0.5f) / 100.0f, centreX, centreY, reverse};
        BuildMask(MaskKernelOf(Renderer::Sse, Evaluation::PerPixel), request, bottomUp.data());
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                topDown[std::size_t(row) * width + column] =
                    bottomUp[std::size_t(height - 1 - row) * width + column] == 0xFF ? 1 : 0;
        std::fwrite(topDown.data(), 1, topDown.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
