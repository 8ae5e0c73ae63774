// zebhost end to end: the frames it writes against the clips it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hostlibs/cpuinf/sse_query.h"
#include "render/mask_kernel.h"
#include "tests/host_program/host_fixture.h"
#include "tests/support/scoped_environment.h"

namespace {

using ZebhostOutput = ZebhostTest;

struct PixelCounts {
    int outgoing = 0;
    int incoming = 0;
    int other = 0;
};

// Which clip each pixel of frame in rows [firstRow, endRow) shows.
PixelCounts CountSources(const Picture& frame, const Picture& outgoing, const Picture& incoming, int firstRow,
                         int endRow) {
    PixelCounts counts;
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (SamePixel(frame, outgoing, x, y)) {
                ++counts.outgoing;
            } else if (SamePixel(frame, incoming, x, y)) {
                ++counts.incoming;
            } else {
                ++counts.other;
            }
        }
    }
    return counts;
}

std::uint8_t MaskValue(const Picture& mask, int x, int y) { return PixelAt(mask, x, y)[0]; }

TEST_F(ZebhostOutput, FirstFrameIsOutgoingAndLastIsIncomingInBothDirections) {
    WriteStandardClips();
    for (const char* direction : {"--timing", "--reverse"}) {
        SCOPED_TRACE(direction);
        // --timing with --out still writes; it stands in for "no extra option".
        ProgramResult result = Run(StandardArgs({direction}));
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        EXPECT_EQ(ResultFrame(0).rgb, OutgoingClipPicture().rgb);
        EXPECT_EQ(ResultFrame(4).rgb, IncomingClipPicture().rgb);
    }
}

// centerY counts from the last row in memory, the top edge of the bottom-up
// frame: a small centerY opens the shape near the top of the written picture.
TEST_F(ZebhostOutput, ShapeOpensOnTheSideOfThePictureTheCentreNames) {
    WriteStandardClips();
    const Picture outgoing = OutgoingClipPicture();
    const Picture incoming = IncomingClipPicture();
    struct Case {
        const char* centre;
        bool nearTop;
    };
    for (Case c : {Case{"0.5,0.1", true}, Case{"0.5,0.9", false}}) {
        SCOPED_TRACE(c.centre);
        ProgramResult result = Run(StandardArgs({"--centre", c.centre}));
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        const Picture frame = ResultFrame(1);  // progress 0.25
        PixelCounts top = CountSources(frame, outgoing, incoming, 0, kClipHeight / 2);
        PixelCounts bottom = CountSources(frame, outgoing, incoming, kClipHeight / 2, kClipHeight);
        PixelCounts& near = c.nearTop ? top : bottom;
        PixelCounts& far = c.nearTop ? bottom : top;
        EXPECT_GT(near.incoming, 20);
        EXPECT_EQ(far.incoming, 0);
        int centreRow = c.nearTop ? kClipHeight / 10 : kClipHeight - 1 - kClipHeight / 10;
        EXPECT_TRUE(SamePixel(frame, incoming, kClipWidth / 2, centreRow));
    }
}

