/*
 * Gives a test its own empty folder, the synthetic clips to put there and the means to read
 * zebhost's results back. SetUp chooses the folder before the test body runs, and the other
 * members build their paths on it. A test writes the standard clips first, then runs with
 * StandardArgs, and only then reads frames or masks from result/.
 */
#include "tests/host_program/host_fixture.h"

#include <cstdio>
#include <filesystem>

#include "tools/zebhost/images/image_file.h"
#include "tools/zebhost/output/output_files.h"

Picture OutgoingClipPicture(int width, int height) {
    Picture picture;
    ResizePicture(&picture, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = PixelAt(&picture, x, y);
            // At the default 64 x 48 the codes end at 252 and 235, so they fit a byte. From column
            // 64 or row 52 on they wrap, and positions are no longer unique.
            pixel[0] = static_cast<std::uint8_t>(x * 4);
            pixel[1] = static_cast<std::uint8_t>(y * 5);
            pixel[2] = 30;
        }
    }
    return picture;
}

Picture IncomingClipPicture(int width, int height) {
    Picture picture;
    ResizePicture(&picture, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = PixelAt(&picture, x, y);
            pixel[0] = static_cast<std::uint8_t>(255 - x * 4);
            pixel[1] = static_cast<std::uint8_t>(255 - y * 5);
            pixel[2] = 230;
        }
    }
    return picture;
}

Picture FlatPicture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Picture picture;
    ResizePicture(&picture, width, height);
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        picture.rgb[i] = red;
        picture.rgb[i + 1] = green;
        picture.rgb[i + 2] = blue;
    }
    return picture;
}

bool SamePixel(const Picture& a, const Picture& b, int x, int y) {
    const std::uint8_t* p = PixelAt(a, x, y);
    const std::uint8_t* q = PixelAt(b, x, y);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

void ZebhostTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would make nested folders:
    // "Table/Suite.Case/0" becomes "Table_Suite.Case_0".
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    folder_ = "zebhost_work/" + name;
    // Files left by an earlier run must not pass for this run's results. Nothing is removed
    // afterwards, so the folder can still be inspected.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

void ZebhostTest::WritePicture(const std::string& name, const Picture& picture) const {
    OutputFiles outputs;
    std::string error;
    // Lets name contain subfolders, which need not exist yet.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    // ASSERT leaves only this function; the calling test goes on unless it checks for the failure
    // itself.
    ASSERT_TRUE(WriteFileAtomically(&outputs, Path(name), EncodePng(picture), &error)) << error;
}

Picture ZebhostTest::ReadPicture(const std::string& name) const {
    Picture picture;
    std::string error;
    // ASSERT needs a function that returns void, so a failed read is recorded with EXPECT and the
    // caller still gets a picture, whose content it must not rely on.
    EXPECT_TRUE(ReadImageFile(Path(name), &picture, &error)) << error;
    return picture;
}

void ZebhostTest::WriteStandardClips() const {
    WritePicture("out.png", OutgoingClipPicture());
    WritePicture("in.png", IncomingClipPicture());
}

std::vector<std::string> ZebhostTest::StandardArgs(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--outgoing", Path("out.png"), "--incoming",   Path("in.png"), "--frames",
                                     "5",          "--out",         Path("result"), "--no-video"};
    // Extra arguments come after the standard ones, in the order given.
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

Picture ZebhostTest::ResultFrame(int index) const {
    char name[64];
    // Numbers are padded to four digits, so index 3 reads frame_0003.png.
    std::snprintf(name, sizeof name, "result/frames/frame_%04d.png", index);
    return ReadPicture(name);
}

Picture ZebhostTest::ResultMask(int index) const {
    char name[64];
    std::snprintf(name, sizeof name, "result/masks/mask_%04d.png", index);
    return ReadPicture(name);
}
