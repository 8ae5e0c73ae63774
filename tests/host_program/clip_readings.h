// What ffmpeg reads from a joined video beyond its stream headers, for the
// real-clip table: when its flashes and beeps come, whether its frames are
// combed, how loud its peak is; and a clip's sound damaged on purpose.
// Native build only.
#pragma once

#include <string>
#include <vector>

// When the picture turns bright (mean above half), in seconds at fps.
std::vector<double> FlashTimes(const std::string& path, int width, int height, double fps);

// When the sound turns loud (above 0.1 of full scale after a fifth of a
// second of quiet), in seconds.
std::vector<double> BeepTimes(const std::string& path);

// The stream's field order as ffprobe gives it, and how many frames ffmpeg's
// interlace detector (idet, over several frames) finds combed, not combed,
// or cannot tell (frames too alike).
struct FieldReading {
    std::string fieldOrder;
    int interlaced = 0, progressive = 0, undetermined = 0;
};
FieldReading ReadFields(const std::string& path);

// The peak of the whole sound, in dB of full scale (volumedetect's max_volume).
double PeakDecibels(const std::string& path);

// Overwrites the packets of the first stream of a kind ("a" or "v") that
// start from `from` to `to` seconds with a byte pattern, as a bad copy or a
// failing card leaves them, all but their first `kept` bytes.
void DamagePackets(const std::string& path, const std::string& stream, double from, double to, int kept);
