// zebhost's checks of image files before they are decoded, on their own:
// what they refuse and what they must let through.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "tests/host_program/broken_images.h"
#include "tests/host_program/host_fixture.h"
#include "tools/zebhost/images/bmp_check.h"
#include "tools/zebhost/images/image_file.h"

namespace {

// The check for BMP rows cut short, on its own: it must refuse every BMP
// that lacks even one byte of its rows and pass every complete one.
struct BmpLength {
    const char* name;
    std::function<Bytes()> bytes;
    const char* reason;  // nullptr: the file passes
};

const BmpLength kBmpLengths[] = {
    {"complete", [] { return GoodBmp(); }, nullptr},
    {"one_byte_short", [] { return Prefix(GoodBmp(), GoodBmp().size() - 1); },
     "file is cut short: 9215 of 9216 bytes of pixel data"},
    {"top_down_one_byte_short", [] { return Prefix(BmpWith(22, std::uint32_t(-48), 4), GoodBmp().size() - 1); },
     "file is cut short: 9215 of 9216 bytes of pixel data"},
    // 65 pixels of 1 bit: 9 bytes of pixels, padded to 12.
    {"one_bit_rows_padded",
     [] {
         Bytes bmp = BmpWith(18, 65, 4);
         PutLittleEndian(bmp, 28, 1, 2);
         return Prefix(bmp, 54 + 12 * 48 - 1);
     },
     "file is cut short: 575 of 576 bytes of pixel data"},
    {"pixel_offset_past_the_end", [] { return BmpWith(10, 100000, 4); },
     "file is cut short: 0 of 9216 bytes of pixel data"},
    // Compressed rows have no fixed length; the image reader judges those.
    {"run_length_compressed_not_judged", [] { return Prefix(BmpWith(30, 1, 4), 100); }, nullptr},
    {"header_cut_not_judged", [] { return Prefix(GoodBmp(), 24); }, nullptr},
};

void PrintTo(const BmpLength& length, std::ostream* out) { *out << length.name; }

class HostBmpLengthTest : public ::testing::TestWithParam<BmpLength> {};

TEST_P(HostBmpLengthTest, RefusesRowsCutShortOnly) {
    const Bytes bytes = GetParam().bytes();
    std::string reason;
    const bool complete = BmpPixelDataComplete(bytes.data(), bytes.size(), &reason);
    if (GetParam().reason == nullptr) {
        EXPECT_TRUE(complete) << reason;
    } else {
        EXPECT_FALSE(complete);
        EXPECT_EQ(reason, GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostBmpLengthTest, ::testing::ValuesIn(kBmpLengths),
                         [](const ::testing::TestParamInfo<BmpLength>& info) { return std::string(info.param.name); });

class HostGoodBmpTest : public ZebhostTest {};

// The check passes a complete BMP on to the reader, which decodes it.
TEST_F(HostGoodBmpTest, CompleteBmpReadsAsItsPicture) {
    const Bytes bmp = GoodBmp();
    std::ofstream(Path("good.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    Picture picture;
    std::string error;
    ASSERT_TRUE(ReadImageFile(Path("good.bmp"), &picture, &error)) << error;
    EXPECT_EQ(picture.rgb, OutgoingClipPicture().rgb);
}

// What the checks before decoding must let through. Every seed of the image
// fuzzer that is not from the table above is a good file: PNGs of every
// colour type, 16-bit and interlaced ones, JPEGs of every chroma sampling
// and grey, BMPs of 1 to 32 bits.
TEST(HostGoodImageTest, EveryGoodSeedDecodes) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZEBHOST_IMAGE_SEEDS)) {
        if (entry.path().filename().string().rfind("table-", 0) == 0) continue;
        ++seeds;
        Picture picture;
        std::string error;
        int width = 0, height = 0;
        EXPECT_TRUE(ReadImageSize(entry.path().string(), &width, &height, &error)) << error;
        EXPECT_TRUE(ReadImageFile(entry.path().string(), &picture, &error)) << error;
        EXPECT_EQ(width, picture.width) << entry.path();
        EXPECT_EQ(height, picture.height) << entry.path();
    }
    EXPECT_GE(seeds, 20);
}

class HostGoodFileTest : public ZebhostTest {
protected:
    void Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// An image-data chunk of length zero is allowed; the reader would copy it
// from a null pointer, so it is left out before decoding.
TEST_F(HostGoodFileTest, PngWithEmptyDataChunkReadsAsItsPicture) {
    Bytes png = GoodPng();
    const Bytes empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    png.insert(png.begin() + kPngDataChunk, empty.begin(), empty.end());
    Write("empty.png", png);
    Picture picture;
    std::string error;
    ASSERT_TRUE(ReadImageFile(Path("empty.png"), &picture, &error)) << error;
    EXPECT_EQ(picture.rgb, OutgoingClipPicture().rgb);
}

// The reader gives top-down rows a negative height when only the size is
// read, as for a sequence's first image.
TEST_F(HostGoodFileTest, TopDownBmpSizeIsItsPicturesSize) {
    Write("top_down.bmp", BmpWith(22, std::uint32_t(-kClipHeight), 4));
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadImageSize(Path("top_down.bmp"), &width, &height, &error)) << error;
    EXPECT_EQ(width, kClipWidth);
    EXPECT_EQ(height, kClipHeight);
}

}  // namespace
