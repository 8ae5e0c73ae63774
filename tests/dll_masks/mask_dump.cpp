// Writes the built DLL's masks of every compared record, SSE renderer then
// FPU renderer, one after another, to the file named on the command line.
#include <cstdio>

#include "tests/support/host_frames.h"
#include "tests/support/loaded_module.h"
#include "tests/support/mask_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reveal_mask_dump OUTPUT\n");
        return 2;
    }
    const LoadedModule& module = RevealModule();
    if (module.applyEffect == nullptr) {
        std::fprintf(stderr, "reveal.zeb not loaded, error %lu\n", static_cast<unsigned long>(module.loadError));
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    for (Renderer renderer : {Renderer::Sse, Renderer::Fpu}) {
        ForceRenderer(renderer);
        for (const MaskRecord& c : ComparedMaskRecords()) {
            HostFrames frames = MakeMaskFrames(c);
            if (module.applyEffect(1, &frames.params, 0) != 1) {
                std::fprintf(stderr, "render failed\n");
                return 1;
            }
            const std::vector<std::uint8_t> mask = MaskFromDestination(frames);
            std::fwrite(mask.data(), 1, mask.size(), out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
