// The command line's parsing where the end-to-end table does not reach: an
// exact frame rate, "--" before join's clips, and the two spellings and two
// meanings of options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/zebhost/cli/options.h"

namespace {

bool Parse(std::vector<std::string> args, HostOptions* options, std::string* error) {
    args.insert(args.begin(), "zebhost");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

struct RateCase {
    const char* text;
    long long numerator;  // 0: refused
    long long denominator;
};

// The rate reaches ffmpeg as a fraction, so a decimal must not be rounded
// through a double, and a fraction must be kept in lowest terms.
TEST(FrameRateOption, IsKeptExactInLowestTerms) {
    const RateCase cases[] = {
        {"25", 25, 1},
        {"30000/1001", 30000, 1001},
        {"29.97", 2997, 100},
        {"50/2", 25, 1},
        {"0.5", 1, 2},
        {"1000", 1000, 1},
        {"23.976023976", 2997002997, 125000000},
        {"0", 0, 0},
        {"1001", 0, 0},
        {"2001/2", 0, 0},
        {"30000/0", 0, 0},
        {"1/2/3", 0, 0},
        {"-5", 0, 0},
        {"2e1", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {".", 0, 0},
        {"1234567890123456", 0, 0},
    };
    for (const RateCase& c : cases) {
        HostOptions options;
        std::string error;
        const bool parsed = Parse({"--fps", c.text}, &options, &error);
        if (c.numerator == 0) {
            EXPECT_FALSE(parsed) << c.text;
            EXPECT_EQ(error.rfind("--fps: ", 0), 0u) << c.text << ": " << error;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text << ": " << error;
        ASSERT_TRUE(options.fps.has_value()) << c.text;
        EXPECT_EQ(options.fps->numerator, c.numerator) << c.text;
        EXPECT_EQ(options.fps->denominator, c.denominator) << c.text;
    }
    EXPECT_EQ(RateText({30000, 1001}), "30000/1001");
    EXPECT_EQ(RateText({25, 1}), "25");
}

TEST(JoinOptions, DoubleDashEndsTheOptionsSoClipNamesMayStartWithADash) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"join", "--out", "joined.mp4", "--", "-a.mp4", "--b.mp4"}, &options, &error)) << error;
    EXPECT_EQ(options.outgoing, "-a.mp4");
    EXPECT_EQ(options.incoming, "--b.mp4");
    EXPECT_EQ(options.outputFile, "joined.mp4");
    EXPECT_FALSE(options.outputFolder.has_value());

    // After "--" even an option's name is a clip, here a third one.
    HostOptions late;
    EXPECT_FALSE(Parse({"join", "a.mp4", "--", "b.mp4", "--out"}, &late, &error));
    EXPECT_NE(error.find("'--out' is a third"), std::string::npos) << error;

    HostOptions dashed;
    EXPECT_FALSE(Parse({"join", "-a.mp4", "b.mp4", "--out", "j.mp4"}, &dashed, &error));
    EXPECT_NE(error.find("unknown option '-a.mp4'"), std::string::npos) << error;

    // Without join there are no clip names to end the options for.
    HostOptions transition;
    EXPECT_FALSE(Parse({"--", "a.png"}, &transition, &error));
    EXPECT_NE(error.find("'a.png' after --"), std::string::npos) << error;
}

TEST(TransitionOptions, BothSpellingsOfCentreAndOutAsAFolder) {
    for (const char* spelling : {"--centre", "--center"}) {
        HostOptions options;
        std::string error;
        ASSERT_TRUE(Parse({spelling, "0.25,0.75", "--out", "result"}, &options, &error)) << error;
        EXPECT_FLOAT_EQ(options.centreX, 0.25f) << spelling;
        EXPECT_FLOAT_EQ(options.centreY, 0.75f) << spelling;
        EXPECT_EQ(options.outputFolder.value_or(""), "result");
        EXPECT_TRUE(options.outputFile.empty());
    }
}

}  // namespace

// luma-map takes what a map depends on and nothing of a transition's
// frames or clips; --for belongs to it alone.
TEST(LumaMapOptions, TakeTheShapeTheHostAndTheFileAlone) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(
        Parse({"luma-map", "--size", "320x180", "--center", "0.2,0.7", "--reverse", "--for", "obs", "--out", "map.png"},
              &options, &error))
        << error;
    EXPECT_TRUE(options.lumaMap);
    EXPECT_EQ(options.lumaHost, LumaHost::Obs);
    EXPECT_EQ(options.outputFile, "map.png");
    EXPECT_FALSE(options.outputFolder.has_value());
    EXPECT_TRUE(options.reverse);

    HostOptions defaults;
    ASSERT_TRUE(Parse({"luma-map", "--size", "64x36", "--out", "map.pgm"}, &defaults, &error)) << error;
    EXPECT_EQ(defaults.lumaHost, LumaHost::Mlt);

    const std::vector<std::vector<std::string>> refused = {
        {"luma-map", "--out", "map.pgm"},
        {"luma-map", "--size", "64x36"},
        {"luma-map", "--size", "64x36", "--frames", "30", "--out", "map.pgm"},
        {"luma-map", "--size", "64x36", "--soft-edge", "4", "--out", "map.pgm"},
        {"luma-map", "--size", "64x36", "--for", "kdenlive", "--out", "map.pgm"},
        {"--for", "mlt", "--out", "folder"},
        {"join", "a.mp4", "b.mp4", "--for", "mlt", "--out", "j.mp4"},
    };
    for (const std::vector<std::string>& args : refused) {
        HostOptions refusedOptions;
        error.clear();
        EXPECT_FALSE(Parse(args, &refusedOptions, &error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
}
