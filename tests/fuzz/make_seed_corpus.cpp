// Writes the fuzzer's seed corpus: the records where the module's behaviour
// turns. With --check it compares the folder with what it would write.
//
//   reveal_fuzz_seeds DIR           write the seeds into DIR
//   reveal_fuzz_seeds --check DIR   non-zero unless DIR holds exactly them
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_case.h"

namespace {

using Seeds = std::map<std::string, FuzzCase>;

// Builds a frame record from the geometry and progress alone; whatever is not set here keeps the
// defaults of FrameCallCase, so the centre is 0.5, 0.5, no option is set and no fault is injected.
// Callers change single fields on the returned copy.
FrameCallCase Frame(std::int32_t biWidth, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    float progress) {
    FrameCallCase c;
    c.biWidth = biWidth;
    c.regionX = x;
    c.regionY = y;
    c.regionWidth = width;
    c.regionHeight = height;
    c.progress = progress;
    c.extraRows = 1;
    return c;
}

// The name is both the key in the map and the file name in the corpus folder. A name used twice
// replaces the earlier seed without notice, so names must stay unique across all groups.
void Add(Seeds& seeds, const std::string& name, const FrameCallCase& frameCall) {
    FuzzCase input;
    input.kind = CallKind::FrameCall;
    input.frameCall = frameCall;
    seeds[name] = input;
}

// Takes the record by value: cpuAnswer is overwritten in the copy, and the caller can go on
// changing its own record for the next seeds. One name becomes two files, such as end-0-sse and
// end-0-fpu.
void AddBothRenderers(Seeds& seeds, const std::string& name, FrameCallCase frameCall) {
    frameCall.cpuAnswer = 1;
    Add(seeds, name + "-sse", frameCall);
    frameCall.cpuAnswer = 0;
    Add(seeds, name + "-fpu", frameCall);
}

// The three strings fill texts[0] to texts[2], which stand for string resources 61, 62 and 63 in
// that order. The frame call part keeps its defaults.
void AddDescriptor(Seeds& seeds, const std::string& name, std::uint8_t flags, const std::string& name61,
                   const std::string& group62, const std::string& description63) {
    FuzzCase input;
    input.kind = CallKind::Descriptor;
    input.descriptor.flags = flags;
    input.descriptor.texts[0] = name61;
    input.descriptor.texts[1] = group62;
    input.descriptor.texts[2] = description63;
    seeds[name] = input;
}

// Builds the whole set in memory, so that writing and --check work from the same seeds. It must
// give the same result on every run, or a folder written earlier would no longer match.
Seeds MakeSeeds() {
    Seeds seeds;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    // The region covers columns 2 to 10 of 13, which leaves frame pixels on both sides of it.
    const FrameCallCase base = Frame(13, 2, 1, 9, 7, 0.3f);

    // End states, -0 among them, and the values just beside them.
    for (const auto& [name, progress] : std::map<std::string, float>{{"end-0", 0.0f},
                                                                     {"end-minus-0", -0.0f},
                                                                     {"end-1", 1.0f},
                                                                     {"near-0", 1e-7f},
                                                                     {"near-1", std::nextafter(1.0f, 0.0f)},
                                                                     {"above-1", std::nextafter(1.0f, 2.0f)}}) {
        // Seeds are kept by name and not by value, so 0.0 and -0.0 stay separate although they
        // compare equal.
        FrameCallCase c = base;
        c.progress = progress;
        AddBothRenderers(seeds, name, c);
    }
    // The band edges of the reveal percent, both directions.
    for (const auto& [name, progress] : std::map<std::string, float>{{"band-59", 0.59f},
                                                                     {"band-60", 0.6f},
                                                                     {"band-61", 0.61f},
                                                                     {"band-80", 0.8f},
                                                                     {"band-81", 0.81f},
                                                                     {"band-99", 0.99f},
                                                                     {"band-1", 0.01f}}) {
        FrameCallCase c = Frame(40, 3, 2, 32, 24, progress);
        AddBothRenderers(seeds, name, c);
        // The forward seeds are already stored as copies, so setting the bit now affects only the
        // -reverse pair.
        c.options = 0x01;
        AddBothRenderers(seeds, name + "-reverse", c);
    }
    // Numbers no host sends: not a number, infinite, huge, negative.
    for (const auto& [name, progress] : std::map<std::string, float>{{"progress-nan", nan},
                                                                     {"progress-infinite", infinity},
                                                                     {"progress-minus-infinite", -infinity},
                                                                     {"progress-largest", largest},
                                                                     {"progress-negative", -0.4f},
                                                                     {"progress-2", 2.0f}}) {
        FrameCallCase c = base;
        c.progress = progress;
        AddBothRenderers(seeds, name, c);
    }
    // Each pair is centre x, then centre y. The last three listed are ordinary positions within 0
    // to 1, there to move the centre off the middle along one axis or both.
    for (const auto& [name, centre] :
         std::map<std::string, std::pair<float, float>>{{"centre-far-left", {-1e6f, 0.5f}},
                                                        {"centre-far-below", {0.5f, 3e7f}},
                                                        {"centre-huge", {largest, -largest}},
                                                        {"centre-nan", {nan, nan}},
                                                        {"centre-infinite", {infinity, -infinity}},
                                                        {"centre-corner", {1.0f, 0.0f}},
                                                        {"centre-cx-0.7", {0.7f, 0.5f}},
                                                        {"centre-cy-0.3", {0.5f, 0.3f}}}) {
        // The region fills the frame's width, and 0.7 keeps progress away from both end states.
        FrameCallCase c = Frame(11, 0, 0, 11, 11, 0.7f);
        c.centerX = centre.first;
        c.centerY = centre.second;
        AddBothRenderers(seeds, name, c);
    }
    // Thin and tiny regions, a region against the right edge of the frame.
    AddBothRenderers(seeds, "width-1", Frame(5, 4, 0, 1, 9, 0.5f));
    AddBothRenderers(seeds, "height-1", Frame(9, 0, 3, 9, 1, 0.5f));
    AddBothRenderers(seeds, "one-pixel", Frame(1, 0, 0, 1, 1, 0.5f));
    // 2 + 5 = 7, so the region's last column is also the frame's last.
    AddBothRenderers(seeds, "right-edge", Frame(7, 2, 1, 5, 3, 0.7f));
    // 1024 x 4 and, in the next seed, 64 x 64 both come to 4096 pixels, the most the fuzzer keeps
    // a region to: once as a long strip, once as a square.
    AddBothRenderers(seeds, "strip-1024", Frame(1024, 0, 0, 1024, 4, 0.65f));
    AddBothRenderers(seeds, "full-64", Frame(64, 0, 0, 64, 64, 0.85f));
    // Records the module refuses or skips: negative, empty, over 2^31 - 1 bytes.
    AddBothRenderers(seeds, "negative-width", Frame(4, 0, 0, -1, 3, 0.5f));
    // A negative size together with a progress at an end state, so that both special cases meet in
    // one record.
    AddBothRenderers(seeds, "negative-height-end", Frame(4, 0, 0, 3, -2, 1.0f));
    // The product of the two sizes is positive, 2^62, and wraps to 0 in 32 bits, so the sign has
    // to be seen on the sizes themselves and not on their area.
    AddBothRenderers(seeds, "most-negative", Frame(4, 0, 0, INT32_MIN, INT32_MIN, 0.0f));
    AddBothRenderers(seeds, "empty-width", Frame(5, 1, 1, 0, 5, 0.5f));
    AddBothRenderers(seeds, "empty-height-end", Frame(5, 1, 1, 5, 0, 0.0f));
    // 65536 x 32768 is exactly 2^31, one byte over the limit.
    AddBothRenderers(seeds, "huge-area", Frame(65536, 0, 0, 65536, 32768, 0.5f));
    // The area still fits in 64 bits, but in 32 bits it would wrap to 1 and pass for a tiny mask.
    AddBothRenderers(seeds, "largest-area", Frame(INT32_MAX, 0, 0, INT32_MAX, INT32_MAX, 0.5f));
    // 46341 is the smallest side whose square is over the limit: 46341 x 46341 = 2147488281, while
    // 46340 x 46340 = 2147395600 is still below 2147483647.
    AddBothRenderers(seeds, "area-just-over-limit", Frame(46341, 0, 0, 46341, 46341, 0.5f));
    {
        FrameCallCase c = base;
        c.enabled = 0;
        AddBothRenderers(seeds, "disabled", c);
        // Disabled asks for result 1 and a negative size for -1; this record has both, which pins
        // down the one that wins.
        c.regionWidth = -5;
        AddBothRenderers(seeds, "disabled-negative", c);
    }
    // Host mask transform: by each trigger, failing, and every scratch fault.
    for (const auto& [name, transform] : std::map<std::string, std::pair<std::uint32_t, std::int32_t>>{
             {"transform-option", {0x10, 0}},
             {"transform-options-all", {0x71, 0}},
             {"transform-param", {0, 7}},
             {"transform-negative-param", {0, -3}},
             {"transform-too-wide", {0x10, 100000}},
             {"transform-most-negative-param", {0, INT32_MIN}},
             {"no-transform-bits", {0x88, 0}}}) {
        FrameCallCase c = Frame(20, 1, 1, 16, 12, 0.7f);
        // The pair holds the options first, then maskParam. 0x88 shares no bit with the 0x71 of
        // transform-options-all, so that seed has option bits set but no trigger.
        c.options = transform.first;
        c.maskParam = transform.second;
        c.hostValue = 0xC0FFEE;
        AddBothRenderers(seeds, name, c);
        c.faults = kFailTransformBit;
        AddBothRenderers(seeds, name + "-fails", c);
    }
    // The low two bits pick the failing allocation, the next two the failing lock. 0x06 is thus
    // allocation 2 with lock 1, and 0x09 allocation 1 with lock 2. The names carry the value in
    // decimal.
    for (std::uint8_t faults : {0x01, 0x02, 0x04, 0x08, 0x06, 0x09}) {
        FrameCallCase c = Frame(12, 1, 0, 10, 8, 0.45f);
        c.faults = faults;
        AddBothRenderers(seeds, "fault-" + std::to_string(faults), c);
        // The first pair has neither option bits nor a parameter; a non-zero maskParam repeats the
        // same faults with the transform triggered.
        c.maskParam = 1;
        AddBothRenderers(seeds, "fault-" + std::to_string(faults) + "-transform", c);
    }
    {
        // Added singly, because AddBothRenderers would overwrite cpuAnswer with 1 and 0. In 0x100
        // the low byte is zero although the whole number is not.
        FrameCallCase c = base;
        c.cpuAnswer = -7;
        Add(seeds, "cpu-answer-negative", c);
        c.cpuAnswer = 0x100;
        Add(seeds, "cpu-answer-large", c);
    }

    AddDescriptor(seeds, "descriptor-texts", 0, "Reveal", "Shapes", "Opens an irregular shape");
    AddDescriptor(seeds, "descriptor-null-record", kNullRecordBit, "a", "b", "c");
    AddDescriptor(seeds, "descriptor-null-module", kNullModuleBit, "a", "b", "c");
    // 0x7 shifted by 2 is 0x1C, which sets the missing bit of all three texts.
    AddDescriptor(seeds, "descriptor-missing", 0x7 << kMissingTextShift, "a", "b", "c");
    // Each text is longer than its counterpart in the exact-fit seed below: 30 against 19, 40
    // against 24 and 200 against 128 characters.
    AddDescriptor(seeds, "descriptor-long", 0, std::string(30, 'N'), std::string(40, 'G'), std::string(200, 'D'));
    AddDescriptor(seeds, "descriptor-exact-fit", 0, std::string(19, 'n'), std::string(24, 'g'), std::string(128, 'd'));
    // The length 5 must be given, since a string made from the bare literal would end at the zero
    // after "ab".
    AddDescriptor(seeds, "descriptor-empty-and-embedded-zero", 0, "", std::string("ab\0cd", 5), "\xff\x80 high bytes");
    return seeds;
}

// A file that cannot be opened gives an empty vector and no error; in the check it then differs
// from the seed's bytes and is reported like a changed one.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Exit codes: 0 when the seeds are written or match, 1 when the check finds differences, 2 for
// wrong usage.
int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!(argc == 2 || check)) {
        std::fprintf(stderr, "usage: %s [--check] DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[argc - 1]);
    const Seeds seeds = MakeSeeds();
    if (!check) {
        std::filesystem::create_directories(folder);
        for (const auto& [name, input] : seeds) {
            const std::vector<std::uint8_t> bytes = EncodeFuzzCase(input);
            // Binary mode keeps bytes that look like line ends unchanged on Windows. The temporary
            // stream closes the file at the end of the statement. Files under other names stay in
            // the folder.
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::printf("wrote %zu seeds into %s\n", seeds.size(), folder.string().c_str());
        return 0;
    }
    // Counts over both passes: the first finds seeds that are missing or changed, the second finds
    // entries that no seed accounts for. Neither stops at the first difference, so one run lists
    // them all.
    int differences = 0;
    for (const auto& [name, input] : seeds) {
        if (ReadFile(folder / name) != EncodeFuzzCase(input)) {
            std::fprintf(stderr, "seed %s is missing or out of date\n", name.c_str());
            ++differences;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (seeds.count(entry.path().filename().string()) == 0) {
            std::fprintf(stderr, "%s is no seed of this generator\n", entry.path().string().c_str());
            ++differences;
        }
    }
    if (differences > 0) std::fprintf(stderr, "regenerate with: reveal_fuzz_seeds %s\n", folder.string().c_str());
    // The count itself is not returned, because many systems keep only the low 8 bits of an exit
    // code and 256 differences would read as success.
    return differences > 0 ? 1 : 0;
}
