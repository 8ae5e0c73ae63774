/*
 * Makes one luma map from the command's options and reports how closely the host will follow the
 * mask. RunLumaMap gets a level for each pixel, swaps it for the host's code, encodes the grid and
 * writes the file. The summary and the cost are printed only once the write has succeeded.
 */
#include "tools/zebhost/luma_map_run.h"

#include <cstdio>
#include <vector>

#include "tools/zebhost/luma/host_codes.h"
#include "tools/zebhost/luma/luma_map_file.h"
#include "tools/zebhost/luma/reveal_levels.h"
#include "tools/zebhost/output/output_files.h"

namespace {

const char* FileKind(LumaHost host) {
    if (host == LumaHost::Mlt || host == LumaHost::Composite) return "16-bit PGM";
    return host == LumaHost::Shapewipe ? "16-bit PNG" : "8-bit PNG";
}

void PrintCost(LumaHost host, const HostError& cost) {
    if (host != LumaHost::Obs) {
        // The shortest wrong length is itself excluded: a value of 250 prints as right up to 249
        // frames and a frame off at 250.
        if (cost.firstWrongLength == 0) {
            std::printf("every frame is the mask at %s's progress, at every length up to %d frames\n",
                        LumaHostName(host), kCheckedLengths);
        } else {
            std::printf(
                "every frame is the mask at %s's progress up to %d frames; at %d one ring is "
                "a frame off\n",
                LumaHostName(host), cost.firstWrongLength - 1, cost.firstWrongLength);
        }
    }
    std::printf("progress values with a ring off, in 8 or 16 bits: %.4f %%\n", 100.0 * cost.wrongProgressShare);
}

}  // namespace

bool RunLumaMap(const HostOptions& options, std::string* error) {
    // The size is read without a test, so it must be set before this call.
    const LevelRequest request{options.size->width, options.size->height, options.centreX,
                               options.centreY,     options.reverse,      RendererOfChoice(options.renderer)};
    std::vector<std::uint8_t> levels;
    if (!RevealLevels(request, &levels, error)) return false;

    const HostCodes codes = ChooseHostCodes(options.lumaHost);
    std::array<bool, kLevelCount> present{};
    std::vector<std::uint16_t> pixels(levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // Levels run up to kNeverLevel, 101, which the 102 entries of both arrays cover. Noting
        // the levels in use keeps MapError from charging for codes that the map does not contain.
        present[levels[k]] = true;
        pixels[k] = codes.code[levels[k]];
    }
    OutputFiles outputs;
    const std::vector<std::uint8_t> bytes = EncodeLumaMap(options.lumaHost, request.width, request.height, pixels);
    // Encoders signal failure by an empty result, so this has to stop before the output file is
    // touched.
    if (bytes.empty()) {
        *error = "cannot encode the map for " + options.outputFile;
        return false;
    }
    if (!WriteFileAtomically(&outputs, options.outputFile, bytes, error)) {
        DiscardOutputs(&outputs);
        return false;
    }
    std::printf("luma map %dx%d, centre %g,%g, %s, for %s (%s): %s\n", request.width, request.height,
                double(request.centreX), double(request.centreY), request.reverse ? "closing" : "opening",
                LumaHostName(options.lumaHost), FileKind(options.lumaHost), options.outputFile.c_str());
    PrintCost(options.lumaHost, MapError(options.lumaHost, codes, present));
    return true;
}
