// zebhost given broken image files: cut short, impossible sizes, wrong bit
// depths, a folder in place of an image, a numbered sequence with a gap.
// Each must end in one clear line on standard error, exit status 1 (not a
// crash) and no output at all. The files are made here, from a good PNG
// and a good BMP, so that each case shows its one defect.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/host_program/host_fixture.h"
#include "tools/zebhost/images/bmp_check.h"
#include "tools/zebhost/images/image_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFrames = 5;

void PutBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A good PNG of the standard outgoing clip. Its header chunk: width at 16,
// height at 20, bit depth at 24, colour type at 25, checksum at 29.
Bytes GoodPng() { return EncodePng(OutgoingClipPicture()); }

// The PNG with its header rewritten, checksum included, so that only the
// header's values are wrong.
Bytes PngWithHeader(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType) {
    Bytes png = GoodPng();
    PutBigEndian32(png, 16, width);
    PutBigEndian32(png, 20, height);
    png[24] = bitDepth;
    png[25] = colourType;
    PutBigEndian32(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

// The good PNG with a chunk inserted after the header chunk, checksum
// included. A type whose first letter is not lower case is a critical chunk
// the reader must know.
Bytes PngWithChunk(const std::string& type) {
    Bytes png = GoodPng();
    Bytes chunk(12, 0);
    for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(type[i]);
    PutBigEndian32(chunk, 8, Crc32(chunk.data() + 4, 4));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// A good baseline JPEG, 17 x 11 with 4:2:0 chroma, made by ffmpeg (one of
// the image fuzzer's seeds; stb's JPEG writer shifts negative values, which
// the sanitizer build refuses).
Bytes GoodJpeg() {
    std::ifstream in(std::string(ZEBHOST_IMAGE_SEEDS) + "/jpeg-yuvj420p.jpg", std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The good JPEG with the last of the sixteen code counts of its first
// Huffman table (the segment after the first 0xFF 0xC4) set to count.
Bytes JpegWithHuffmanCount(std::uint8_t count) {
    Bytes jpeg = GoodJpeg();
    for (std::size_t at = 0; at + 21 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC4) {
            jpeg[at + 20] = count;
            break;
        }
    }
    return jpeg;
}

// The good JPEG with its frame header (after 0xFF 0xC0) claiming another size.
Bytes JpegClaimingSize(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = GoodJpeg();
    for (std::size_t at = 0; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 5] = std::uint8_t(height >> 8);
            jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8);
            jpeg[at + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

// The good JPEG with its scan naming DC and AC table 2 for its first
// component; the file defines tables 0 and 1.
Bytes JpegScanNamingTable2() {
    Bytes jpeg = GoodJpeg();
    for (std::size_t at = 0; at + 7 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
            jpeg[at + 6] = 0x22;
            break;
        }
    }
    return jpeg;
}

// The good PNG's chunks: the header chunk at 8, one image-data chunk at 33.
constexpr std::size_t kPngDataChunk = 33;

Bytes Prefix(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A 24-bit bottom-up BMP of the standard outgoing clip: file header (14
// bytes), BITMAPINFOHEADER (width at 18, height at 22, bit count at 28,
// compression at 30), then the padded rows.
Bytes GoodBmp() {
    const Picture picture = OutgoingClipPicture();
    const std::size_t rowBytes = (std::size_t(picture.width) * 3 + 3) / 4 * 4;
    Bytes bmp(54 + rowBytes * picture.height, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLittleEndian(bmp, 2, std::uint32_t(bmp.size()), 4);
    PutLittleEndian(bmp, 10, 54, 4);
    PutLittleEndian(bmp, 14, 40, 4);
    PutLittleEndian(bmp, 18, std::uint32_t(picture.width), 4);
    PutLittleEndian(bmp, 22, std::uint32_t(picture.height), 4);
    PutLittleEndian(bmp, 26, 1, 2);
    PutLittleEndian(bmp, 28, 24, 2);
    PutLittleEndian(bmp, 34, std::uint32_t(rowBytes * picture.height), 4);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = picture.rgb.data() + std::size_t(picture.height - 1 - y) * picture.width * 3;
        std::uint8_t* row = bmp.data() + 54 + std::size_t(y) * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
    }
    return bmp;
}

Bytes BmpWith(std::size_t at, std::uint32_t value, int width) {
    Bytes bmp = GoodBmp();
    PutLittleEndian(bmp, at, value, width);
    return bmp;
}

struct BrokenInput {
    const char* name;
    // Writes the broken input into the test's folder and returns the
    // --outgoing or --incoming argument that names it.
    std::function<std::string(const std::function<void(const std::string&, const Bytes&)>& write,
                              const std::function<std::string(const std::string&)>& path)>
        make;
    const char* role;     // "--outgoing" or "--incoming"
    const char* message;  // part of the expected error line; "@" starts a path in the test's folder
    // Set while zebhost is known to accept the input: the case is skipped
    // with this reason, and reported, until the reader refuses it.
    const char* knownDefect = nullptr;
};

// A still image file holding bytes.
auto Still(const char* file, std::function<Bytes()> bytes) {
    return [file, bytes](const auto& write, const auto& path) {
        write(file, bytes());
        return path(file);
    };
}

// A numbered sequence seq/000.png ... with the numbers given.
auto Sequence(std::vector<int> numbers) {
    return [numbers](const auto& write, const auto& path) {
        for (int number : numbers) {
            char name[32];
            std::snprintf(name, sizeof name, "seq/%03d.png", number);
            write(name, EncodePng(IncomingClipPicture()));
        }
        return path("seq/%03d.png");
    };
}

const BrokenInput kBrokenInputs[] = {
    {"png_signature_only", Still("cut.png", [] { return Prefix(GoodPng(), 8); }), "--outgoing", "cannot decode"},
    {"png_cut_in_header", Still("cut.png", [] { return Prefix(GoodPng(), 20); }), "--outgoing", "cannot decode"},
    {"png_cut_in_pixels", Still("cut.png", [] { return Prefix(GoodPng(), GoodPng().size() / 2); }), "--outgoing",
     "cannot decode"},
    {"png_zero_width", Still("zero.png", [] { return PngWithHeader(0, 48, 8, 2); }), "--outgoing", "cannot decode"},
    {"png_zero_height", Still("zero.png", [] { return PngWithHeader(64, 0, 8, 2); }), "--outgoing", "cannot decode"},
    {"png_huge", Still("huge.png", [] { return PngWithHeader(100000, 100000, 8, 2); }), "--outgoing",
     "cannot decode"},
    {"png_bit_depth_3", Still("depth.png", [] { return PngWithHeader(64, 48, 3, 2); }), "--outgoing",
     "cannot decode"},
    {"png_palette_of_16_bits", Still("depth.png", [] { return PngWithHeader(64, 48, 16, 3); }), "--outgoing",
     "cannot decode"},
    // The reader quotes an unknown chunk's type in its reason; the line
    // breaks must not reach the message.
    {"png_critical_chunk_of_line_breaks", Still("chunk.png", [] { return PngWithChunk("\n\n\n\n"); }),
     "--outgoing", "(???? PNG chunk not known)"},
    // The reader would write past its table.
    {"jpeg_huffman_table_over_256_codes", Still("table.jpg", [] { return JpegWithHuffmanCount(255); }),
     "--outgoing", "(Huffman table 0 lists 258 codes, at most 256 fit)"},
    // The reader would set aside the declared length before finding it missing.
    {"png_data_chunk_longer_than_file", Still("long.png", [] {
         Bytes png = GoodPng();
         PutBigEndian32(png, kPngDataChunk, 1000000);
         return png;
     }), "--outgoing", "(file is cut short: chunk IDAT of 1000000 bytes, "},
    // The reader fills missing scan data with grey.
    {"jpeg_cut_in_scan", Still("cut.jpg", [] { return Prefix(GoodJpeg(), GoodJpeg().size() - 40); }),
     "--outgoing", "(file is cut short: no end-of-image marker)"},
    // The reader would decode with a table it never filled.
    {"jpeg_scan_naming_undefined_table", Still("table.jpg", JpegScanNamingTable2), "--outgoing",
     "(a scan uses DC Huffman table 2, which the file does not define)"},
    {"jpeg_huge_on_little_scan_data", Still("huge.jpg", [] { return JpegClaimingSize(60000, 60000); }),
     "--outgoing", "bytes of scan data cannot hold 60000x60000 pixels)"},
    {"bmp_cut_in_header", Still("cut.bmp", [] { return Prefix(GoodBmp(), 30); }), "--outgoing", "cannot decode"},
    {"bmp_cut_in_pixels", Still("cut.bmp", [] { return Prefix(GoodBmp(), GoodBmp().size() / 2); }), "--outgoing",
     "(file is cut short: 4581 of 9216 bytes of pixel data)"},
    // The image reader accepts these as images without pixels.
    {"bmp_zero_width", Still("zero.bmp", [] { return BmpWith(18, 0, 4); }), "--outgoing", "zero.bmp has no pixels (0x48)"},
    {"bmp_zero_height", Still("zero.bmp", [] { return BmpWith(22, 0, 4); }), "--outgoing", "zero.bmp has no pixels (64x0)"},
    {"bmp_huge", Still("huge.bmp", [] {
         Bytes bmp = BmpWith(18, 100000, 4);
         PutLittleEndian(bmp, 22, 100000, 4);
         return bmp;
     }), "--outgoing", "cannot decode"},
    {"bmp_bit_count_7", Still("depth.bmp", [] { return BmpWith(28, 7, 2); }), "--outgoing", "cannot decode"},
    {"bmp_bit_count_0", Still("depth.bmp", [] { return BmpWith(28, 0, 2); }), "--outgoing", "cannot decode"},
    {"folder_instead_of_image",
     [](const auto&, const auto& path) {
         std::filesystem::create_directories(path("folder.png"));
         return path("folder.png");
     },
     "--incoming", "cannot read"},
    // The sequence ends at its first gap.
    {"sequence_with_gap", Sequence({0, 1, 2, 4, 5}), "--incoming",
     "@seq/%03d.png stops at @seq/003.png (missing), the transition needs 5 images"},
    {"sequence_gap_after_the_first", Sequence({0, 2, 3, 4, 5}), "--incoming",
     "@seq/%03d.png stops at @seq/001.png (missing), the transition needs 5 images"},
};

void PrintTo(const BrokenInput& input, std::ostream* out) { *out << input.name; }

class BrokenFileTest : public ZebhostTest, public ::testing::WithParamInterface<BrokenInput> {
protected:
    std::string ExpandPaths(const std::string& text) const {
        std::string expanded;
        for (char c : text) expanded += c == '@' ? Path("") : std::string(1, c);
        return expanded;
    }
};

TEST_P(BrokenFileTest, OneLineErrorNoCrashNoOutput) {
    const BrokenInput& broken = GetParam();
    if (broken.knownDefect != nullptr) GTEST_SKIP() << "known defect: " << broken.knownDefect;
    WriteStandardClips();
    const auto write = [this](const std::string& name, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const auto path = [this](const std::string& name) { return Path(name); };
    const std::string brokenArgument = broken.make(write, path);

    std::vector<std::string> args = {"--outgoing", Path("out.png"), "--incoming", Path("in.png"),
                                     "--frames", std::to_string(kFrames), "--out", Path("result"),
                                     "--no-video", "--masks", broken.role, brokenArgument};
    const ProgramResult result = Run(args);

    EXPECT_EQ(result.exitCode, 1) << "a crash or an accepted input: " << result.standardError;
    const std::string& error = result.standardError;
    EXPECT_EQ(error.rfind("zebhost: ", 0), 0u) << error;
    EXPECT_NE(error.find(ExpandPaths(broken.message)), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(std::filesystem::exists(Path("result"))) << "output folder left behind";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFileTest, ::testing::ValuesIn(kBrokenInputs),
                         [](const ::testing::TestParamInfo<BrokenInput>& info) {
                             return std::string(info.param.name);
                         });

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
    {"top_down_one_byte_short",
     [] { return Prefix(BmpWith(22, std::uint32_t(-48), 4), GoodBmp().size() - 1); },
     "file is cut short: 9215 of 9216 bytes of pixel data"},
    // 65 pixels of 1 bit: 9 bytes of pixels, padded to 12.
    {"one_bit_rows_padded",
     [] { Bytes bmp = BmpWith(18, 65, 4); PutLittleEndian(bmp, 28, 1, 2); return Prefix(bmp, 54 + 12 * 48 - 1); },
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
                         [](const ::testing::TestParamInfo<BmpLength>& info) {
                             return std::string(info.param.name);
                         });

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


// The table's broken still images are also seeds of the image fuzzer, as
// tests/fuzz/images/seeds/table-*; this keeps them the table's current
// bytes. With ZEBHOST_WRITE_TABLE_SEEDS=1 in the environment it writes them.
class HostTableSeedTest : public ZebhostTest {};

TEST_F(HostTableSeedTest, FuzzSeedsAreTheTablesStills) {
    const bool writeSeeds = std::getenv("ZEBHOST_WRITE_TABLE_SEEDS") != nullptr;
    int stills = 0;
    for (const BrokenInput& broken : kBrokenInputs) {
        std::vector<std::pair<std::string, Bytes>> written;
        const auto write = [&written](const std::string& name, const Bytes& bytes) {
            written.emplace_back(name, bytes);
        };
        broken.make(write, [this](const std::string& name) { return Path(name); });
        if (written.size() != 1) continue;  // a folder or a sequence
        ++stills;
        const std::string seed = std::string(ZEBHOST_IMAGE_SEEDS) + "/table-" + broken.name +
                                 std::filesystem::path(written[0].first).extension().string();
        const Bytes& bytes = written[0].second;
        if (writeSeeds) {
            std::ofstream(seed, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        std::ifstream in(seed, std::ios::binary);
        const Bytes stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(stored == bytes) << seed << " is not the table's file: run this test with "
                                     << "ZEBHOST_WRITE_TABLE_SEEDS=1 to rewrite it";
    }
    EXPECT_GT(stills, 0);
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
