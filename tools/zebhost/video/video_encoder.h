// The joined video: raw RGB frames piped to ffmpeg, which encodes them and
// mixes the clips' sound, crossing it over during the transition. Native
// build only.
#pragma once

#include <string>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/images/picture.h"

// One clip's share of the sound: its first seconds, or silence when it has
// none.
struct AudioPart {
    std::string path;
    bool hasAudio = false;
    double seconds = 0;
};

struct EncoderSettings {
    int width = 0;
    int height = 0;
    std::string rateText;
    // Container by the output's extension: "mp4", "mov" (H.264 and AAC) or
    // "matroska" (lossless FFV1 and FLAC).
    std::string container;
    AudioPart outgoing, incoming;
    double crossfadeSeconds = 0;
};

struct VideoEncoder {
    ChildProcess child;
};

// The container for an output file name, or empty if zebhost writes none.
std::string ContainerForOutput(const std::string& path);

// ffmpeg's arguments for the settings, writing to temporaryPath.
std::vector<std::string> EncoderArguments(const EncoderSettings& settings,
                                          const std::string& temporaryPath);

bool OpenVideoEncoder(const std::string& ffmpeg, const EncoderSettings& settings,
                      const std::string& temporaryPath, VideoEncoder* encoder, std::string* error);

bool WriteVideoFrame(VideoEncoder* encoder, const Picture& picture);

// Ends the input and waits for ffmpeg to finish the file.
bool FinishVideoEncoder(VideoEncoder* encoder, const std::string& outputPath, std::string* error);

// Stops ffmpeg without finishing the file.
void AbandonVideoEncoder(VideoEncoder* encoder);
