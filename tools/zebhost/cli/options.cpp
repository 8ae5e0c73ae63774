/*
 * Turns the command line into a HostOptions record and answers later questions about it.
 * ParseOptions first settles the command, then hands each option to its row's store function, and
 * last checks what depends on several options together. Values for single transitions are kept as
 * text in overrides; OptionsForTransition replays them onto a copy, and TransitionFrameCount turns
 * the length in that copy into frames.
 */
#include "tools/zebhost/cli/options.h"

#include <cmath>
#include <cstring>

#include "tools/zebhost/cli/option_table.h"

double FramesPerSecond(FrameRate rate) {
    // Both sides are converted before dividing: in whole numbers 30000/1001 would be 29 instead of
    // about 29.97.
    return static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator);
}

std::string RateText(FrameRate rate) {
    std::string text = std::to_string(rate.numerator);
    // This counts on the rate being in lowest terms: 50/2 would come out as "50/2", not "25".
    return rate.denominator == 1 ? text : text + "/" + std::to_string(rate.denominator);
}

namespace {

// What a luma map depends on; the rest are the transition's and the clips'.
bool LumaMapTakes(const OptionRow& row) {
    // The row's first name is compared, not what was typed, so --center and -h are accepted as
    // well.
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
    bool optionsEnded = false;
    // The command counts only as the first argument, and is settled before the loop because
    // StoreClip, StoreOut and StoreLumaHost depend on it.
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
        // Only the first "--" ends the options; in a join a second one is taken as a clip name.
        if (name == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        // join's clips, given in order; after "--" a name may start with '-'.
        const bool clipName = optionsEnded || name.empty() || name[0] != '-';
        // Without join a bare word goes on to FindOption and is refused there as unknown.
        if (clipName && options->join) {
            options->clips.push_back(name);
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
            // The next argument is taken whatever it looks like, so "--outgoing-start -1" reaches
            // the store function, which refuses the negative time.
            value = argv[++i];
        }
        if (!row->store(name, value, options, error)) return false;
        // Nothing after --help matters.
        if (options->help) return true;
    }

    if (options->lumaMap) return CheckLumaMap(*options, error);
    // Only the common options are compared, so --duration 1 may stand beside --transition
    // 2:frames=50.
    if (options->frameCount && options->duration) {
        *error = "give either --frames or --duration, not both";
        return false;
    }
    if (options->join) {
        const std::vector<std::string>& clips = options->clips;
        if (clips.size() < 2) {
            *error = "join needs two clips or more: zebhost join CLIP CLIP [CLIP...] --out FILE";
            return false;
        }
        options->outgoing = clips[0];
        options->incoming = clips[1];
        if (options->outputFile.empty()) {
            // "zebhost join a b -- c --out": the option was taken as a clip.
            for (std::size_t index = 2; index < clips.size(); ++index) {
                if (FindOption(clips[index]) == nullptr) continue;
                *error = "join has no --out FILE: '" + clips[index] + "' is a " +
                         (index == 2 ? std::string("third") : "further") + " clip, since it comes after --";
                return false;
            }
            *error = "join needs --out FILE, the video to write (.mp4, .mov or .mkv)";
            return false;
        }
        for (const TransitionOverride& given : options->overrides) {
            // This has to wait until all clips are counted. Three clips have transitions 1 and 2,
            // so number 3 is refused.
            if (given.transition >= static_cast<int>(clips.size())) {
                *error = "--transition " + std::to_string(given.transition) + ": the join of " +
                         std::to_string(clips.size()) + " clips has transitions 1 to " +
                         std::to_string(clips.size() - 1);
                return false;
            }
        }
        // A join's transition lasts a second unless told otherwise.
        if (!options->frameCount && !options->duration) options->duration = 1;
    }
    return true;
}

HostOptions OptionsForTransition(const HostOptions& options, int transition) {
    HostOptions own = options;
    for (const TransitionOverride& given : options.overrides) {
        if (given.transition != transition) continue;
        // A transition's own length replaces the common one, in either unit.
        if (given.name == "--frames" || given.name == "--duration") {
            // Both are cleared because TransitionFrameCount looks at duration first: a common
            // --duration would otherwise win over this transition's own frames.
            own.frameCount.reset();
            own.duration.reset();
        }
        std::string ignored;
        // The row exists and the value passes, since StoreTransition ran the same lookup and check
        // before keeping the entry.
        FindOption(given.name)->store(given.name, given.value, &own, &ignored);
    }
    return own;
}

bool TransitionFrameCount(const HostOptions& options, double fps, int* frameCount, std::string* error) {
    if (!options.duration) {
        *frameCount = options.frameCount.value_or(kDefaultFrameCount);
        return true;
    }
    // Rounds to the nearest frame: 1 s at 29.97 gives 30. The range is tested before the cast to
    // int, which is undefined for a value that doesn't fit.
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
