// Short video clips made with the machine's ffmpeg for the tests, and their
// frames read back. Native build only.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/images/picture.h"

// Encodes duration seconds of an ffmpeg test source ("testsrc=size=64x48:rate=25")
// losslessly (FFV1 in Matroska), with a 440 Hz tone when withTone is set.
// Fails the test when it cannot.
void MakeTestVideo(const std::string& path, const std::string& source, double duration, bool withTone);

// Every frame of path as RGB pictures of width x height, through filter
// (empty: none). Fails the test when it cannot.
std::vector<Picture> ReadVideoFrames(const std::string& path, const std::string& filter, int width, int height);

// Runs ffmpeg or ffprobe (found on PATH) to the end; returns its exit status
// and collects its output streams.
int RunFfmpegTool(const std::string& tool, const std::vector<std::string>& args, std::string* output = nullptr,
                  std::string* errorText = nullptr);

// The length in seconds of one stream of path ("v:0", "a:0") as ffprobe
// gives it; -1 when it gives none.
double StreamSeconds(const std::string& path, const std::string& stream);

// A level of the sound of path from `from` on for `length` seconds, in dB, as
// ffmpeg's volumedetect reports it: "mean_volume" or "max_volume". Fails the
// test when ffmpeg does.
double SoundLevelDecibels(const std::string& path, double from, double length, const std::string& level);
