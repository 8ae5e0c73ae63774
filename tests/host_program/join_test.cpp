// zebhost join end to end on clips made here with ffmpeg: which frames the
// joined video holds, and its sound. The clips and the joined video are
// lossless, so frames compare exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <signal.h>

#include "tests/host_program/host_fixture.h"
#include "tests/host_program/test_videos.h"
#include "tools/zebhost/output/output_files.h"

namespace {

namespace fs = std::filesystem;

using ZebhostJoin = ZebhostTest;

// Outgoing: 2 s of 64x48 at 25 frames/s, silent. Incoming: 1.6 s of 80x40 at
// 30 frames/s with a tone, so it is scaled (letterboxed) and resampled.
constexpr int kWidth = 64, kHeight = 48;
constexpr int kOutgoingFrames = 50, kIncomingFrames = 40;  // at 25 frames/s
constexpr int kTransitionFrames = 10;                      // 0.4 s
constexpr int kTransitionStart = kOutgoingFrames - kTransitionFrames;

class JoinClips : public ZebhostJoin {
protected:
    void MakeClips() {
        MakeTestVideo(Path("a.mkv"), "testsrc=size=64x48:rate=25", 2.0, false);
        MakeTestVideo(Path("b.mkv"), "smptebars=size=80x40:rate=30", 1.6, true);
    }
    // The clips' frames at 25 frames/s in the 64x48 frame, by the test's own
    // arithmetic: the outgoing clip as it is; the incoming one resampled, and
    // 80x40 fitted as 64x32 between bars of 8 rows.
    std::vector<Picture> OutgoingFrames() { return ReadVideoFrames(Path("a.mkv"), "", kWidth, kHeight); }
    std::vector<Picture> IncomingFrames() {
        return ReadVideoFrames(Path("b.mkv"), "fps=25,scale=64:32:flags=bicubic,pad=64:48:0:8:black,format=rgb24",
                               kWidth, kHeight);
    }
};

TEST_F(JoinClips, OutgoingThenTheModulesFramesThenIncoming) {
    MakeClips();
    ProgramResult result = Run({"join", Path("a.mkv"), Path("b.mkv"), "--duration", "0.4", "--centre", "0.3,0.6",
                                "--out", Path("joined.mkv")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;

    std::vector<Picture> joined = ReadVideoFrames(Path("joined.mkv"), "", kWidth, kHeight);
    std::vector<Picture> outgoing = OutgoingFrames();
    std::vector<Picture> incoming = IncomingFrames();
    ASSERT_EQ(outgoing.size(), static_cast<std::size_t>(kOutgoingFrames));
    ASSERT_EQ(incoming.size(), static_cast<std::size_t>(kIncomingFrames));
    ASSERT_EQ(joined.size(), static_cast<std::size_t>(kTransitionStart + kIncomingFrames));

    // Progress 0 and 1 are the clips' own frames, so these ranges include
    // the transition's first and last frames.
    for (int index = 0; index <= kTransitionStart; ++index) {
        EXPECT_EQ(joined[index].rgb, outgoing[index].rgb) << "frame " << index;
    }
    for (int index = kTransitionFrames - 1; index < kIncomingFrames; ++index) {
        EXPECT_EQ(joined[kTransitionStart + index].rgb, incoming[index].rgb) << "incoming frame " << index;
    }
    // The incoming clip is letterboxed: 80x40 fits as 64x32 between bars.
    EXPECT_EQ(PixelAt(joined.back(), 32, 3)[0] + PixelAt(joined.back(), 32, 3)[1], 0);

    // A middle frame against the module's own frame for the same two
    // pictures and progress, rendered from stills.
    const int middle = kTransitionFrames / 2;
    WritePicture("a_middle.png", outgoing[kTransitionStart + middle]);
    WritePicture("b_middle.png", incoming[middle]);
    ProgramResult still = Run({"--outgoing", Path("a_middle.png"), "--incoming", Path("b_middle.png"), "--frames",
                               std::to_string(kTransitionFrames), "--centre", "0.3,0.6", "--out", Path("still"),
                               "--no-video"});
    ASSERT_EQ(still.exitCode, 0) << still.standardError;
    char name[64];
    std::snprintf(name, sizeof name, "still/frames/frame_%04d.png", middle);
    const Picture& frame = joined[kTransitionStart + middle];
    EXPECT_EQ(frame.rgb, ReadPicture(name).rgb);
    EXPECT_NE(frame.rgb, outgoing[kTransitionStart + middle].rgb);
    EXPECT_NE(frame.rgb, incoming[middle].rgb);
}

// The loudest sample from `from` on for `length` seconds, in dB (ffmpeg's
// sine source is at -18 dB).
double LoudestDecibels(const std::string& path, double from, double length) {
    return SoundLevelDecibels(path, from, length, "max_volume");
}

TEST_F(JoinClips, SoundLastsAsLongAsTheVideoSilenceThenTheTone) {
    MakeClips();
    ProgramResult result = Run(
        {"join", Path("a.mkv"), Path("b.mkv"), "--duration", "0.4", "--out", Path("joined.mp4")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    double video = StreamSeconds(Path("joined.mp4"), "v:0");
    double audio = StreamSeconds(Path("joined.mp4"), "a:0");
    EXPECT_NEAR(video, (kTransitionStart + kIncomingFrames) / 25.0, 1e-6);
    EXPECT_NEAR(audio, video, 0.05) << "audio stream missing or of another length";
    // The outgoing clip has no sound: silence until the crossfade; then the
    // incoming clip's tone.
    EXPECT_LT(LoudestDecibels(Path("joined.mp4"), 0.0, 1.5), -60);
    EXPECT_GT(LoudestDecibels(Path("joined.mp4"), 2.2, 1.0), -30);
}

TEST_F(JoinClips, OutgoingStartPlacesTheTransitionAndSizeAndFitApply) {
    MakeClips();
    ProgramResult result = Run({"join", Path("a.mkv"), Path("b.mkv"), "--frames", "6", "--outgoing-start", "0.4",
                                "--size", "40x40", "--fit", "fill", "--out", Path("joined.mkv")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    // 10 frames of the outgoing clip, 6 of the transition, then the rest.
    std::vector<Picture> joined = ReadVideoFrames(Path("joined.mkv"), "", 40, 40);
    ASSERT_EQ(joined.size(), static_cast<std::size_t>(10 + kIncomingFrames));
    // 64x48 fills 40x40 as 53x40, 6 columns cropped on the left.
    std::vector<Picture> outgoing = ReadVideoFrames(Path("a.mkv"),
                                                    "scale=53:40:flags=bicubic,crop=40:40:6:0,format=rgb24", 40, 40);
    ASSERT_GE(outgoing.size(), 11u);
    EXPECT_EQ(joined[9].rgb, outgoing[9].rgb);
    EXPECT_EQ(joined[10].rgb, outgoing[10].rgb);  // progress 0
    EXPECT_NE(joined[12].rgb, outgoing[12].rgb);  // the shape has opened
}

// A phone's portrait clip is stored on its side with a rotation; ffmpeg
// turns its frames upright, and the frame size follows.
TEST_F(JoinClips, RotatedClipGivesItsUprightSize) {
    MakeClips();
    std::string errorText;
    // ffmpeg 5 writes the rotation only when copying a stream.
    ASSERT_EQ(RunFfmpegTool("ffmpeg",
                            {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
                             "-c:v", "libx264", Path("landscape.mp4")},
                            nullptr, &errorText),
              0)
        << errorText;
    ASSERT_EQ(RunFfmpegTool("ffmpeg",
                            {"-nostdin", "-v", "error", "-i", Path("landscape.mp4"), "-c", "copy", "-metadata:s:v:0",
                             "rotate=90", Path("portrait.mp4")},
                            nullptr, &errorText),
              0)
        << errorText;
    ProgramResult result = Run(
        {"join", Path("portrait.mp4"), Path("b.mkv"), "--duration", "0.4", "--out", Path("joined.mkv")});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_NE(result.standardOutput.find("joined 55 frames of 48x64"), std::string::npos) << result.standardOutput;
    EXPECT_EQ(ReadVideoFrames(Path("joined.mkv"), "", 48, 64).size(), 55u);
}

// Without join, a video clip gives the transition's frames only: by
// default the outgoing clip's last frames, the incoming clip's first.
TEST_F(JoinClips, VideoClipsWithoutJoinGiveTheTransitionFrames) {
    MakeClips();
    ProgramResult result = Run({"--outgoing", Path("a.mkv"), "--incoming", Path("b.mkv"), "--frames", "5", "--out",
                                Path("result"), "--no-video"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    std::vector<Picture> outgoing = OutgoingFrames();
    std::vector<Picture> incoming = IncomingFrames();
    ASSERT_EQ(outgoing.size(), static_cast<std::size_t>(kOutgoingFrames));
    ASSERT_GE(incoming.size(), 5u);
    EXPECT_EQ(ResultFrame(0).rgb, outgoing[kOutgoingFrames - 5].rgb);
    EXPECT_EQ(ResultFrame(4).rgb, incoming[4].rgb);
}

// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) or Ctrl-\\ (SIGQUIT) halfway through a join: the status a shell gives a
// program that the signal ended, one line, and nothing left in the folder
// (neither the video nor its temporary file). The clips are long enough that
// the join is still running when its temporary file appears.
TEST_F(ZebhostJoin, StopSignalMidwayLeavesNothing) {
    MakeTestVideo(Path("long_a.mkv"), "testsrc=size=320x240:rate=25", 60.0, false);
    MakeTestVideo(Path("long_b.mkv"), "smptebars=size=320x240:rate=25", 2.0, false);
    const std::string out = Path("joined.mp4"), partial = TemporaryName(out);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        long pid = StartZebhost({"join", Path("long_a.mkv"), Path("long_b.mkv"), "--out", out}, folder_);
        ASSERT_GT(pid, 0);
        auto writing = [&partial] {
            std::error_code code;
            return fs::is_regular_file(partial, code) && fs::file_size(partial, code) > 0;
        };
        for (int wait = 0; wait < 3000 && !writing(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(writing()) << "the join never started writing";
        kill(static_cast<pid_t>(pid), signal);
        ProgramResult result = FinishZebhost(pid, folder_);

        EXPECT_EQ(result.exitCode, 128 + signal) << result.standardError;
        EXPECT_NE(result.standardError.find("interrupted by"), std::string::npos) << result.standardError;
        EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
            << result.standardError;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(partial));
    }
}

}  // namespace
