#include "tools/zebhost/cli/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/zebhost/video/split_text.h"

namespace {

bool ParseInteger(const std::string& text, long* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = parsed;
    return true;
}

bool ParseReal(const std::string& text, double* value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

// Splits "a<separator>b<separator>..." into exactly count parts.
bool SplitExactly(const std::string& text, char separator, std::size_t count,
                  std::vector<std::string>* parts) {
    *parts = SplitText(text, separator);
    return parts->size() == count;
}

bool IntegerInRange(const std::string& option, const std::string& text, long low, long high,
                    int* value, std::string* error) {
    long parsed = 0;
    if (!ParseInteger(text, &parsed)) {
        *error = option + ": '" + text + "' is not a whole number";
        return false;
    }
    if (parsed < low || parsed > high) {
        *error = option + ": " + text + " is out of range (" + std::to_string(low) + ".." +
                 std::to_string(high) + ")";
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

bool ParseSize(const std::string& text, HostOptions* options, std::string* error) {
    std::vector<std::string> parts;
    if (!SplitExactly(text, 'x', 2, &parts)) {
        *error = "--size: '" + text + "' is not WIDTHxHEIGHT, e.g. 640x360";
        return false;
    }
    options->sizeGiven = true;
    return IntegerInRange("--size width", parts[0], 1, kMaxFrameSide, &options->width, error) &&
           IntegerInRange("--size height", parts[1], 1, kMaxFrameSide, &options->height, error);
}

// name is the option as given: --centre, or its other spelling --center.
bool ParseCentre(const std::string& name, const std::string& text, HostOptions* options, std::string* error) {
    std::vector<std::string> parts;
    double x = 0, y = 0;
    if (!SplitExactly(text, ',', 2, &parts) || !ParseReal(parts[0], &x) ||
        !ParseReal(parts[1], &y)) {
        *error = name + ": '" + text + "' is not two numbers X,Y, e.g. 0.5,0.1";
        return false;
    }
    if (x < 0 || x > 1 || y < 0 || y > 1) {
        *error = name + ": " + text + " lies outside the picture (each value 0..1)";
        return false;
    }
    options->centreX = static_cast<float>(x);
    options->centreY = static_cast<float>(y);
    return true;
}

bool ParseRegion(const std::string& text, HostOptions* options, std::string* error) {
    std::vector<std::string> parts;
    if (!SplitExactly(text, ',', 4, &parts)) {
        *error = "--region: '" + text + "' is not X,Y,WIDTH,HEIGHT";
        return false;
    }
    options->regionGiven = true;
    return IntegerInRange("--region x", parts[0], 0, kMaxFrameSide - 1, &options->regionX, error) &&
           IntegerInRange("--region y", parts[1], 0, kMaxFrameSide - 1, &options->regionY, error) &&
           IntegerInRange("--region width", parts[2], 1, kMaxFrameSide, &options->regionWidth,
                          error) &&
           IntegerInRange("--region height", parts[3], 1, kMaxFrameSide, &options->regionHeight,
                          error);
}

bool ParseRenderer(const std::string& text, HostOptions* options, std::string* error) {
    if (RendererChoiceNamed(text.c_str(), &options->renderer)) return true;
    *error = "--renderer: unknown renderer '" + text + "' (auto, sse or fpu)";
    return false;
}

bool ParsePositiveReal(const std::string& option, const std::string& text, double high,
                       double* value, std::string* error) {
    if (!ParseReal(text, value)) {
        *error = option + ": '" + text + "' is not a number";
        return false;
    }
    if (*value <= 0 || *value > high) {
        *error = option + ": " + text + " is out of range (above 0, at most " +
                 std::to_string(static_cast<long>(high)) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, HostOptions* options, std::string* error) {
    int first = 1;
    int clipsGiven = 0;
    if (argc > 1 && std::string(argv[1]) == "join") {
        options->join = true;
        first = 2;
    }

    for (int i = first; i < argc; ++i) {
        const std::string name = argv[i];
        // join's two clips, given in order.
        if (options->join && (name.empty() || name[0] != '-')) {
            if (clipsGiven == 2) {
                *error = "join takes two clips, outgoing and incoming; '" + name + "' is a third";
                return false;
            }
            (clipsGiven++ == 0 ? options->outgoing : options->incoming) = name;
            continue;
        }
        if (name == "-h" || name == "--help") {
            options->help = true;
            return true;
        }
        if (name == "--reverse") {
            options->reverse = true;
            continue;
        }
        if (name == "--masks") {
            options->masks = true;
            continue;
        }
        if (name == "--no-video") {
            options->video = false;
            continue;
        }
        if (name == "--timing") {
            options->timing = true;
            continue;
        }

        static const char* const kValueOptions[] = {
            "--outgoing", "--incoming", "--module", "--size",      "--frames",
            "--duration", "--fps",      "--centre", "--center", "--soft-edge",
            "--edge-profile", "--region", "--renderer", "--out", "--fit", "--outgoing-start"};
        bool known = false;
        for (const char* candidate : kValueOptions) known = known || name == candidate;
        if (!known) {
            *error = "unknown option '" + name + "' (see --help)";
            return false;
        }
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return false;
        }
        const std::string value = argv[++i];

        bool ok = true;
        if ((name == "--outgoing" || name == "--incoming") && options->join) {
            *error = "join takes its clips as 'zebhost join OUTGOING INCOMING', not " + name;
            ok = false;
        } else if (name == "--outgoing") {
            options->outgoing = value;
        } else if (name == "--incoming") {
            options->incoming = value;
        } else if (name == "--fit") {
            ok = ParseFitMode(value, &options->fit);
            if (!ok) *error = "--fit: unknown mode '" + value + "' (fit, fill or stretch)";
        } else if (name == "--outgoing-start") {
            options->outgoingStartGiven = true;
            ok = ParseReal(value, &options->outgoingStart) && options->outgoingStart >= 0;
            if (!ok) *error = "--outgoing-start: '" + value + "' is not a time in seconds, 0 or more";
        } else if (name == "--module") {
            options->modulePath = value;
        } else if (name == "--size") {
            ok = ParseSize(value, options, error);
        } else if (name == "--frames") {
            options->framesGiven = true;
            ok = IntegerInRange("--frames", value, 2, kMaxFrameCount, &options->frameCount, error);
        } else if (name == "--duration") {
            options->durationGiven = true;
            ok = ParsePositiveReal("--duration", value, 3600, &options->duration, error);
        } else if (name == "--fps") {
            options->fpsGiven = true;
            ok = ParsePositiveReal("--fps", value, 1000, &options->fps, error);
        } else if (name == "--centre" || name == "--center") {
            ok = ParseCentre(name, value, options, error);
        } else if (name == "--soft-edge") {
            ok = IntegerInRange("--soft-edge", value, 0, 255, &options->softEdge, error);
        } else if (name == "--edge-profile") {
            ok = IntegerInRange("--edge-profile", value, 0, 7, &options->edgeProfile, error);
        } else if (name == "--region") {
            ok = ParseRegion(value, options, error);
        } else if (name == "--renderer") {
            ok = ParseRenderer(value, options, error);
        } else if (name == "--out") {
            if (value.empty()) {
                *error = "--out needs a folder name";
                ok = false;
            }
            (options->join ? options->outputFile : options->outputFolder) = value;
            options->outGiven = true;
        }
        if (!ok) return false;
    }

    if (options->framesGiven && options->durationGiven) {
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
        if (!options->framesGiven && !options->durationGiven) {
            options->durationGiven = true;
            options->duration = 1;
        }
    }
    return true;
}

bool TransitionFrameCount(const HostOptions& options, double fps, int* frameCount,
                          std::string* error) {
    if (!options.durationGiven) {
        *frameCount = options.frameCount;
        return true;
    }
    double frames = std::floor(options.duration * fps + 0.5);
    if (frames < 2 || frames > kMaxFrameCount) {
        *error = "--duration " + std::to_string(options.duration) + " s at " + std::to_string(fps) +
                 " frames/s gives " + std::to_string(static_cast<long>(frames)) + " frames (2.." +
                 std::to_string(kMaxFrameCount) + " allowed)";
        return false;
    }
    *frameCount = static_cast<int>(frames);
    return true;
}

const char* UsageText() {
    return
        "usage: zebhost join OUTGOING INCOMING --out FILE [options]\n"
        "       zebhost [options]\n"
        "join writes one finished video: the outgoing clip up to the transition, the\n"
        "transition through the effect module, then the rest of the incoming clip, the\n"
        "sound crossing over the same span (native build; needs ffmpeg on PATH).\n"
        "Without join, zebhost renders only the transition, as PNG frames.\n"
        "\n"
        "Clips (default: two generated moving test clips, \"A\" and \"B\"):\n"
        "  --outgoing PATH|PATTERN   video file (native build), still image (PNG, JPEG,\n"
        "  --incoming PATH|PATTERN   BMP) or numbered sequence, e.g. frames/%04d.png\n"
        "                            (numbering starts at 0 or 1)\n"
        "  --outgoing-start S        where in the outgoing video the transition starts,\n"
        "                            in seconds (default: so that it ends with the clip)\n"
        "  --size WxH                frame size (default: the outgoing clip's, else the\n"
        "                            incoming clip's, else 640x360)\n"
        "  --fit fit|fill|stretch    how a clip of another size is scaled to the frame:\n"
        "                            fit shows all of it with black bars (default), fill\n"
        "                            covers the frame and crops, stretch distorts\n"
        "  --fps F                   frame rate (default: the outgoing video's, else the\n"
        "                            incoming video's, else 25); videos are resampled\n"
        "Transition:\n"
        "  --frames N                number of frames, at least 2 (default 25); frame k\n"
        "                            has progress k/(N-1)\n"
        "  --duration S              or a duration in seconds at the frame rate (join's\n"
        "                            default: 1 s)\n"
        "  --centre X,Y              centre of the shape as fractions of the region, X from\n"
        "                            the left, Y from the top edge (default 0.5,0.5);\n"
        "                            --center is the same option\n"
        "  --reverse                 the shape closes around the centre instead\n"
        "  --soft-edge N             feather the outline N pixels into each side through\n"
        "                            the host's mask transform (maskParam, 0..255)\n"
        "  --edge-profile B          option bits 4-6 for the mask transform, 0..7: 1-3 are\n"
        "                            linear ramps of 2, 4, 8 pixels, 4-7 smoothstep ramps\n"
        "                            of 4, 8, 16, 32; with --soft-edge, 0-3 pick linear\n"
        "                            and 4-7 smoothstep at N pixels\n"
        "  --region X,Y,W,H          render only this rectangle, in picture coordinates\n"
        "                            (X from the left, Y from the top edge); outside it the\n"
        "                            outgoing clip shows\n"
        "  --renderer auto|sse|fpu   force the module's renderer (default auto: the CPU's)\n"
        "  --module PATH             effect module to load (Windows build; default\n"
        "                            reveal.zeb beside zebhost.exe)\n"
        "Output:\n"
        "  --out FILE                join: the video to write, .mp4 or .mov (H.264, AAC)\n"
        "                            or .mkv (lossless FFV1, FLAC)\n"
        "  --out DIR                 otherwise the output folder (default out/zebhost):\n"
        "                            frames/, masks/,\n"
        "                            contact-sheet.png, transition.mp4\n"
        "  --masks                   also write the masks as greyscale PNGs (white where\n"
        "                            the outgoing clip shows, black where the incoming)\n"
        "  --no-video                no MP4 preview (made only when ffmpeg is on PATH)\n"
        "  --timing                  print milliseconds per frame and frames per second of\n"
        "                            the module call and of the whole frame; writes no\n"
        "                            files unless --out is given; with join, where the\n"
        "                            time went\n"
        "  -h, --help                this text\n";
}
