// Every kind of bad input: a one-line error naming the problem, a non-zero
// exit, and nothing left in the output folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_program/host_fixture.h"
#ifndef _WIN32
#include <cstdlib>

#include "tests/host_program/test_videos.h"
#endif

namespace {

enum class Build { Both, WindowsOnly, NativeOnly };

struct BadInput {
    const char* name;
    // Appended to a good command line of 25 frames; later options override
    // earlier ones. A line starting with "join" is instead a join of two
    // clips into @joined.mp4, which the row's arguments complete.
    // "@" starts a path in the test's folder, "#" one beside zebhost.
    std::vector<std::string> args;
    const char* message;  // part of the expected error
    Build build = Build::Both;
    bool noFfmpeg = false;  // run with a PATH that holds no ffmpeg
};

#ifdef _WIN32
constexpr const char* kMissingModuleMessage = "cannot load module";
#else
constexpr const char* kMissingModuleMessage = "--module needs the Windows build";
#endif

const BadInput kBadInputs[] = {
    {"missing_file", {"--outgoing", "@missing.png"}, "cannot read"},
    {"undecodable_image", {"--incoming", "@junk.png"}, "cannot decode"},
    {"size_zero", {"--size", "0x48"}, "--size width: 0 is out of range"},
    {"size_huge", {"--size", "64x100000"}, "--size height: 100000 is out of range"},
    {"size_not_a_size", {"--size", "big"}, "is not WIDTHxHEIGHT"},
    {"one_frame", {"--frames", "1"}, "--frames: 1 is out of range"},
    {"frames_not_a_number", {"--frames", "ten"}, "is not a whole number"},
    {"duration_too_short", {"--duration", "0.01"}, "gives 0 frames"},
    {"frames_and_duration", {"--frames", "5", "--duration", "2"}, "either --frames or --duration"},
    {"centre_not_a_number", {"--center", "middle,top"}, "--center: 'middle,top' is not two numbers"},
    {"centre_outside", {"--center", "1.5,0.5"}, "outside the picture"},
    {"soft_edge_too_wide", {"--soft-edge", "300"}, "--soft-edge: 300 is out of range"},
    {"edge_profile_unknown", {"--edge-profile", "8"}, "--edge-profile: 8 is out of range"},
    {"region_past_frame", {"--region", "40,0,32,10"}, "reaches past the 64x48 frame"},
    {"unknown_renderer", {"--renderer", "gpu"}, "unknown renderer 'gpu'"},
    {"unknown_option", {"--colour", "red"}, "unknown option '--colour'"},
    {"missing_value", {"--out", "@result", "--frames"}, "--frames needs a value"},
    {"sequence_too_short", {"--outgoing", "@short/%03d.png"}, "short/003.png (missing), the transition needs 25 images"},
    {"sequence_missing", {"--outgoing", "@none/%03d.png"}, "no outgoing image matches"},
    {"sequence_bad_pattern", {"--outgoing", "@short/%s.png"}, "exactly one number conversion"},
    // Frames 0 to 2 are written before image 3 turns out to be broken.
    {"sequence_image_broken", {"--frames", "5", "--incoming", "@broken/%d.png"}, "cannot decode"},
    {"module_missing", {"--module", "@missing.zeb"}, kMissingModuleMessage},
    {"module_lacks_export", {"--module", "#zebrc.dll"}, "lacks the export zbDLLGetEffInfo", Build::WindowsOnly},
    {"fit_unknown", {"--fit", "zoom"}, "--fit: unknown mode 'zoom'"},
    {"outgoing_start_negative", {"--outgoing-start", "-2"}, "--outgoing-start: '-2' is not a time"},
    {"video_on_windows", {"--incoming", "@a.mkv"}, "use the native build for video files", Build::WindowsOnly},
    {"join_on_windows", {"join", "@a.mkv", "@b.mkv"}, "run the native build", Build::WindowsOnly},
    {"video_unreadable", {"--incoming", "@junk.mp4"}, "ffmpeg cannot read incoming clip", Build::NativeOnly},
    {"video_without_ffmpeg", {"--incoming", "@b.mkv"}, "ffmpeg is not on PATH", Build::NativeOnly, true},
    {"join_unreadable_clip", {"join", "@junk.mp4", "@b.mkv"}, "ffmpeg cannot read outgoing clip", Build::NativeOnly},
    {"join_missing_clip", {"join", "@a.mkv", "@none.mp4"}, "cannot read incoming clip", Build::NativeOnly},
    {"join_clip_shorter_than_transition", {"join", "@a.mkv", "@short.mkv", "--duration", "1"},
     "incoming clip", Build::NativeOnly},
    {"join_outgoing_start_too_late", {"join", "@a.mkv", "@b.mkv", "--outgoing-start", "1.5"},
     "too short for the 1.00 s transition", Build::NativeOnly},
    {"join_without_ffmpeg", {"join", "@a.mkv", "@b.mkv"}, "ffmpeg is not on PATH", Build::NativeOnly, true},
    {"join_output_folder_missing", {"join", "@a.mkv", "@b.mkv", "--out", "@missing/joined.mp4"},
     "folder", Build::NativeOnly},
    {"join_output_kind", {"join", "@a.mkv", "@b.mkv", "--out", "@joined.avi"}, "writes .mp4, .mov or .mkv", Build::NativeOnly},
    {"join_duration_zero", {"join", "@a.mkv", "@b.mkv", "--duration", "0"}, "--duration: 0 is out of range", Build::NativeOnly},
    {"join_duration_negative", {"join", "@a.mkv", "@b.mkv", "--duration", "-1"}, "--duration: -1 is out of range", Build::NativeOnly},
    {"join_one_clip", {"join", "@a.mkv"}, "join needs two clips", Build::NativeOnly},
    {"join_without_out", {"join", "@a.mkv", "@b.mkv", "--out"}, "--out needs a value", Build::NativeOnly},
};

void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

class BadInputTest : public ZebhostTest, public ::testing::WithParamInterface<BadInput> {
protected:
    void WriteFixtures() const {
        WriteStandardClips();
        std::FILE* junk = std::fopen(Path("junk.png").c_str(), "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs("not an image at all", junk);
        std::fclose(junk);
        for (int number = 0; number < 3; ++number) {
            WritePicture("short/00" + std::to_string(number) + ".png", OutgoingClipPicture());
        }
        for (int number = 0; number < 5; ++number) {
            if (number != 3) WritePicture("broken/" + std::to_string(number) + ".png", IncomingClipPicture());
        }
        std::filesystem::copy_file(Path("junk.png"), Path("broken/3.png"));
        std::filesystem::copy_file(Path("junk.png"), Path("junk.mp4"));
    }

    // 2 s and 1.6 s clips, and one of 0.2 s.
    void WriteVideoFixtures() const {
#ifndef _WIN32
        MakeTestVideo(Path("a.mkv"), "testsrc=size=64x48:rate=25", 2.0, false);
        MakeTestVideo(Path("b.mkv"), "smptebars=size=80x40:rate=30", 1.6, true);
        MakeTestVideo(Path("short.mkv"), "testsrc=size=64x48:rate=25", 0.2, false);
#endif
    }

    std::string Expand(const std::string& arg) const {
        if (!arg.empty() && arg[0] == '@') return Path(arg.substr(1));
        if (!arg.empty() && arg[0] == '#') return ZebhostFolder() + arg.substr(1);
        return arg;
    }
};

TEST_P(BadInputTest, FailsWithOneLineAndWritesNothing) {
    const BadInput& bad = GetParam();
#ifdef _WIN32
    if (bad.build == Build::NativeOnly) GTEST_SKIP() << "needs the native build, which reads video";
#else
    if (bad.build == Build::WindowsOnly) GTEST_SKIP() << "about the Windows build";
#endif
    WriteFixtures();
    bool join = bad.args[0] == "join";
    std::vector<std::string> args;
    if (join) {
        if (bad.build != Build::WindowsOnly) WriteVideoFixtures();
        args = {"join", "--out", Path("joined.mp4")};
        for (std::size_t i = 1; i < bad.args.size(); ++i) args.push_back(Expand(bad.args[i]));
    } else {
        if (bad.build == Build::NativeOnly) WriteVideoFixtures();
        args = {"--outgoing", Path("out.png"), "--incoming", Path("in.png"),
                "--out",      Path("result"),  "--no-video", "--masks"};
        for (const std::string& arg : bad.args) args.push_back(Expand(arg));
    }

#ifndef _WIN32
    // A PATH of only the test's folder, which holds no ffmpeg.
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    if (bad.noFfmpeg) setenv("PATH", std::filesystem::absolute(folder_).c_str(), 1);
#endif
    ProgramResult result = Run(args);
#ifndef _WIN32
    if (bad.noFfmpeg) setenv("PATH", path.c_str(), 1);
#endif

    EXPECT_NE(result.exitCode, 0);
    const std::string& error = result.standardError;
    EXPECT_EQ(error.rfind("zebhost: ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(std::filesystem::exists(Path("result"))) << "output folder left behind";
    EXPECT_FALSE(std::filesystem::exists(Path("joined.mp4"))) << "joined video left behind";
    EXPECT_FALSE(std::filesystem::exists(Path("missing"))) << "output folder made";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
