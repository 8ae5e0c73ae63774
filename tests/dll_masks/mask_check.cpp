// Compares the DLL's masks (written under Wine by reveal_mask_dump) with the
// native build's. They may differ only where the arc tangent's last bit
// decides: a pixel whose byte flips when its angle moves by one unit in the
// last place. Any other difference fails.
#include <cmath>
#include <cstdio>
#include <vector>

#include "render/build_mask.h"
#include "render/mask_fpu.h"
#include "render/mask_sse.h"
#include "render/reveal_angle.h"
#include "tests/support/mask_cases.h"

namespace {

// True when moving the angle by one unit in the last place gives dllByte.
bool DecidedByLastBitOfAngle(Renderer renderer, const RevealFrame& frame, std::int32_t row, std::int32_t column,
                             std::uint8_t dllByte) {
    double angle;
    std::uint8_t below, above;
    if (renderer == Renderer::Sse) {
        const SseMaskSetup setup = SetupSseMask(frame);
        // x is built up by one float-rounded addition per column; a single xStart + column * xStep
        // would round differently and could test another position.
        float x = static_cast<float>(setup.xStart);
        for (std::int32_t j = 0; j < column; ++j) x = static_cast<float>(double(x) + setup.xStep);
        const double y = SseRowY(setup, row);
        const float ySquared = static_cast<float>(y * y);
        if (x == 0.0f) return false;  // no arc tangent on the vertical axis
        angle = RevealAngle(x, y, kSingleAngleConstants);
        // The targets -10 and 10 only give the direction: each call moves the angle to the
        // adjacent double, although x itself is a float here.
        below = SsePixelByte(setup, x, ySquared, std::nextafter(angle, -10.0));
        above = SsePixelByte(setup, x, ySquared, std::nextafter(angle, 10.0));
    } else {
        CurveWorkState state;
        // The declaration leaves the state's arrays uninitialised, so the knots go in before the
        // state is passed on. This also sets the shared knot count, which the curve value loaders
        // use as an index.
        LoadCurveWorkKnots(state);
        const FpuMaskSetup setup = SetupFpuMask(frame, state);
        const double x = FpuColumnX(setup, column);
        const double y = FpuRowY(setup, row);
        if (x == 0.0) return false;
        angle = RevealAngle(x, y, kDoubleAngleConstants);
        below = FpuPixelByte(setup, state, x, y * y, std::nextafter(angle, -10.0));
        above = FpuPixelByte(setup, state, x, y * y, std::nextafter(angle, 10.0));
    }
    // Either neighbour is enough, since nothing here tells which way the DLL's arc tangent was
    // rounded.
    return below == dllByte || above == dllByte;
}

}  // namespace

// The exit status is 2 for a wrong argument count, 1 for an unreadable or short file or an
// unexplained difference, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reveal_mask_check DLL_MASKS\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    long records = 0, pixels = 0, lastBitPixels = 0, failures = 0;
    // The file holds bare mask bytes without sizes or names, so renderers and records must be read
    // in the order reveal_mask_dump wrote them. After a change to the record list the masks have
    // to be dumped again.
    for (Renderer renderer : {Renderer::Sse, Renderer::Fpu}) {
        for (const MaskRecord& c : ComparedMaskRecords()) {
            const RevealFrame frame = SetupRevealFrame(PlainRequest(c));
            std::vector<std::uint8_t> native(std::size_t(c.width) * c.height);
            std::vector<std::uint8_t> dll(native.size());
            if (std::fread(dll.data(), 1, dll.size(), in) != dll.size()) {
                std::fprintf(stderr, "%s: too short\n", argv[1]);
                return 1;
            }
            BuildMask(MaskKernelOf(renderer, Evaluation::PerPixel), PlainRequest(c), native.data());
            ++records;
            pixels += long(native.size());
            for (std::int32_t i = 0; i < c.height; ++i) {
                for (std::int32_t j = 0; j < c.width; ++j) {
                    // Masks are packed without row padding: in a mask 9 pixels wide, row 2, column
                    // 3 is byte 21.
                    const std::size_t at = std::size_t(i) * c.width + j;
                    if (native[at] == dll[at]) continue;
                    // The costly recomputation runs only for pixels that differ, and those it
                    // explains are counted but do not fail the check.
                    if (DecidedByLastBitOfAngle(renderer, frame, i, j, dll[at])) {
                        ++lastBitPixels;
                        continue;
                    }
                    // The loop goes on after a failure, so one run reports each unexplained pixel.
                    ++failures;
                    std::fprintf(
                        stderr,
                        "%s %dx%d p=%.9g centre (%.9g, %.9g) options %u: pixel (%d, %d) is %02X in the DLL, %02X natively\n",
                        RendererName(renderer), c.width, c.height, c.progress, c.centerX, c.centerY, c.options, i, j,
                        dll[at], native[at]);
                }
            }
        }
    }
    std::fclose(in);
    std::printf("%ld records, %ld pixels: %ld differ by the arc tangent's last bit, %ld otherwise\n", records, pixels,
                lastBitPixels, failures);
    return failures == 0 ? 0 : 1;
}
