// The built-in clips are the same bytes in every build and stay so: the
// native and the Windows host must render the same demo, and the contact
// sheet in docs/ shows them. Each expected value is a 64-bit FNV-1a hash
// of the clip's red, green, blue bytes, taken when the contact sheet was made.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "tools/zebhost/images/test_pattern.h"

namespace {

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

struct ClipFrame {
    int frameIndex, frameCount, width, height;
    std::uint64_t hashA, hashB;
};

// An odd size, the default size at the start, middle and end, and 1080p.
const ClipFrame kClipFrames[] = {
    {0, 5, 97, 61, 0xc2928a68a3aabb85u, 0x084d1ed74120c857u},
    {2, 5, 97, 61, 0xd9ba435c634386d0u, 0xa47fecb83a69ec30u},
    {4, 5, 97, 61, 0xf479f561881a86cbu, 0x163139c07a570924u},
    {0, 25, 640, 360, 0x9484d61369974599u, 0x1bc31bed12b57114u},
    {12, 25, 640, 360, 0x664b08fddca38841u, 0x80544863b7be97fdu},
    {24, 25, 640, 360, 0x2fc953e5d1634e1du, 0xc9a485f28638e54au},
    {7, 101, 1920, 1080, 0x29a5d57b44e0aca5u, 0xa01dcb2a485d7393u},
};

void PrintTo(const ClipFrame& frame, std::ostream* out) {
    *out << frame.width << "x" << frame.height << " frame " << frame.frameIndex << " of " << frame.frameCount;
}

class HostTestClipBytes : public ::testing::TestWithParam<ClipFrame> {};

TEST_P(HostTestClipBytes, AsInTheContactSheet) {
    const ClipFrame& frame = GetParam();
    // Drawn twice into one picture: a picture refilled frame after frame
    // must come out as a fresh one.
    Picture picture;
    DrawTestClipB(frame.frameIndex, frame.frameCount, frame.width, frame.height, &picture);
    DrawTestClipA(frame.frameIndex, frame.frameCount, frame.width, frame.height, &picture);
    EXPECT_EQ(Fnv1a(picture.rgb), frame.hashA);
    DrawTestClipB(frame.frameIndex, frame.frameCount, frame.width, frame.height, &picture);
    EXPECT_EQ(Fnv1a(picture.rgb), frame.hashB);
}

INSTANTIATE_TEST_SUITE_P(Frames, HostTestClipBytes, ::testing::ValuesIn(kClipFrames));

}  // namespace
