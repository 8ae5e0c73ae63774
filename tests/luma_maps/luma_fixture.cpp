/*
 * Produces luma maps as files and the data to judge them by. A map comes either from the zebhost
 * tool, run through the shell, or from percent levels rounded to 16-bit codes in this process;
 * both go into a folder the caller supplies. The expected picture at one progress is taken from
 * the mask kernel as one open or closed flag per pixel, top row first, and compared by counting
 * differences. The readers signal bad input through an empty or shorter result, so callers must
 * check sizes.
 */
#include "luma_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "render/build_mask.h"
#include "tools/zebhost/luma/luma_map_file.h"
#include "tools/zebhost/luma/reveal_levels.h"
#include "tests/support/melt_command.h"

namespace fs = std::filesystem;

// Must be called from a running test, whose name it uses. Parameterized names contain slashes,
// which would otherwise nest folders. Whatever an earlier run left in the folder is deleted.
fs::path TestFolder(const std::string& suite) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '-';
    const fs::path folder = fs::path(REVEAL_LUMA_TEST_WORK_DIR) / suite / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Input comes from /dev/null so that the command cannot wait for the terminal. The log path stands
// in single quotes and so must not contain one.
bool RunCommand(const std::string& command, const fs::path& log) {
    const std::string line = command + " </dev/null >'" + log.string() + "' 2>&1";
    return std::system(line.c_str()) == 0;
}

bool RunMeltCommand(const std::string& command, const fs::path& output, const fs::path& log) {
    return RunMelt(command + " </dev/null >'" + log.string() + "' 2>&1", output) == 0;
}

namespace {

std::string CaseName(const MapCase& map) {
    char name[96];
    std::snprintf(name, sizeof name, "%dx%d-%g-%g-%s", map.width, map.height, double(map.centreX), double(map.centreY),
                  map.reverse ? "closing" : "opening");
    return name;
}

}  // namespace

fs::path MakeMap(const MapCase& map, LumaHost host, const fs::path& folder) {
    const fs::path file = folder / (CaseName(map) + "-" + LumaHostName(host) + LumaMapExtension(host));
    const std::string command = std::string("'") + ZEBHOST_PATH + "' luma-map --size " + std::to_string(map.width) +
                                "x" + std::to_string(map.height) + " --centre " + std::to_string(map.centreX) + "," +
                                std::to_string(map.centreY) + (map.reverse ? " --reverse" : "") + " --for " +
                                LumaHostName(host) + " --out '" + file.string() + "'";
    // A failed command marks the test as failed but does not end it, so the path is returned even
    // if no map was written.
    EXPECT_TRUE(RunCommand(command, file.string() + ".log")) << command;
    return file;
}

fs::path MakeRoundedMap(const MapCase& map, LumaHost host, const fs::path& folder) {
    const LevelRequest request{map.width, map.height, map.centreX, map.centreY, map.reverse, Renderer::Sse};
    std::vector<std::uint8_t> levels;
    std::string error;
    EXPECT_TRUE(RevealLevels(request, &levels, &error)) << error;
    std::vector<std::uint16_t> codes(levels.size());
    // Level 50 gives 32767.5, which lround takes away from zero to 32768. Levels of 100 and more
    // are pinned to 65535, as a larger product would not fit 16 bits.
    for (std::size_t k = 0; k < levels.size(); ++k)
        codes[k] = levels[k] >= 100 ? 65535 : std::uint16_t(std::lround(levels[k] * 65535.0 / 100.0));
    const fs::path file = folder / (CaseName(map) + "-rounded" + LumaMapExtension(host));
    const std::vector<std::uint8_t> bytes = EncodeLumaMap(host, map.width, map.height, codes);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

std::vector<bool> MaskOpening(const MapCase& map, float progress) {
    const std::size_t width = std::size_t(map.width), height = std::size_t(map.height);
    // At either end the answer is uniform and the kernel is not asked.
    if (progress <= 0.0f || progress >= 1.0f) return std::vector<bool>(width * height, progress >= 1.0f);
    std::vector<std::uint8_t> mask(width * height);
    const MaskRequest request{map.width, map.height, progress, map.centreX, map.centreY, map.reverse};
    BuildMask(MaskKernelOf(Renderer::Sse, Evaluation::Fast), request, mask.data());
    // With height 3, picture row 0 reads mask row 2. Only a byte of exactly 0x00 counts as open.
    std::vector<bool> opening(mask.size());
    // The mask's row 0 is the picture's bottom row.
    for (std::size_t row = 0; row < height; ++row)
        for (std::size_t column = 0; column < width; ++column)
            opening[row * width + column] = mask[(height - 1 - row) * width + column] == 0x00;
    return opening;
}

// A partial frame at the end is dropped, and a file that cannot be opened gives no frames.
// frameBytes must be above 0, since reading nothing would keep succeeding.
std::vector<std::vector<std::uint8_t>> ReadFrames(const fs::path& file, std::size_t frameBytes) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> frame(frameBytes);
    while (in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frameBytes))) frames.push_back(frame);
    return frames;
}

long DifferingPixels(const std::vector<bool>& opening, const std::vector<bool>& mask) {
    long differing = 0;
    for (std::size_t k = 0; k < mask.size(); ++k) differing += opening[k] != mask[k];
    return differing;
}

std::vector<std::uint16_t> ReadPgm16(const fs::path& file, int* width, int* height) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> *width >> *height >> maximum;
    // Takes the single whitespace byte that ends the header; the extraction above stops in front
    // of it, and leaving it would shift each code by a byte.
    in.get();
    if (!in || magic != "P5" || maximum != 65535) return {};
    std::vector<std::uint16_t> codes(std::size_t(*width) * std::size_t(*height));
    for (std::uint16_t& code : codes) {
        const int high = in.get(), low = in.get();
        // The high byte comes first: 0x80 then 0x01 gives 32769.
        code = std::uint16_t((high << 8) | low);
    }
    // Reading past the end fails the stream, so a file cut short yields no codes at all.
    return in ? codes : std::vector<std::uint16_t>{};
}
