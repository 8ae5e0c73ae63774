// Loads the built module as a host does, from a folder that also holds the
// stand-in host DLLs, and calls both exports through GetProcAddress.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "host/eff_frame_params.h"
#include "host/eff_info.h"
#include "tests/support/host_frames.h"
#include "tests/support/loaded_module.h"

namespace {

// Fills the record before the call, so that a byte the module leaves alone can be told from one it
// sets.
constexpr unsigned char kMarker = 0xA5;
// Longer than the last value checked, which ends at byte 268, so that a write past it lands in
// marked bytes and shows.
constexpr std::size_t kHostRecordBytes = 300;

// Calls function(a, b, c) with the stack pointer at `misalignment` modulo 16
// at the call, as a host built without 16-byte stack alignment may.
__attribute__((noinline)) std::int32_t CallWithStackMisaligned(void* function, std::uint32_t misalignment,
                                                               std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // [0] padding below the 16-byte boundary, [1..3] arguments, [4] target.
    const std::uint32_t padding = (16 - (misalignment + 12) % 16) % 16;
    // The three pushes take 12 bytes, and the padding makes up the rest. For misalignment 8 it is
    // (16 - 20 % 16) % 16 = 12: 24 bytes below a 16-byte boundary is 8 modulo 16.
    volatile std::uint32_t block[5] = {padding, a, b, c, reinterpret_cast<std::uint32_t>(function)};
    std::int32_t result;
    // The old stack pointer waits in esi, which a called function must preserve, and is put back
    // from there, so it does not matter whether the target removes its own arguments. The block is
    // read through edi because esp moves with every push, and the arguments go on last to first.
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl 0(%%edi), %%esp\n\t"
        "pushl 12(%%edi)\n\t"
        "pushl 8(%%edi)\n\t"
        "pushl 4(%%edi)\n\t"
        "call *16(%%edi)\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result)
        : "D"(block)
        : "esi", "ecx", "edx", "memory", "cc");
    return result;
}

class ModuleLoad : public ::testing::Test {
protected:
    void SetUp() override {
        const LoadedModule& module = RevealModule();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests call
        // both pointers without checking them.
        ASSERT_NE(module.handle, nullptr) << "LoadLibrary(reveal.zeb) failed, error " << module.loadError;
        ASSERT_NE(module.getEffInfo, nullptr);
        ASSERT_NE(module.applyEffect, nullptr);
        getEffInfo = module.getEffInfo;
        applyEffect = module.applyEffect;
    }

    GetEffInfoFunction getEffInfo = nullptr;
    ApplyEffectFunction applyEffect = nullptr;
};

// ---- Descriptor --------------------------------------------------------

// The text the host's resource library gives for id, cut to the field.
std::string ResourceText(unsigned id, int capacity) {
    // This only finds a library that is already in the process and does not load one, so the
    // module must have been loaded first.
    const HMODULE resources = GetModuleHandleA("zebrc.dll");
    std::vector<char> text(capacity, '\0');
    // LoadStringA returns 0 for a missing string. The empty result then fails the caller's check,
    // so a missing text cannot pass as an empty field.
    if (resources == nullptr || LoadStringA(resources, id, text.data(), capacity) <= 0) return {};
    return text.data();
}

