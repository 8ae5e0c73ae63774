// Transitions rendered by MLT's melt with the module found through
// FREI0R_PATH, driven as an editor drives them: the progress and the centre
// animated by keyframes, from the command line and from a project file of
// the kind Kdenlive writes. Two colour clips, written as PNG files.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r_module.h"
#include "stb_image.h"
#include "tests/support/melt_command.h"

namespace {

namespace fs = std::filesystem;

// The profile's aspect and description lines and the project file below repeat this size as
// literals, so a change here has to be made there too.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// One frame lasts 0.04 seconds, which is how the clock times of the project file below turn into
// frame numbers.
constexpr int kFramesPerSecond = 25;

bool MeltAvailable() { return std::system("command -v melt >/dev/null 2>&1") == 0; }

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture ReadPng(const fs::path& file) {
    Picture picture;
    int channels = 0;
    // The final 3 asks for three bytes per pixel whatever the file holds; channels receives the
    // file's own count and is not used further. The buffer belongs to stb_image, so it is copied
    // and then freed.
    unsigned char* pixels = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!pixels) {
        ADD_FAILURE() << "cannot read " << file << ": " << stbi_failure_reason();
        return picture;
    }
    picture.rgb.assign(pixels, pixels + std::size_t(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return picture;
}

enum class Colour { Red, Blue, Other };

// The match is exact, with no tolerance: a pixel blended from both clips, such as 128, 0, 127, is
// Other. The hard edge check relies on this, since red and blue together must then make up the
// whole picture.
Colour ColourAt(const Picture& picture, std::size_t pixel) {
    const unsigned char* p = &picture.rgb[pixel * 3];
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return Colour::Red;
    if (p[0] == 0 && p[1] == 0 && p[2] == 255) return Colour::Blue;
    return Colour::Other;
}

long Count(const Picture& picture, Colour colour) {
    long count = 0;
    for (std::size_t k = 0; k < picture.rgb.size() / 3; ++k) count += ColourAt(picture, k) == colour;
    return count;
}

// Pixels where the frame differs from the .zeb's mask for the same
// progress and centre: red where the outgoing clip shows, blue elsewhere.
long MaskMismatches(const Picture& picture, float progress, float centreX, float centreY) {
    // The first argument, false, selects the FPU renderer. Its mask is bottom-up while the PNG's
    // rows run from the top, so it is flipped before the pixels are compared by index.
    const std::vector<std::uint8_t> mask = FlipRows(ZebMask(false, kWidth, kHeight, progress, centreX, centreY, false),
                                                    kWidth, kHeight);
    // A picture of the wrong size gives -1, which a test that expects 0 mismatches cannot take for
    // a match.
    if (mask.size() != std::size_t(kWidth) * kHeight || picture.rgb.size() != mask.size() * 3) return -1;
    // A mask byte of 0xFF calls for red and any other byte for blue, so a blended pixel counts as
    // a mismatch either way.
    long mismatches = 0;
    for (std::size_t k = 0; k < mask.size(); ++k)
        mismatches += ColourAt(picture, k) != (mask[k] == 0xFF ? Colour::Red : Colour::Blue);
    return mismatches;
}

// The centroid of the blue (revealed) pixels, in pixels from the top left.
struct Point {
    double x, y;
};
Point BlueCentroid(const Picture& picture) {
    double x = 0, y = 0, count = 0;
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < picture.width; ++column)
            if (ColourAt(picture, std::size_t(row) * picture.width + column) == Colour::Blue) {
                x += column, y += row, ++count;
            }
    // Without a blue pixel the division would be by zero. The point returned instead lies outside
    // the picture.
    if (count == 0) return {-1, -1};
    return {x / count, y / count};
}

// Gives each test a folder named after it, holding the profile, the log and the rendered frames.
// Transition builds the arguments for two colour clips and passes them to Run; a test with a
// project file calls Run itself.
class Melt : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MeltAvailable()) GTEST_SKIP() << "melt is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a module built with a sanitizer cannot load into a melt built without one";
#endif
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = fs::path(REVEAL_FREI0R_TEST_WORK_DIR) / "melt" / test->name();
        // Run collects every file in the frames folder, so pictures left from an earlier run of
        // the program would be counted as new ones.
        fs::remove_all(work_);
        fs::create_directories(work_ / "frames");
        // The stream closes at the end of SetUp, so the profile is complete on disk before a test
        // body starts melt.
        std::ofstream profile(work_ / "small.profile");
        profile << "description=160x120 25 fps\n"
                << "frame_rate_num=" << kFramesPerSecond << "\nframe_rate_den=1\n"
                << "width=" << kWidth << "\nheight=" << kHeight << "\n"
                << "progressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                << "display_aspect_num=4\ndisplay_aspect_den=3\ncolorspace=601\n";
    }

    // Runs melt on the given producers and options; returns the frames in order.
    std::vector<Picture> Run(const std::string& arguments) {
        // The arguments go into the shell line as they are, so the caller quotes anything with
        // spaces or semicolons. PNG with rgb24 stores full colour for each pixel without loss,
        // which the exact colour matches need. The log is overwritten by each run and holds the
        // latest one.
        const std::string command = "FREI0R_PATH='" + fs::path(REVEAL_FREI0R_MODULE).parent_path().string() +
                                    "' melt -silent -profile '" + (work_ / "small.profile").string() + "' " +
                                    arguments + " -consumer avformat:'" + (work_ / "frames").string() +
                                    "/frame%03d.png' vcodec=png pix_fmt=rgb24" + " > '" +
                                    (work_ / "melt.log").string() + "' 2>&1";
        // A failed run does not end the test here; the tests assert the number of pictures before
        // they index into them.
        EXPECT_EQ(RunMelt(command, work_ / "frames"), 0) << command;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(work_ / "frames")) files.push_back(entry.path());
        // A directory is listed in no particular order. The three-digit numbers make the order of
        // names the order of frames, as long as there are fewer than 1000.
        std::sort(files.begin(), files.end());
        std::vector<Picture> frames;
        for (const fs::path& file : files) frames.push_back(ReadPng(file));
        return frames;
    }

    // A red clip crossing to a blue one over the whole of both, the
    // transition given its properties as shell words.
    std::vector<Picture> Transition(int frames, const std::string& properties) {
        // The out points are inclusive: 25 frames run from 0 to 24.
        const std::string last = std::to_string(frames - 1);
        return Run("color:red out=" + last + " -track color:blue out=" + last +
                   " -transition frei0r.reveal in=0 out=" + last + " a_track=0 b_track=1 " + properties);
    }

    fs::path work_;
};

