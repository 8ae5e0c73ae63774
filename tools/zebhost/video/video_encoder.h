// The joined video: raw RGB frames piped to ffmpeg, which encodes them and
// mixes the clips' sound, crossing it over during the transition. Native
// build only.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/video/child_process.h"
#include "tools/zebhost/images/picture.h"

// One clip's share of the sound: its first samples (at 48 kHz), or silence
// when it has none.
struct AudioPart {
    std::string path;
    bool hasAudio = false;
    int channels = 0;
    long long samples = 0;
    std::string title;  // "outgoing clip", "clip 3": how messages name it
};

constexpr int kAudioRate = 48000;

// The samples that frames at fps last, to the nearest sample.
long long SamplesFor(int frames, double fps);

struct EncoderSettings {
    int width = 0;
    int height = 0;
    std::string rateText;
    // Container by the output's extension: "mp4", "mov" (H.264 and AAC) or
    // "matroska" (lossless FFV1 and FLAC).
    std::string container;
    // Each clip's share of the sound in order; crossfadeSamples[k] is the
    // crossover of parts k and k+1.
    std::vector<AudioPart> audio;
    std::vector<long long> crossfadeSamples;
    // False: the sound alone, no frames on the pipe (the smart join's).
    bool withVideo = true;
};

struct VideoEncoder {
    ChildProcess child;
    std::string ffmpeg;
    std::vector<AudioPart> inputs;  // the clips whose sound ffmpeg reads, by input from 1
    // After FinishVideoEncoder: a line for each clip whose sound ffmpeg's
    // decoder went past damage in.
    std::vector<std::string> warnings;
};

// The container for an output file name, or empty if zebhost writes none.
std::string ContainerForOutput(const std::string& path);

// ffmpeg's arguments for the settings, writing to temporaryPath.
std::vector<std::string> EncoderArguments(const EncoderSettings& settings, const std::string& temporaryPath);

// ffmpeg's H.264 arguments for RGB frames of this size: converted to YUV
// by the matrix the stream is tagged with, BT.709 for high definition,
// BT.601 (SMPTE 170M) otherwise, limited range.
std::vector<std::string> YuvArguments(int width, int height);

bool OpenVideoEncoder(const std::string& ffmpeg, const EncoderSettings& settings, const std::string& temporaryPath,
                      VideoEncoder* encoder, std::string* error);

bool WriteVideoFrame(VideoEncoder* encoder, const Picture& picture);

// After a write failed: ": " and ffmpeg's own reason, or empty if it gave
// none. Waits for ffmpeg to end.
std::string EncoderFailure(VideoEncoder* encoder);

// Ends the input and waits for ffmpeg to finish the file. Damage in a
// clip's sound that ffmpeg's decoder conceals (as a player does) is a
// warning, not a failure: the user gets the join, and the line says which
// clip, where and what the decoder said.
bool FinishVideoEncoder(VideoEncoder* encoder, const std::string& outputPath, std::string* error);

// Stops ffmpeg without finishing the file.
void AbandonVideoEncoder(VideoEncoder* encoder);
