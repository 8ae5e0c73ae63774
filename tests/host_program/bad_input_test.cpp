// Every kind of bad input, from a bad option to a broken image file: one
// line on standard error naming the problem, exit status 1 (a crash is not
// a refusal), and nothing left in the output folder. The broken files are
// made here, from a good PNG, JPEG and BMP, so that each row shows its one
// defect; the rows' single broken stills are also seeds of the image fuzzer.
#include <gtest/gtest.h>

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

#include "tests/host_program/broken_images.h"
#include "tests/host_program/host_fixture.h"
#include "tools/zebhost/images/image_file.h"
#ifndef _WIN32
#include "tests/host_program/test_videos.h"
#endif

namespace {

enum class Build { Both, WindowsOnly, NativeOnly };

// Writes one of a row's own files into the test's folder: bytes under a
// name, or a folder when the name ends in "/".
using WriteFile = std::function<void(const std::string& name, const Bytes& bytes)>;

struct BadInput {
    const char* name;
    // Appended to a good command line of 25 frames; later options override
    // earlier ones. A line starting with "join" is instead a join of two
    // clips into @joined.mp4, which the row's arguments complete.
    // "@" starts a path in the test's folder, "#" one beside zebhost.
    std::vector<std::string> args;
    const char* message;  // part of the expected error; "@" starts a path in the test's folder
    Build build = Build::Both;
    bool noFfmpeg = false;                                  // run with a PATH that holds no ffmpeg
    std::function<void(const WriteFile&)> files = nullptr;  // the row's own broken files
};

// The transition of the broken-file rows.
constexpr int kBrokenFileFrames = 5;

// A row whose --outgoing or --incoming is one broken file.
BadInput BrokenStill(const char* name, const char* role, const char* file, std::function<Bytes()> bytes,
                     const char* message) {
    BadInput row{name, {"--frames", std::to_string(kBrokenFileFrames), role, std::string("@") + file}, message};
    row.files = [file, bytes](const WriteFile& write) { write(file, bytes()); };
    return row;
}

// A row whose --incoming is the numbered sequence seq/000.png ... with the
// numbers given.
BadInput BrokenSequence(const char* name, std::vector<int> numbers, const char* message) {
    BadInput row{name, {"--frames", std::to_string(kBrokenFileFrames), "--incoming", "@seq/%03d.png"}, message};
    row.files = [numbers](const WriteFile& write) {
        for (int number : numbers) {
            char file[32];
            std::snprintf(file, sizeof file, "seq/%03d.png", number);
            write(file, EncodePng(IncomingClipPicture()));
        }
    };
    return row;
}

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
    {"centre_spelled_centre", {"--centre", "0.5,-1"}, "--centre: 0.5,-1 lies outside the picture"},
    {"centre_below_the_picture", {"--centre", "0.5,1.5"}, "--centre: 0.5,1.5 lies outside the picture"},
    {"centre_left_of_the_picture", {"--centre", "-0.5,0.5"}, "--centre: -0.5,0.5 lies outside the picture"},
    {"soft_edge_too_wide", {"--soft-edge", "300"}, "--soft-edge: 300 is out of range"},
    {"edge_profile_unknown", {"--edge-profile", "8"}, "--edge-profile: 8 is out of range"},
    {"region_past_frame", {"--region", "40,0,32,10"}, "reaches past the 64x48 frame"},
    {"unknown_renderer", {"--renderer", "gpu"}, "unknown renderer 'gpu'"},
    {"unknown_option", {"--colour", "red"}, "unknown option '--colour'"},
    {"missing_value", {"--out", "@result", "--frames"}, "--frames needs a value"},
    {"sequence_too_short",
     {"--outgoing", "@short/%03d.png"},
     "short/003.png (missing), the transition needs 25 images"},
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
    {"join_clip_shorter_than_transition",
     {"join", "@a.mkv", "@short.mkv", "--duration", "1"},
     "incoming clip",
     Build::NativeOnly},
    {"join_outgoing_start_too_late",
     {"join", "@a.mkv", "@b.mkv", "--outgoing-start", "1.5"},
     "too short for the 1.00 s transition",
     Build::NativeOnly},
    {"join_without_ffmpeg", {"join", "@a.mkv", "@b.mkv"}, "ffmpeg is not on PATH", Build::NativeOnly, true},
    {"join_output_folder_missing",
     {"join", "@a.mkv", "@b.mkv", "--out", "@missing/joined.mp4"},
     "folder",
     Build::NativeOnly},
    {"join_output_kind",
     {"join", "@a.mkv", "@b.mkv", "--out", "@joined.avi"},
     "writes .mp4, .mov or .mkv",
     Build::NativeOnly},
    {"join_duration_zero",
     {"join", "@a.mkv", "@b.mkv", "--duration", "0"},
     "--duration: 0 is out of range",
     Build::NativeOnly},
    {"join_duration_negative",
     {"join", "@a.mkv", "@b.mkv", "--duration", "-1"},
     "--duration: -1 is out of range",
     Build::NativeOnly},
    {"join_one_clip", {"join", "@a.mkv"}, "join needs two clips", Build::NativeOnly},
    {"join_without_out", {"join", "@a.mkv", "@b.mkv", "--out"}, "--out needs a value", Build::NativeOnly},
    BrokenStill(
        "png_signature_only", "--outgoing", "cut.png", [] { return Prefix(GoodPng(), 8); }, "cannot decode"),
    BrokenStill(
        "png_cut_in_header", "--outgoing", "cut.png", [] { return Prefix(GoodPng(), 20); }, "cannot decode"),
    BrokenStill(
        "png_cut_in_pixels", "--outgoing", "cut.png", [] { return Prefix(GoodPng(), GoodPng().size() / 2); },
        "cannot decode"),
    BrokenStill(
        "png_zero_width", "--outgoing", "zero.png", [] { return PngWithHeader(0, 48, 8, 2); }, "cannot decode"),
    BrokenStill(
        "png_zero_height", "--outgoing", "zero.png", [] { return PngWithHeader(64, 0, 8, 2); }, "cannot decode"),
    BrokenStill(
        "png_huge", "--outgoing", "huge.png", [] { return PngWithHeader(100000, 100000, 8, 2); }, "cannot decode"),
    BrokenStill(
        "png_bit_depth_3", "--outgoing", "depth.png", [] { return PngWithHeader(64, 48, 3, 2); }, "cannot decode"),
    BrokenStill(
        "png_palette_of_16_bits", "--outgoing", "depth.png", [] { return PngWithHeader(64, 48, 16, 3); },
        "cannot decode"),
    // The reader quotes an unknown chunk's type in its reason; the line
    // breaks must not reach the message.
    BrokenStill(
        "png_critical_chunk_of_line_breaks", "--outgoing", "chunk.png", [] { return PngWithChunk("\n\n\n\n"); },
        "(???? PNG chunk not known)"),
    // The reader would write past its table.
    BrokenStill(
        "jpeg_huffman_table_over_256_codes", "--outgoing", "table.jpg", [] { return JpegWithHuffmanCount(255); },
        "(Huffman table 0 lists 258 codes, at most 256 fit)"),
    // The reader would set aside the declared length before finding it missing.
    BrokenStill(
        "png_data_chunk_longer_than_file", "--outgoing", "long.png",
        [] {
            Bytes png = GoodPng();
            PutBigEndian32(png, kPngDataChunk, 1000000);
            return png;
        },
        "(file is cut short: chunk IDAT of 1000000 bytes, "),
    // The reader fills missing scan data with grey.
    BrokenStill(
        "jpeg_cut_in_scan", "--outgoing", "cut.jpg", [] { return Prefix(GoodJpeg(), GoodJpeg().size() - 40); },
        "(file is cut short: no end-of-image marker)"),
    // The reader would decode with a table it never filled.
    BrokenStill("jpeg_scan_naming_undefined_table", "--outgoing", "table.jpg", JpegScanNamingTable2,
                "(a scan uses DC Huffman table 2, which the file does not define)"),
    BrokenStill(
        "jpeg_huge_on_little_scan_data", "--outgoing", "huge.jpg", [] { return JpegClaimingSize(60000, 60000); },
        "bytes of scan data cannot hold 60000x60000 pixels)"),
    BrokenStill(
        "bmp_cut_in_header", "--outgoing", "cut.bmp", [] { return Prefix(GoodBmp(), 30); }, "cannot decode"),
    BrokenStill(
        "bmp_cut_in_pixels", "--outgoing", "cut.bmp", [] { return Prefix(GoodBmp(), GoodBmp().size() / 2); },
        "(file is cut short: 4581 of 9216 bytes of pixel data)"),
    // The image reader accepts these as images without pixels.
    BrokenStill(
        "bmp_zero_width", "--outgoing", "zero.bmp", [] { return BmpWith(18, 0, 4); }, "zero.bmp has no pixels (0x48)"),
    BrokenStill(
        "bmp_zero_height", "--outgoing", "zero.bmp", [] { return BmpWith(22, 0, 4); }, "zero.bmp has no pixels (64x0)"),
    BrokenStill(
        "bmp_huge", "--outgoing", "huge.bmp",
        [] {
            Bytes bmp = BmpWith(18, 100000, 4);
            PutLittleEndian(bmp, 22, 100000, 4);
            return bmp;
        },
        "cannot decode"),
    BrokenStill(
        "bmp_bit_count_7", "--outgoing", "depth.bmp", [] { return BmpWith(28, 7, 2); }, "cannot decode"),
    BrokenStill(
        "bmp_bit_count_0", "--outgoing", "depth.bmp", [] { return BmpWith(28, 0, 2); }, "cannot decode"),
    {"folder_instead_of_image",
     {"--frames", std::to_string(kBrokenFileFrames), "--incoming", "@folder.png"},
     "cannot read",
     Build::Both,
     false,
     [](const WriteFile& write) { write("folder.png/", {}); }},
    // The sequence ends at its first gap.
    BrokenSequence("sequence_with_gap", {0, 1, 2, 4, 5},
                   "@seq/%03d.png stops at @seq/003.png (missing), the transition needs 5 images"),
    BrokenSequence("sequence_gap_after_the_first", {0, 2, 3, 4, 5},
                   "@seq/%03d.png stops at @seq/001.png (missing), the transition needs 5 images"),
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