TEST_F(Melt, KeyframedPositionRunsTheTransitionOverItsWholeLength) {
    // The shorter length comes first, because both rounds write to the same folder: the 60 frames
    // replace the 25 and add to them. In the other order the picture count would depend on the
    // folder being emptied in between.
    for (int frames : {25, 60}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        // Keyframe -1 counts from the end and means the last frame, so the same string fits both
        // lengths. Renderer 1 is "fpu", the one MaskMismatches compares with.
        const std::vector<Picture> pictures = Transition(frames, "position='0=0;-1=1' renderer=1");
        ASSERT_EQ(pictures.size(), std::size_t(frames)) << "see " << (work_ / "melt.log");
        const long all = long(kWidth) * kHeight;
        ASSERT_EQ(pictures.front().width, kWidth);
        ASSERT_EQ(pictures.front().height, kHeight);
        EXPECT_EQ(Count(pictures.front(), Colour::Red), all) << "the first frame is the outgoing clip";
        EXPECT_EQ(Count(pictures.back(), Colour::Blue), all) << "the last frame is the incoming clip";
        // Every frame between is part open, and the opening never shrinks.
        long before = 0;
        // The first and last frames are left out, as each shows a single colour and would fail the
        // strict bounds below.
        for (int k = 1; k + 1 < frames; ++k) {
            const long blue = Count(pictures[k], Colour::Blue);
            EXPECT_GT(blue, 0) << "frame " << k;
            EXPECT_LT(blue, all) << "frame " << k;
            EXPECT_GE(blue, before) << "frame " << k;
            EXPECT_EQ(Count(pictures[k], Colour::Red) + blue, all) << "a hard edge, frame " << k;
            before = blue;
        }
        // An opening that never shrinks could still stand still, so this asks for real growth
        // between the second frame and the last but one.
        EXPECT_GT(Count(pictures[frames - 2], Colour::Blue), Count(pictures[1], Colour::Blue));
        // The middle frame is the .zeb's mask at the keyframes' progress.
        const int middle = frames / 2;
        // The last frame has progress 1, so the divisor is frames - 1: 12 / 24 = 0.5 for 25 frames
        // and 30 / 59, about 0.508, for 60.
        const float progress = static_cast<float>(double(middle) / (frames - 1));
        EXPECT_EQ(MaskMismatches(pictures[middle], progress, 0.5f, 0.5f), 0);
    }
}