TEST_F(ZebhostOutput, MiddleFrameShowsEachClipWhereTheMaskSays) {
    WriteStandardClips();
    ProgramResult result = Run(StandardArgs({"--masks"}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const Picture outgoing = OutgoingClipPicture();
    const Picture incoming = IncomingClipPicture();
    const Picture frame = ResultFrame(2);
    const Picture mask = ResultMask(2);
    ASSERT_EQ(mask.width, kClipWidth);
    ASSERT_EQ(mask.height, kClipHeight);
    int inside = 0, outside = 0;
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            std::uint8_t weight = MaskValue(mask, x, y);
            ASSERT_TRUE(weight == 0 || weight == 255) << "hard edge, pixel " << x << "," << y;
            if (weight == 0) {
                ++inside;
                EXPECT_TRUE(SamePixel(frame, incoming, x, y)) << x << "," << y;
            } else {
                ++outside;
                EXPECT_TRUE(SamePixel(frame, outgoing, x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
    EXPECT_EQ(MaskValue(mask, kClipWidth / 2, kClipHeight / 2), 0);
    EXPECT_EQ(MaskValue(mask, 0, 0), 255);
}

// With 5 frames the percents are 25, 50 and 75, and reversed 75, 50 and 25:
// each reversed mask is the forward mask of the mirrored frame, inverted.
TEST_F(ZebhostOutput, ReverseSwapsInsideAndOutside) {
    WriteStandardClips();
    ASSERT_EQ(Run(StandardArgs({"--masks"})).exitCode, 0);
    ProgramResult reversed = Run(StandardArgs({"--masks", "--reverse", "--out", Path("reversed")}));
    ASSERT_EQ(reversed.exitCode, 0) << reversed.standardError;
    for (int index = 1; index <= 3; ++index) {
        SCOPED_TRACE(index);
        Picture forward = ResultMask(4 - index);
        char name[64];
        std::snprintf(name, sizeof name, "reversed/masks/mask_%04d.png", index);
        Picture backward = ReadPicture(name);
        ASSERT_EQ(backward.rgb.size(), forward.rgb.size());
        for (std::size_t i = 0; i < forward.rgb.size(); ++i) {
            ASSERT_EQ(backward.rgb[i], 255 - forward.rgb[i]) << "byte " << i;
        }
    }
    Picture frame = ReadPicture("reversed/frames/frame_0001.png");
    EXPECT_TRUE(SamePixel(frame, OutgoingClipPicture(), kClipWidth / 2, kClipHeight / 2));
    EXPECT_TRUE(SamePixel(frame, IncomingClipPicture(), 0, 0));
}

// Distance from (x, y) to the nearest pixel of the other value in a hard mask.
double DistanceToOtherSide(const Picture& hard, int x, int y) {
    std::uint8_t own = MaskValue(hard, x, y);
    double best = 1e9;
    for (int v = 0; v < hard.height; ++v) {
        for (int u = 0; u < hard.width; ++u) {
            if (MaskValue(hard, u, v) != own) best = std::min(best, std::hypot(u - x, v - y));
        }
    }
    return best;
}

TEST_F(ZebhostOutput, SoftEdgeBlendsOnlyNearTheOutline) {
    WriteStandardClips();
    constexpr int kFeather = 3;
    ASSERT_EQ(Run(StandardArgs({"--masks"})).exitCode, 0);
    ProgramResult soft = Run(StandardArgs({"--masks", "--soft-edge", std::to_string(kFeather), "--out", Path("soft")}));
    ASSERT_EQ(soft.exitCode, 0) << soft.standardError;
    const Picture hard = ResultMask(2);
    const Picture feathered = ReadPicture("soft/masks/mask_0002.png");
    const Picture frame = ReadPicture("soft/frames/frame_0002.png");
    const Picture outgoing = OutgoingClipPicture();
    const Picture incoming = IncomingClipPicture();
    int intermediate = 0;
    for (int y = 0; y < kClipHeight; ++y) {
        for (int x = 0; x < kClipWidth; ++x) {
            std::uint8_t weight = MaskValue(feathered, x, y);
            double distance = DistanceToOtherSide(hard, x, y);
            if (weight != 0 && weight != 255) {
                ++intermediate;
                EXPECT_LT(distance, kFeather + 0.5) << x << "," << y;
                // The frame mixes the clips there (blue is 30 outgoing, 230 incoming).
                std::uint8_t blue = PixelAt(frame, x, y)[2];
                EXPECT_GT(blue, 30);
                EXPECT_LT(blue, 230);
            } else if (distance >= kFeather + 0.5) {
                EXPECT_EQ(weight, MaskValue(hard, x, y)) << x << "," << y;
                EXPECT_TRUE(SamePixel(frame, weight == 255 ? outgoing : incoming, x, y));
            }
        }
    }
    EXPECT_GT(intermediate, 20);
}

// The region is given as a person sees the picture: 0,0 is the top-left corner.
TEST_F(ZebhostOutput, RegionRendersOnlyThatRectangleOfThePicture) {
    WriteStandardClips();
    ProgramResult result = Run(StandardArgs({"--region", "0,0,32,24"}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const Picture outgoing = OutgoingClipPicture();
    const Picture incoming = IncomingClipPicture();
    for (int index : {2, 4}) {
        SCOPED_TRACE(index);
        const Picture frame = ResultFrame(index);
        int incomingInside = 0;
        for (int y = 0; y < kClipHeight; ++y) {
            for (int x = 0; x < kClipWidth; ++x) {
                bool inRegion = x < 32 && y < 24;
                if (!inRegion) {
                    ASSERT_TRUE(SamePixel(frame, outgoing, x, y)) << x << "," << y;
                } else if (SamePixel(frame, incoming, x, y)) {
                    ++incomingInside;
                }
            }
        }
        EXPECT_TRUE(SamePixel(frame, incoming, 16, 12));  // the region's centre
        if (index == 4) {
            EXPECT_EQ(incomingInside, 32 * 24);
        }
    }
}

TEST_F(ZebhostOutput, SequenceFrameKComesFromTheKthImage) {
    WriteStandardClips();
    // Numbered from 1; each image a flat colour of its own.
    for (int number = 1; number <= 6; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "seq/%03d.png", number);
        WritePicture(name, FlatPicture(kClipWidth, kClipHeight, static_cast<std::uint8_t>(number * 40), 0, 0));
    }
    ProgramResult result = Run(StandardArgs({"--outgoing", Path("seq/%03d.png")}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    for (int index = 0; index <= 2; ++index) {
        SCOPED_TRACE(index);
        // The corner stays outside the shape until late in the transition.
        const Picture frame = ResultFrame(index);
        const std::uint8_t* corner = PixelAt(frame, 0, 0);
        EXPECT_EQ(corner[0], (index + 1) * 40);
        EXPECT_EQ(corner[2], 0);
    }
}

// An incoming still of another shape, 64x32 with its left quarter red and
// the rest blue, in the 64x48 frame of the outgoing clip: fit keeps it whole
// between bars, fill scales it to 96x48 and crops 16 columns from each side,
// stretch scales only its height.
TEST_F(ZebhostOutput, StillsOfAnotherSizeAreScaledAsTheFitModeSays) {
    WriteStandardClips();
    Picture wide = FlatPicture(64, 32, 0, 0, 255);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* pixel = PixelAt(&wide, x, y);
            pixel[0] = 255;
            pixel[2] = 0;
        }
    }
    WritePicture("wide.png", wide);
    struct Case {
        const char* fit;
        std::uint8_t middleRed, middleBlue;  // at (12, 24)
        std::uint8_t topBlue;                // at (40, 2)
    };
    const Case cases[] = {{"fit", 255, 0, 0}, {"fill", 0, 255, 255}, {"stretch", 255, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        ProgramResult result = Run(StandardArgs({"--incoming", Path("wide.png"), "--fit", c.fit}));
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        const Picture last = ResultFrame(4);
        ASSERT_EQ(last.width, kClipWidth);
        ASSERT_EQ(last.height, kClipHeight);
        EXPECT_NEAR(PixelAt(last, 12, 24)[0], c.middleRed, 8);
        EXPECT_NEAR(PixelAt(last, 12, 24)[2], c.middleBlue, 8);
        EXPECT_NEAR(PixelAt(last, 40, 2)[2], c.topBlue, 8);
        EXPECT_EQ(PixelAt(last, 40, 2)[1], 0);
        // The outgoing clip is the frame's size and is not touched.
        EXPECT_EQ(ResultFrame(0).rgb, OutgoingClipPicture().rgb);
    }
}

TEST_F(ZebhostOutput, DefaultClipsGiveDescriptorSummaryAndContactSheet) {
    ProgramResult result = Run({"--size", "96x64", "--frames", "14", "--out", Path("result"), "--no-video"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const std::string& out = result.standardOutput;
    EXPECT_NE(out.find("effect: Reveal"), std::string::npos) << out;
    EXPECT_NE(out.find("description: "), std::string::npos) << out;
    EXPECT_NE(out.find("rendered 14 frames of 96x64"), std::string::npos) << out;
    EXPECT_NE(out.find("contact sheet: " + Path("result") + "/contact-sheet.png"), std::string::npos) << out;
    Picture sheet = ReadPicture("result/contact-sheet.png");
    EXPECT_GT(sheet.width, 4 * 96);
    EXPECT_GT(sheet.height, 3 * 64);
    EXPECT_TRUE(std::filesystem::exists(Path("result/frames/frame_0013.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("result/frames/frame_0014.png")));
}

TEST_F(ZebhostOutput, TimingModeReportsBothRatesAndWritesNothing) {
    for (const char* renderer : {"sse", "fpu"}) {
        SCOPED_TRACE(renderer);
        // In the test's own folder, so that a default output folder would show.
        std::string here = std::filesystem::current_path().string();
        std::filesystem::current_path(folder_);
        ProgramResult result = RunZebhost({"--timing", "--size", "64x48", "--frames", "6", "--renderer", renderer},
                                          ".");
        std::filesystem::current_path(here);
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        const std::string& out = result.standardOutput;
        EXPECT_NE(out.find("module call "), std::string::npos) << out;
        EXPECT_NE(out.find("whole frame "), std::string::npos) << out;
        EXPECT_EQ(out.find("contact sheet:"), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists(Path("out")));
    }
}

// The renderer the summary names is the one whose mask was written. At
// cx = 0.7 on 11 columns the FPU renderer's centre is one column left of
// the SSE renderer's, so its mask is the SSE mask moved left by a column:
// that tells the two apart without either's code. The CPU library's
// override is set against each run's renderer, so that a host which left
// it in place would run the other one.
TEST_F(ZebhostOutput, SummaryNamesTheRendererWhoseMaskWasWritten) {
    struct RendererRun {
        const char* option;
        Renderer expected;
    };
    const Renderer processors = ProcessorExecutesSse() ? Renderer::Sse : Renderer::Fpu;
    const RendererRun runs[] = {{"sse", Renderer::Sse}, {"fpu", Renderer::Fpu}, {"auto", processors}};
    constexpr int kSide = 11;
    std::vector<std::uint8_t> maskOf[2];  // by renderer
    for (const RendererRun& run : runs) {
        SCOPED_TRACE(run.option);
        const ScopedEnvironment cpuAnswer(kSseOverrideVariable, run.expected == Renderer::Sse ? "0" : "1");
        const std::string out = std::string("result-") + run.option;
        // Frame 7 of 11 has the progress 0.7.
        ProgramResult result = Run({"--size", "11x11", "--frames", "11", "--center", "0.7,0.5", "--masks", "--no-video",
                                    "--renderer", run.option, "--out", Path(out)});
        ASSERT_EQ(result.exitCode, 0) << result.standardError;
        EXPECT_NE(result.standardOutput.find(std::string("renderer ") + RendererName(run.expected) + ","),
                  std::string::npos)
            << result.standardOutput;
        const Picture mask = ReadPicture(out + "/masks/mask_0007.png");
        ASSERT_EQ(mask.width, kSide);
        ASSERT_EQ(mask.height, kSide);
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) bytes.push_back(MaskValue(mask, x, y));
        }
        std::vector<std::uint8_t>& seen = maskOf[run.expected == Renderer::Sse ? 0 : 1];
        if (seen.empty()) seen = bytes;
        EXPECT_EQ(bytes, seen) << "another mask than the other run on this renderer";
    }
    const std::vector<std::uint8_t>& sse = maskOf[0];
    const std::vector<std::uint8_t>& fpu = maskOf[1];
    ASSERT_NE(sse, fpu);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x + 1 < kSide; ++x) {
            EXPECT_EQ(fpu[y * kSide + x], sse[y * kSide + x + 1])
                << "column " << x << " row " << y << ": the run named fpu is not the SSE mask moved left";
        }
    }
}

}  // namespace
