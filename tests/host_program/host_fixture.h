// A private folder per test, with two small clips whose pixels tell which
// clip and which position they come from, and helpers to run zebhost on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host_program/zebhost_runner.h"
#include "tools/zebhost/images/picture.h"

constexpr int kClipWidth = 64;
constexpr int kClipHeight = 48;

// Outgoing: red and green encode the column and the row, blue is 30.
// Incoming: the mirrored code, blue 230. No pixel of one equals the other's.
Picture OutgoingClipPicture(int width = kClipWidth, int height = kClipHeight);
Picture IncomingClipPicture(int width = kClipWidth, int height = kClipHeight);
// One flat colour.
Picture FlatPicture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

bool SamePixel(const Picture& a, const Picture& b, int x, int y);

class ZebhostTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A path inside the test's folder.
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    void WritePicture(const std::string& name, const Picture& picture) const;
    // Reads a picture written by zebhost; fails the test if it cannot.
    Picture ReadPicture(const std::string& name) const;

    // Writes the two standard clips as out.png and in.png.
    void WriteStandardClips() const;
    // The arguments of a 5-frame run on the standard clips into result/.
    std::vector<std::string> StandardArgs(std::vector<std::string> extra = {}) const;
    // Frame or mask number index of the run into result/.
    Picture ResultFrame(int index) const;
    Picture ResultMask(int index) const;

    ProgramResult Run(const std::vector<std::string>& args) const { return RunZebhost(args, folder_); }

    std::string folder_;
};
