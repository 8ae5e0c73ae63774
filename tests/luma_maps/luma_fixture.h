// What the luma map tests share: maps made by the real zebhost command, a
// plainly rounded map to show that a test can fail, the mask library's
// opening at a progress, and raw frames read back from the hosts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/zebhost/luma/luma_host.h"

struct MapCase {
    int width;
    int height;
    float centreX;  // from the left edge
    float centreY;  // from the top edge
    bool reverse;
};

inline void PrintTo(const MapCase& map, std::ostream* out) {
    *out << map.width << "x" << map.height << ", centre " << map.centreX << "," << map.centreY
         << (map.reverse ? ", closing" : ", opening");
}

// A fresh folder for the running test under the build tree.
std::filesystem::path TestFolder(const std::string& suite);

// Runs a shell command, its output into log; true when it exits with 0.
bool RunCommand(const std::string& command, const std::filesystem::path& log);
// The same for a melt command that writes output (tests/support/melt_command.h).
bool RunMeltCommand(const std::string& command, const std::filesystem::path& output, const std::filesystem::path& log);

// The map zebhost luma-map writes for the case and host.
std::filesystem::path MakeMap(const MapCase& map, LumaHost host, const std::filesystem::path& folder);
// The same shape in the host's file with each level's code plainly rounded
// (level x 65535 / 100), the map a naive writer makes.
std::filesystem::path MakeRoundedMap(const MapCase& map, LumaHost host, const std::filesystem::path& folder);

// Pixels, from the top left, where the transition shows the incoming clip
// at progress, as the module does: none at 0, all at 1, and between where
// the mask library's mask at progress says so.
std::vector<bool> MaskOpening(const MapCase& map, float progress);

// The file's frames of frameBytes each.
std::vector<std::vector<std::uint8_t>> ReadFrames(const std::filesystem::path& file, std::size_t frameBytes);

// How many pixels of opening differ from the mask's; a count per frame.
long DifferingPixels(const std::vector<bool>& opening, const std::vector<bool>& mask);

// A 16-bit PGM's codes, rows from the top; empty if it is not one.
std::vector<std::uint16_t> ReadPgm16(const std::filesystem::path& file, int* width, int* height);
