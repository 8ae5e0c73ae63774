// zebhost's command line.
#pragma once

#include <string>

#include "render/renderer_choice.h"
#include "tools/zebhost/images/fit_mode.h"

struct HostOptions {
    // "zebhost join A B": one finished video from two clips, written to --out.
    bool join = false;
    std::string outgoing;   // image, numbered sequence pattern, video, or empty: generated clip "A"
    std::string incoming;   // likewise; empty: generated clip "B"
    std::string modulePath; // empty: reveal.zeb beside zebhost.exe (Windows build only)

    bool sizeGiven = false;
    int width = 0;
    int height = 0;

    FitMode fit = FitMode::Fit;

    // The transition's length: frames, or seconds at the frame rate, which
    // defaults to the outgoing video's (else 25); settled with the clips.
    bool framesGiven = false;
    int frameCount = 25;
    bool durationGiven = false;
    double duration = 0;
    bool fpsGiven = false;
    double fps = 25.0;
    // Where in the outgoing video the transition starts; default: so that it
    // ends with the clip.
    bool outgoingStartGiven = false;
    double outgoingStart = 0;

    float centreX = 0.5f;  // fraction of the region width from its left edge
    float centreY = 0.5f;  // fraction of the region height from its top edge
    bool reverse = false;
    int softEdge = 0;      // maskParam
    int edgeProfile = 0;   // options bits 4 to 6

    // In picture coordinates: X from the left edge, Y from the top edge.
    bool regionGiven = false;
    int regionX = 0;
    int regionY = 0;
    int regionWidth = 0;
    int regionHeight = 0;

    RendererChoice renderer = RendererChoice::Automatic;

    // --out names a folder for the transition's files, a file for a join.
    std::string outputFolder = "out/zebhost";
    std::string outputFile;
    bool outGiven = false;
    bool masks = false;
    bool video = true;
    bool timing = false;
    bool help = false;
};

// Fills options from argv; on a bad command line returns false with a
// one-line message in error.
bool ParseOptions(int argc, char** argv, HostOptions* options, std::string* error);

// The transition's frames: --frames, or --duration at fps.
bool TransitionFrameCount(const HostOptions& options, double fps, int* frameCount,
                          std::string* error);

// The --help text.
const char* UsageText();

// Largest accepted frame side and frame count.
constexpr int kMaxFrameSide = 4096;
constexpr int kMaxFrameCount = 10000;
