// Every kind of bad input: a one-line error naming the problem, a non-zero
// exit, and nothing left in the output folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_program/host_fixture.h"

namespace {

struct BadInput {
    const char* name;
    // Appended to a good command line of 25 frames; later options override
    // earlier ones.
    // "@" starts a path in the test's folder, "#" one beside zebhost.
    std::vector<std::string> args;
    const char* message;  // part of the expected error
    bool windowsOnly = false;
};

#ifdef _WIN32
constexpr const char* kMissingModuleMessage = "cannot load module";
#else
constexpr const char* kMissingModuleMessage = "--module needs the Windows build";
#endif

const BadInput kBadInputs[] = {
    {"missing_file", {"--outgoing", "@missing.png"}, "cannot read"},
    {"undecodable_image", {"--incoming", "@junk.png"}, "cannot decode"},
    {"clip_sizes_differ", {"--incoming", "@small.png"}, "clip sizes differ: outgoing"},
    {"clip_not_the_given_size", {"--size", "32x32"}, "but --size asks for 32x32"},
    {"size_zero", {"--size", "0x48"}, "--size width: 0 is out of range"},
    {"size_huge", {"--size", "64x100000"}, "--size height: 100000 is out of range"},
    {"size_not_a_size", {"--size", "big"}, "is not WIDTHxHEIGHT"},
    {"one_frame", {"--frames", "1"}, "--frames: 1 is out of range"},
    {"frames_not_a_number", {"--frames", "ten"}, "is not a whole number"},
    {"duration_too_short", {"--duration", "0.01"}, "gives 0 frames"},
    {"frames_and_duration", {"--frames", "5", "--duration", "2"}, "either --frames or --duration"},
    {"centre_not_a_number", {"--center", "middle,top"}, "--center: 'middle,top' is not two numbers"},
    {"centre_outside", {"--center", "1.5,0.5"}, "outside the picture"},
    {"centre_spelled_centre", {"--centre", "0.5,-1"}, "--centre: 0.5,-1 lies outside the picture"},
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
    {"module_lacks_export", {"--module", "#zebrc.dll"}, "lacks the export zbDLLGetEffInfo", true},
};

void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.name; }

class BadInputTest : public ZebhostTest, public ::testing::WithParamInterface<BadInput> {
protected:
    void WriteFixtures() const {
        WriteStandardClips();
        WritePicture("small.png", OutgoingClipPicture(32, 24));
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
    }

    std::string Expand(const std::string& arg) const {
        if (!arg.empty() && arg[0] == '@') return Path(arg.substr(1));
        if (!arg.empty() && arg[0] == '#') return ZebhostFolder() + arg.substr(1);
        return arg;
    }
};

TEST_P(BadInputTest, FailsWithOneLineAndWritesNothing) {
    const BadInput& bad = GetParam();
#ifndef _WIN32
    if (bad.windowsOnly) GTEST_SKIP() << "needs the Windows build, which loads modules";
#endif
    WriteFixtures();
    std::vector<std::string> args = {"--outgoing", Path("out.png"), "--incoming", Path("in.png"),
                                     "--out", Path("result"), "--no-video", "--masks"};
    for (const std::string& arg : bad.args) args.push_back(Expand(arg));

    ProgramResult result = Run(args);

    EXPECT_NE(result.exitCode, 0);
    const std::string& error = result.standardError;
    EXPECT_EQ(error.rfind("zebhost: ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(std::filesystem::exists(Path("result"))) << "output folder left behind";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
