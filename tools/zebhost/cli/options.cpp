#include "tools/zebhost/cli/options.h"

#include <cmath>
#include <cstring>

#include "tools/zebhost/cli/option_table.h"

double FramesPerSecond(FrameRate rate) {
    return static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator);
}

std::string RateText(FrameRate rate) {
    std::string text = std::to_string(rate.numerator);
    return rate.denominator == 1 ? text : text + "/" + std::to_string(rate.denominator);
}

namespace {

// What a luma map depends on; the rest are the transition's and the clips'.
bool LumaMapTakes(const OptionRow& row) {
    for (const char* name : {"--size", "--centre", "--reverse", "--renderer", "--for", "--out", "--help"})
        if (std::strcmp(row.name, name) == 0) return true;
    return false;
}

bool CheckLumaMap(const HostOptions& options, std::string* error) {
    if (!options.size || options.outputFile.empty()) {
        *error = "luma-map needs the frame size and the file: zebhost luma-map --size WxH --out FILE";
        return false;
    }
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, HostOptions* options, std::string* error) {
    int first = 1;
    int clipsGiven = 0;
    bool optionsEnded = false;
    if (argc > 1 && std::string(argv[1]) == "join") {
        options->join = true;
        first = 2;
    }
    if (argc > 1 && std::string(argv[1]) == "luma-map") {
        options->lumaMap = true;
        first = 2;
    }

    for (int i = first; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        // join's two clips, given in order; after "--" a name may start with '-'.
        const bool clipName = optionsEnded || name.empty() || name[0] != '-';
        if (clipName && options->join) {
            if (clipsGiven == 2) {
                *error = "join takes two clips, outgoing and incoming; '" + name + "' is a third";
                return false;
            }
            (clipsGiven++ == 0 ? options->outgoing : options->incoming) = name;
            continue;
        }
        if (optionsEnded) {
            *error = "'" + name + "' after --: only join takes clip names; give --outgoing and --incoming";
            return false;
        }
        const OptionRow* row = FindOption(name);
        if (row == nullptr) {
            *error = "unknown option '" + name + "' (see --help)";
            return false;
        }
        if (options->lumaMap && !LumaMapTakes(*row)) {
            *error = "luma-map takes --size, --centre, --reverse, --renderer, --for and --out, not " + name;
            return false;
        }
        std::string value;
        if (row->value != nullptr) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!row->store(name, value, options, error)) return false;
        // Nothing after --help matters.
        if (options->help) return true;
    }

    if (options->lumaMap) return CheckLumaMap(*options, error);
    if (options->frameCount && options->duration) {
        *error = "give either --frames or --duration, not both";
        return false;
    }
    if (options->join) {
        if (clipsGiven < 2) {
            *error = "join needs two clips: zebhost join OUTGOING INCOMING --out FILE";
            return false;
        }
        if (options->outputFile.empty()) {
            *error = "join needs --out FILE, the video to write (.mp4, .mov or .mkv)";
            return false;
        }
        // A join's transition lasts a second unless told otherwise.
        if (!options->frameCount && !options->duration) options->duration = 1;
    }
    return true;
}

bool TransitionFrameCount(const HostOptions& options, double fps, int* frameCount,
                          std::string* error) {
    if (!options.duration) {
        *frameCount = options.frameCount.value_or(kDefaultFrameCount);
        return true;
    }
    double frames = std::floor(*options.duration * fps + 0.5);
    if (frames < 2 || frames > kMaxFrameCount) {
        *error = "--duration " + std::to_string(*options.duration) + " s at " + std::to_string(fps) +
                 " frames/s gives " + std::to_string(static_cast<long>(frames)) + " frames (2.." +
                 std::to_string(kMaxFrameCount) + " allowed)";
        return false;
    }
    *frameCount = static_cast<int>(frames);
    return true;
}
