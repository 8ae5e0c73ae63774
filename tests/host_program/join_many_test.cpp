// zebhost join of more than two clips, stills among them, and transitions
// with their own values: which frames the joined video holds, its sound,
// and the errors that name the clip or the transition they concern. The
// clips and the joined video are lossless, so frames compare exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host_program/host_fixture.h"
#include "tests/host_program/test_videos.h"

namespace {

using JoinMany = ZebhostTest;

constexpr int kWidth = 64, kHeight = 48;

// Three 2 s clips at 25 frames/s and a still, joined as a, still, b, c:
// transition 1 lasts 8 frames (the common --frames), transition 2 its own
// 0.6 s (15 frames), transition 3 its own 4 frames, reversed. The still is
// held for 1.2 s, 30 frames.
class JoinManyClips : public JoinMany {
protected:
    void MakeClips() {
        MakeTestVideo(Path("a.mkv"), "testsrc=size=64x48:rate=25", 2.0, true);
        MakeTestVideo(Path("b.mkv"), "smptebars=size=64x48:rate=25", 2.0, false);
        MakeTestVideo(Path("c.mkv"), "rgbtestsrc=size=64x48:rate=25", 2.0, true);
        WritePicture("still.png", IncomingClipPicture(kWidth, kHeight));
    }
    std::vector<std::string> Clips() const {
        return {"join", Path("a.mkv"), Path("still.png"), Path("b.mkv"), Path("c.mkv")};
    }
    std::vector<std::string> Options() const {
        return {"--frames",          "8", "--still-duration", "1.2", "--transition", "2:duration=0.6", "--transition",
                "3:frames=4:reverse"};
    }
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(JoinManyClips, EachClipThenItsTransitionWithItsOwnLength) {
    MakeClips();
    ProgramResult result = Run(Concat(Concat(Clips(), Options()), {"--out", Path("joined.mkv")}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find("clip 2: " + Path("still.png")), std::string::npos) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("(4 clips, 3 transitions)"), std::string::npos) << result.standardOutput;

    // Clip lengths 50, 30, 50, 50; transitions 8, 15, 4 frames.
    const int t1 = 50 - 8, t2 = t1 + 8 + (30 - 8 - 15), t3 = t2 + 15 + (50 - 15 - 4);
    const int total = t3 + 4 + (50 - 4);
    std::vector<Picture> joined = ReadVideoFrames(Path("joined.mkv"), "", kWidth, kHeight);
    ASSERT_EQ(joined.size(), static_cast<std::size_t>(total));
    std::vector<Picture> a = ReadVideoFrames(Path("a.mkv"), "", kWidth, kHeight);
    std::vector<Picture> b = ReadVideoFrames(Path("b.mkv"), "", kWidth, kHeight);
    std::vector<Picture> c = ReadVideoFrames(Path("c.mkv"), "", kWidth, kHeight);
    const Picture still = IncomingClipPicture(kWidth, kHeight);

    // Each clip's own frames where the plan puts them; a transition's first
    // frame is its outgoing clip's, its last its incoming clip's.
    for (int index = 0; index <= t1; ++index) EXPECT_EQ(joined[index].rgb, a[index].rgb) << index;
    for (int index = t1 + 7; index <= t2; ++index) EXPECT_EQ(joined[index].rgb, still.rgb) << index;
    for (int index = t2 + 14; index <= t3; ++index) {
        EXPECT_EQ(joined[index].rgb, b[index - t2].rgb) << index;
    }
    for (int index = t3 + 3; index < total; ++index) {
        EXPECT_EQ(joined[index].rgb, c[index - t3].rgb) << index;
    }
    // Mid-way through each transition the frame is neither clip's.
    const struct {
        int start, length;
        const Picture& from;
        const Picture& to;
    } middles[] = {{t1, 8, a[t1 + 4], still}, {t2, 15, still, b[7]}, {t3, 4, b[t3 - t2 + 2], c[2]}};
    for (const auto& middle : middles) {
        const Picture& frame = joined[middle.start + middle.length / 2];
        EXPECT_NE(frame.rgb, middle.from.rgb) << "transition at " << middle.start;
        EXPECT_NE(frame.rgb, middle.to.rgb) << "transition at " << middle.start;
    }
}

TEST_F(JoinManyClips, SoundCrossesEachJoinAndLastsAsLongAsThePicture) {
    MakeClips();
    ProgramResult result = Run(Concat(Concat(Clips(), Options()), {"--out", Path("joined.mp4")}));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    std::string output;
    ASSERT_EQ(RunFfmpegTool("ffprobe",
                            {"-v", "error", "-show_entries", "stream=duration", "-of", "csv=p=0", Path("joined.mp4")},
                            &output),
              0);
    const double video = std::atof(output.c_str());
    const double audio = std::atof(output.c_str() + output.find('\n') + 1);
    EXPECT_NEAR(video, 153 / 25.0, 1e-6) << output;
    EXPECT_NEAR(audio, video, 1024.0 / 48000) << output;
    // The first clip's tone, then silence under the still and the silent
    // clip, then the last clip's tone.
    EXPECT_GT(SoundLevelDecibels(Path("joined.mp4"), 0.2, 1.0, "max_volume"), -30);
    EXPECT_LT(SoundLevelDecibels(Path("joined.mp4"), 2.1, 1.9, "max_volume"), -60);
    EXPECT_GT(SoundLevelDecibels(Path("joined.mp4"), 5.0, 1.0, "max_volume"), -30);
}

struct ManyRefusal {
    const char* name;
    std::vector<std::string> options;
    std::string message;
};

TEST_F(JoinManyClips, RefusalsNameTheClipOrTheTransition) {
    MakeClips();
    const std::vector<ManyRefusal> rows = {
        {"TransitionsOverlapInTheStill",
         {"--frames", "20"},
         "clip 2 " + Path("still.png") + " lasts 1.20 s: transition 2 (" + Path("still.png") + " to " + Path("b.mkv") +
             ") would start at 0.40 s, before transition 1"},
        {"NoSuchTransition",
         {"--transition", "4:frames=3"},
         "--transition 4: the join of 4 clips has transitions 1 to 3"},
        {"NotATransitionOption", {"--transition", "2:fps=30"}, "'fps' is not an option one"},
        {"BadValueNamesTheTransition",
         {"--transition", "3:soft-edge=300"},
         "--transition 3: --soft-edge: 300 is out of range"},
        {"RegionPastTheFrame",
         {"--transition", "1:region=0,0,65,10"},
         "transition 1 (" + Path("a.mkv") + " to " + Path("still.png") + "): --region"},
        {"ClipTooShortForItsOwnTransition",
         {"--transition", "3:duration=2.4"},
         "clip 4 " + Path("c.mkv") + " lasts 2.00 s, shorter than the 2.40 s transition"},
    };
    for (const ManyRefusal& row : rows) {
        SCOPED_TRACE(row.name);
        ProgramResult result = Run(
            Concat(Concat(Concat(Clips(), {"--still-duration", "1.2", "--frames", "8"}), row.options),
                   {"--out", Path("refused.mkv")}));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.standardError.find(row.message), std::string::npos) << result.standardError;
    }
}

}  // namespace