    void WriteOwnFiles(const BadInput& bad) const {
        if (!bad.files) return;
        bad.files([this](const std::string& name, const Bytes& bytes) {
            std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
            if (name.back() == '/') return;
            std::ofstream(Path(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        });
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

    std::string ExpandPaths(const std::string& text) const {
        std::string expanded;
        for (char c : text) expanded += c == '@' ? Path("") : std::string(1, c);
        return expanded;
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
    WriteOwnFiles(bad);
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

    EXPECT_EQ(result.exitCode, 1) << "a crash, an accepted input or another failure: " << result.standardError;
    const std::string& error = result.standardError;
    EXPECT_EQ(error.rfind("zebhost: ", 0), 0u) << error;
    EXPECT_NE(error.find(ExpandPaths(bad.message)), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(std::filesystem::exists(Path("result"))) << "output folder left behind";
    EXPECT_FALSE(std::filesystem::exists(Path("joined.mp4"))) << "joined video left behind";
    EXPECT_FALSE(std::filesystem::exists(Path("missing"))) << "output folder made";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// The table's single broken stills are also seeds of the image fuzzer, as
// tests/fuzz/images/seeds/table-*; this keeps them the table's current
// bytes. With ZEBHOST_WRITE_TABLE_SEEDS=1 in the environment it writes them.
class HostTableSeedTest : public ZebhostTest {};

TEST_F(HostTableSeedTest, FuzzSeedsAreTheTablesStills) {
    const bool writeSeeds = std::getenv("ZEBHOST_WRITE_TABLE_SEEDS") != nullptr;
    int stills = 0;
    for (const BadInput& bad : kBadInputs) {
        if (!bad.files) continue;
        std::vector<std::pair<std::string, Bytes>> written;
        bad.files([&written](const std::string& name, const Bytes& bytes) {
            if (name.back() != '/') written.emplace_back(name, bytes);
        });
        if (written.size() != 1) continue;  // a folder or a sequence
        ++stills;
        const std::string seed = std::string(ZEBHOST_IMAGE_SEEDS) + "/table-" + bad.name +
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

}  // namespace
