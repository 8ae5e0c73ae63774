// zebhost's command line: the options record, and the parsing that fills it
// from the table of options (option_table.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/renderer_choice.h"
#include "tools/zebhost/images/fit_mode.h"
#include "tools/zebhost/luma/luma_host.h"

// A frame rate kept exact, as ffmpeg takes it: numerator / denominator
// frames per second, in lowest terms.
struct FrameRate {
    long long numerator = 25;
    long long denominator = 1;
};
double FramesPerSecond(FrameRate rate);
// "25", or "30000/1001" when the rate is not whole.
std::string RateText(FrameRate rate);

struct FrameSize {
    int width = 0;
    int height = 0;
};

// In picture coordinates: X from the left edge, Y from the top edge.
struct PictureRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One transition's own value for an option ("--transition 2:duration=2"):
// the option's name as typed for it ("--duration") and its value.
struct TransitionOverride {
    int transition = 0;  // 1: between the first and second clip
    std::string name;
    std::string value;
};

// --smart: whether a join copies what it need not encode again.
enum class SmartMode { Auto, Off, Require };

// An option not given is empty, and the plan settles it from the clips.
struct HostOptions {
    // "zebhost join A B ...": one finished video from two clips or more,
    // written to --out.
    bool join = false;
    std::vector<std::string> clips;  // join's clips in order; outgoing and incoming are the first two
    std::vector<TransitionOverride> overrides;
    double stillSeconds = 3;  // how long a still is held in a join
    SmartMode smart = SmartMode::Auto;
    std::string outgoing;    // image, numbered sequence pattern, video, or empty: generated clip "A"
    std::string incoming;    // likewise; empty: generated clip "B"
    std::string modulePath;  // empty: reveal.zeb beside zebhost.exe (Windows build only)
    // "zebhost luma-map": the shape as a luma map for lumaHost, written to --out.
    bool lumaMap = false;
    LumaHost lumaHost = LumaHost::Mlt;

    std::optional<FrameSize> size;
    FitMode fit = FitMode::Fit;

    // The transition's length: frames (default 25), or seconds at the frame
    // rate, which defaults to the outgoing video's (else 25).
    std::optional<int> frameCount;
    std::optional<double> duration;
    std::optional<FrameRate> fps;
    // Where in the outgoing video the transition starts; default: so that it
    // ends with the clip.
    std::optional<double> outgoingStart;

    float centreX = 0.5f;  // fraction of the region width from its left edge
    float centreY = 0.5f;  // fraction of the region height from its top edge
    bool reverse = false;
    int softEdge = 0;     // maskParam
    int edgeProfile = 0;  // options bits 4 to 6
    std::optional<PictureRegion> region;

    RendererChoice renderer = RendererChoice::Automatic;

    // --out names a folder for the transition's files (without it, --timing
    // writes none) and the file a join writes.
    std::optional<std::string> outputFolder;
    std::string outputFile;
    bool masks = false;
    bool video = true;
    bool timing = false;
    bool help = false;
};

constexpr const char* kDefaultOutputFolder = "out/zebhost";
constexpr int kDefaultFrameCount = 25;

// Fills options from argv; on a bad command line returns false with a
// one-line message in error.
bool ParseOptions(int argc, char** argv, HostOptions* options, std::string* error);

// The options as transition number `transition` of a join sees them: these
// with that transition's own values applied.
HostOptions OptionsForTransition(const HostOptions& options, int transition);

// The transition's frames: --frames, or --duration at fps.
bool TransitionFrameCount(const HostOptions& options, double fps, int* frameCount, std::string* error);

// Largest accepted frame side and frame count.
constexpr int kMaxFrameSide = 4096;
constexpr int kMaxFrameCount = 10000;