TEST_F(Melt, KeyframedCentreMovesTheShape) {
    const int frames = 25;
    // The quotes keep a name with a space in one shell word. The first equals sign ends the
    // property's name and the rest is its keyframes. The progress stays at 0.3, so only the centre
    // changes from frame to frame.
    const std::vector<Picture> pictures = Transition(frames,
                                                     "position=0.3 'centre x=0=0.25;-1=0.75' 'centre y=0=0.7;-1=0.3'");
    ASSERT_EQ(pictures.size(), std::size_t(frames)) << "see " << (work_ / "melt.log");
    for (int k = 0; k < frames; k += 6) {
        // At frame 6, t is 0.25 and the centre is expected at x = 0.375 x 159, about 59.6, and y =
        // 0.6 x 119 = 71.4. The tolerance of 6 pixels leaves room for a shape whose centroid is
        // not exactly its centre.
        const double t = double(k) / (frames - 1);
        const Point centroid = BlueCentroid(pictures[k]);
        EXPECT_NEAR(centroid.x, (0.25 + 0.5 * t) * (kWidth - 1), 6.0) << "frame " << k;
        EXPECT_NEAR(centroid.y, (0.7 - 0.4 * t) * (kHeight - 1), 6.0) << "frame " << k;
    }
    // Frame 12 has t = 0.5, where both keyframed coordinates pass through 0.5, so the whole frame
    // can be compared with a centred mask.
    EXPECT_EQ(MaskMismatches(pictures[12], 0.3f, 0.5f, 0.5f), 0);
}

// Two producers on two tracks and the transition between them, its
// progress and centre keyframed in clock time as the editor writes them.
TEST_F(Melt, RendersAProjectOfTheKindKdenliveWrites) {
    std::ofstream project(work_ / "project.mlt");
    // At 25 frames a second, 1.960 is frame 49, so the project has 50 frames. The blank covers the
    // 10 frames before the transition, which runs from frame 10 to frame 34. Its keyframe times
    // count from its own start: 0.960 is its frame 24, the last. The blue clip's 40 frames after
    // the blank fill the second track to the end.
    project << R"(<?xml version="1.0" encoding="utf-8"?>
<mlt LC_NUMERIC="C" version="7.12.0" producer="main_bin">
 <profile description="160x120 25 fps" width="160" height="120" progressive="1" sample_aspect_num="1"
   sample_aspect_den="1" display_aspect_num="4" display_aspect_den="3" frame_rate_num="25" frame_rate_den="1"
   colorspace="601"/>
 <producer id="producer0" in="00:00:00.000" out="00:00:01.960">
  <property name="length">50</property>
  <property name="eof">pause</property>
  <property name="resource">0xff0000ff</property>
  <property name="mlt_service">color</property>
  <property name="kdenlive:clipname">Red</property>
 </producer>
 <producer id="producer1" in="00:00:00.000" out="00:00:01.960">
  <property name="length">50</property>
  <property name="eof">pause</property>
  <property name="resource">0x0000ffff</property>
  <property name="mlt_service">color</property>
  <property name="kdenlive:clipname">Blue</property>
 </producer>
 <playlist id="playlist0">
  <entry producer="producer0" in="00:00:00.000" out="00:00:01.960"/>
 </playlist>
 <playlist id="playlist1">
  <blank length="00:00:00.400"/>
  <entry producer="producer1" in="00:00:00.000" out="00:00:01.560"/>
 </playlist>
 <tractor id="tractor0" in="00:00:00.000" out="00:00:01.960">
  <track producer="playlist0"/>
  <track producer="playlist1"/>
  <transition id="transition0" in="00:00:00.400" out="00:00:01.360">
   <property name="a_track">0</property>
   <property name="b_track">1</property>
   <property name="mlt_service">frei0r.reveal</property>
   <property name="kdenlive_id">frei0r.reveal</property>
   <property name="position">00:00:00.000=0;00:00:00.960=1</property>
   <property name="centre x">00:00:00.000=0.3;00:00:00.960=0.7</property>
   <property name="centre y">0.5</property>
   <property name="reverse">0</property>
   <property name="soft edge">0</property>
   <property name="renderer">1</property>
  </transition>
 </tractor>
</mlt>
)";
    // Closing writes out what is still buffered; the stream lives to the end of the test, and melt
    // reads the file before that.
    project.close();
    const std::vector<Picture> pictures = Run("'" + (work_ / "project.mlt").string() + "'");
    ASSERT_EQ(pictures.size(), 50u) << "see " << (work_ / "melt.log");
    const long all = long(kWidth) * kHeight;
    // Red until the transition, blue after it.
    EXPECT_EQ(Count(pictures[5], Colour::Red), all);
    // Progress is still 0 on the first keyframe, so the frame is all red although the blue clip
    // has already started on its track.
    EXPECT_EQ(Count(pictures[10], Colour::Red), all) << "the transition's first frame";
    EXPECT_EQ(Count(pictures[34], Colour::Blue), all) << "the transition's last frame";
    EXPECT_EQ(Count(pictures[45], Colour::Blue), all);
    // Its middle: progress 0.5, the centre half way from 0.3 to 0.7.
    EXPECT_EQ(MaskMismatches(pictures[22], 0.5f, 0.5f, 0.5f), 0);
    // These are the transition's frames 4 and 20, with the centre at about 0.37 and 0.63 of the
    // width. Both lie inside the transition, where part of the picture is blue.
    const Point early = BlueCentroid(pictures[14]), late = BlueCentroid(pictures[30]);
    EXPECT_LT(early.x, late.x) << "the centre moves to the right";
}

}  // namespace