std::int32_t ValueAt(const std::vector<unsigned char>& record, std::size_t offset) {
    std::int32_t value;
    // Copied rather than read through a cast pointer, as the record is a plain byte array.
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

TEST_F(ModuleLoad, DescriptorHoldsTheResourceTextsAndValuesAndNothingElse) {
    std::vector<unsigned char> record(kHostRecordBytes, kMarker);
    ASSERT_EQ(getEffInfo(reinterpret_cast<EffInfo*>(record.data())), 1);

    struct Text {
        unsigned id;
        std::size_t offset;
        int capacity;
    };
    for (const Text text :
         {Text{kGroupNameStringId, 0, 25}, Text{kEffectNameStringId, 45, 20}, Text{kDescriptionStringId, 65, 129}}) {
        const std::string expected = ResourceText(text.id, text.capacity);
        EXPECT_FALSE(expected.empty()) << "zebrc.dll lacks string " << text.id;
        const char* field = reinterpret_cast<const char*>(record.data() + text.offset);
        // strnlen stops at the field's end, so a text without a terminator is not read on into the
        // next field.
        EXPECT_EQ(std::string(field, strnlen(field, text.capacity)), expected) << "string " << text.id;
        // LoadStringA counts the terminator in its capacity, so expected is at least one character
        // shorter than the field and this index stays inside it.
        EXPECT_EQ(field[expected.size()], '\0') << "string " << text.id;
    }

    struct Value {
        std::size_t offset;
        std::int32_t value;
    };
    for (const Value value : {Value{196, 0}, Value{200, 0}, Value{204, 0}, Value{208, 0}, Value{212, 0xF3},
                              Value{216, 0}, Value{220, 1}, Value{248, 0}, Value{264, 0x28}}) {
        EXPECT_EQ(ValueAt(record, value.offset), value.value) << "offset " << value.offset;
    }

    struct Range {
        std::size_t begin, end;
    };
    // These are the gaps between the fields above: the first text ends at 25 and the next starts
    // at 45, the third ends at 65 + 129 = 194, and the seven values from 196 end at 224.
    for (const Range untouched :
         {Range{25, 45}, Range{194, 196}, Range{224, 248}, Range{252, 264}, Range{268, kHostRecordBytes}}) {
        for (std::size_t offset = untouched.begin; offset < untouched.end; ++offset) {
            EXPECT_EQ(record[offset], kMarker) << "byte " << offset;
        }
    }
}

TEST_F(ModuleLoad, DescriptorWithNullRecordReturnsOne) { EXPECT_EQ(getEffInfo(nullptr), 1); }

// ---- Frames --------------------------------------------------------------

// Width 5 (row stride 16), 4 rows, region at column 1, row 2, 3 x 2 pixels.
constexpr int kFrameWidth = 5;
constexpr int kFrameRows = 4;
// Five pixels of three bytes make 15, rounded up to a multiple of four; the last byte of each row
// is padding.
constexpr int kRowStride = 16;
constexpr int kRegionX = 1, kRegionY = 2, kRegionWidth = 3, kRegionHeight = 2;

// Offsets count bytes, three to a pixel. The region covers byte columns 3 to 11 of rows 2 and 3,
// which is offsets 35 to 43 and 51 to 59.
bool InRegion(std::size_t offset) {
    const int row = static_cast<int>(offset) / kRowStride;
    const int column = static_cast<int>(offset) % kRowStride;
    return row >= kRegionY && row < kRegionY + kRegionHeight && column >= 3 * kRegionX &&
           column < 3 * (kRegionX + kRegionWidth);
}

struct Frames : HostFrames {
    explicit Frames(float progress) {
        // Every byte tells where it came from.
        LayOutHostFrames(*this, kFrameWidth, kFrameRows, [](int frame, int row, int column) {
            // Offsets run from 0 to 63, so outgoing bytes are 0x00 to 0x3F and incoming ones 0x80
            // to 0xBF. None equals the destination's 0xEE, and a byte taken from the wrong clip or
            // place shows.
            const int offset = row * kRowStride + column;
            return static_cast<std::uint8_t>(frame == kDestinationFrame ? 0xEE
                                             : frame == kOutgoingFrame  ? offset
                                                                        : 0x80 + offset);
        });
        params.progress = progress;
        params.regionX = kRegionX;
        params.regionY = kRegionY;
        params.regionWidth = kRegionWidth;
        params.regionHeight = kRegionHeight;
    }
};

struct EndState {
    const char* name;
    float progress;
    bool incoming;
};

class EndStateCopy : public ModuleLoad, public ::testing::WithParamInterface<std::tuple<Renderer, EndState>> {};

TEST_P(EndStateCopy, CopiesTheRegionOfOneClipOnly) {
    const auto [renderer, endState] = GetParam();
    ForceRenderer(renderer);
    Frames frames(endState.progress);
    // Built the same way and never passed to the module, so it serves as the picture of all three
    // frames before the call.
    const Frames original(endState.progress);
    ASSERT_EQ(applyEffect(1, &frames.params, 0), 1);
    const std::vector<std::uint8_t>& source = endState.incoming ? original.incoming : original.outgoing;
    for (std::size_t offset = 0; offset < frames.destination.size(); ++offset) {
        const std::uint8_t expected = InRegion(offset) ? source[offset] : original.destination[offset];
        EXPECT_EQ(frames.destination[offset], expected) << "destination byte " << offset;
    }
    EXPECT_EQ(frames.outgoing, original.outgoing);
    EXPECT_EQ(frames.incoming, original.incoming);
}

// Minus zero equals zero in a float comparison but has different bits, so it must be recognised as
// the start state too.
INSTANTIATE_TEST_SUITE_P(BothRenderers, EndStateCopy,
                         ::testing::Combine(::testing::Values(true, false),
                                            ::testing::Values(EndState{"Zero", 0.0f, false},
                                                              EndState{"MinusZero", -0.0f, false},
                                                              EndState{"One", 1.0f, true})),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores here and
                             // needs each name to be unique, hence MinusZero and not -0.0.
                             return std::string(RendererName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(ModuleLoad, DisabledCallReturnsOneAndWritesNothing) {
    for (const Renderer renderer : {Renderer::Sse, Renderer::Fpu}) {
        ForceRenderer(renderer);
        // An enabled call at progress 0 would copy the outgoing clip into the region, so any work
        // done despite the flag changes the destination.
        Frames frames(0.0f);
        const Frames original(0.0f);
        EXPECT_EQ(applyEffect(0, &frames.params, 0), 1);
        EXPECT_EQ(frames.destination, original.destination) << RendererName(renderer);
    }
}

// A host may call with only 4-byte stack alignment; the entries realign it.
class MisalignedStack : public ModuleLoad, public ::testing::WithParamInterface<std::tuple<Renderer, std::uint32_t>> {};

TEST_P(MisalignedStack, GivesTheSameFrameAsAnAlignedCall) {
    const auto [renderer, misalignment] = GetParam();
    ForceRenderer(renderer);
    // Halfway through, the call has to form a mask and blend, unlike the plain copies at the end
    // states.
    Frames aligned(0.5f);
    ASSERT_EQ(applyEffect(1, &aligned.params, 0), 1);

    Frames misaligned(0.5f);
    EXPECT_EQ(CallWithStackMisaligned(reinterpret_cast<void*>(applyEffect), misalignment, 1,
                                      reinterpret_cast<std::uint32_t>(&misaligned.params), 0),
              1);
    EXPECT_EQ(misaligned.destination, aligned.destination);
    // Equality alone would miss a stray write that both calls make, so the bytes outside the
    // region are checked against their first value.
    for (std::size_t offset = 0; offset < misaligned.destination.size(); ++offset) {
        if (!InRegion(offset)) {
            EXPECT_EQ(misaligned.destination[offset], 0xEE) << "destination byte " << offset;
        }
    }

    std::vector<unsigned char> record(kHostRecordBytes, kMarker);
    // The export takes one argument; the two zeros lie above it on the stack and only fill the
    // helper's fixed count of three.
    EXPECT_EQ(CallWithStackMisaligned(reinterpret_cast<void*>(getEffInfo), misalignment,
                                      reinterpret_cast<std::uint32_t>(record.data()), 0, 0),
              1);
    // The marker would read back as 0xA5A5A5A5, so this value shows that the call filled the
    // record.
    EXPECT_EQ(ValueAt(record, 212), 0xF3);
}

// With 4-byte alignment these are the only offsets from a 16-byte boundary besides 0.
INSTANTIATE_TEST_SUITE_P(BothRenderers, MisalignedStack,
                         ::testing::Combine(::testing::Values(true, false), ::testing::Values(4u, 8u, 12u)),
                         [](const auto& info) {
                             return std::string(RendererName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
