// The stand-in DLLs as an importer sees them under Windows: loaded by name,
// functions found by name or by ordinal only, the string table, and the
// environment controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "host/host_api.h"
#include "hostlibs/cpuinf/sse_query.h"
#include "hostlibs/zeb32/blend_by_mask.h"
#include "hostlibs/zeb32/feather_mask.h"
#include "hostlibs/zebrc/effect_texts.h"
#include "mask_fixtures.h"
#include "tests/support/scoped_environment.h"

namespace {

using GetInstanceFunction = decltype(&GetZEBRCInstance);
using CpuQueryFunction = decltype(&CpuSupportsSse);
using BlendFunction = decltype(&BlendByMask);
using TransformFunction = decltype(&TransformMask);

// Owns one reference to a loaded module and releases it at the end of the scope, so function
// pointers taken from it must not be used later. A failed load leaves module null, which the tests
// check before any lookup. Copying is disabled because two owners would free the same reference
// twice.
struct LoadedLibrary {
    explicit LoadedLibrary(const std::string& path) : module(LoadLibraryA(path.c_str())) {}
    ~LoadedLibrary() {
        if (module != nullptr) FreeLibrary(module);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // MAKEINTRESOURCEA passes the number in place of a name pointer. The step through void* avoids
    // compiler warnings about casting between unrelated function types. A missing ordinal gives
    // null.
    template <typename Function>
    Function ByOrdinal(WORD ordinal) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
    }
    // Gives null for a name that isn't exported, which the tests use to show that a function is
    // reachable by ordinal only.
    template <typename Function>
    Function ByName(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    HMODULE module;
};

std::string ExecutableFolder() {
    char path[MAX_PATH] = {};
    // A null module asks for the path of the running executable.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string LoadText(HINSTANCE module, UINT id, int capacity) {
    // LoadString counts the terminator in the capacity, so 20 yields at most 19 characters. The
    // spare '#' bytes lie beyond the capacity it is told, so text that ran past it would still
    // land inside the vector and come back too long.
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 8, '#');
    LoadStringA(module, id, buffer.data(), capacity);
    return std::string(buffer.data());
}

TEST(ResourceLibrary, HandsOutItsOwnModuleWithTheEffectTexts) {
    LoadedLibrary library(ExecutableFolder() + "zebrc.dll");
    ASSERT_NE(library.module, nullptr) << "LoadLibrary error " << GetLastError();
    const auto getInstance = library.ByName<GetInstanceFunction>("GetZEBRCInstance");
    ASSERT_NE(getInstance, nullptr);
    const HINSTANCE instance = getInstance();
    // The strings are looked up through this handle, so it must be the DLL's own and not the
    // executable's.
    EXPECT_EQ(instance, library.module);
    EXPECT_EQ(LoadText(instance, 61, 20), REVEAL_TEXT_EFFECT_NAME);
    EXPECT_EQ(LoadText(instance, 62, 25), REVEAL_TEXT_GROUP_NAME);
    EXPECT_EQ(LoadText(instance, 63, 129), REVEAL_TEXT_DESCRIPTION);
}

TEST(ResourceLibrary, LongTextVariantOverflowsEveryField) {
    // The variant has the same file name as the normal library, so the subfolder in the path is
    // what selects it.
    LoadedLibrary library(ExecutableFolder() + "longtexts\\zebrc.dll");
    ASSERT_NE(library.module, nullptr) << "LoadLibrary error " << GetLastError();
    const HINSTANCE instance = library.ByName<GetInstanceFunction>("GetZEBRCInstance")();
    EXPECT_EQ(instance, library.module);
    // A capacity of 512 exceeds the 200 characters of the description, so this reads it whole
    // before the shorter capacities below cut it.
    EXPECT_EQ(LoadText(instance, 63, 512), REVEAL_LONG_TEXT_DESCRIPTION);
    EXPECT_EQ(LoadText(instance, 63, 512).size(), 200u);
    // Cut to the capacity less one, as the plug-in's fields will receive them.
    EXPECT_EQ(LoadText(instance, 61, 20), std::string(REVEAL_LONG_TEXT_EFFECT_NAME).substr(0, 19));
    EXPECT_EQ(LoadText(instance, 62, 25), std::string(REVEAL_LONG_TEXT_GROUP_NAME).substr(0, 24));
    EXPECT_EQ(LoadText(instance, 63, 129), std::string(REVEAL_LONG_TEXT_DESCRIPTION).substr(0, 128));
}

TEST(CpuInformationLibrary, OrdinalSixAnswersWithTheEnvironmentOverride) {
    LoadedLibrary library("hokcpuinf.dll");
    ASSERT_NE(library.module, nullptr) << "LoadLibrary error " << GetLastError();
    EXPECT_EQ(library.ByName<CpuQueryFunction>("CpuSupportsSse"), nullptr) << "exported by ordinal only";
    const auto query = library.ByOrdinal<CpuQueryFunction>(6);
    ASSERT_NE(query, nullptr);
    {
        // With no override the query must agree with the processor check compiled into the test.
        // The inner block ends this setting before the loop makes its own.
        ScopedEnvironment unset(kSseOverrideVariable, nullptr);
        EXPECT_EQ(query(), ProcessorExecutesSse() ? 1 : 0);
    }
    for (const char* forced : {"0", "1", "-3", "77"}) {
        ScopedEnvironment sse(kSseOverrideVariable, forced);
        // The number comes back as it stands and isn't reduced to 0 or 1: "-3" gives -3.
        EXPECT_EQ(query(), std::atoi(forced)) << forced;
    }
    // Text that isn't a number counts as no override, so the answer is the processor's again.
    ScopedEnvironment malformed(kSseOverrideVariable, "sse");
    EXPECT_EQ(query(), ProcessorExecutesSse() ? 1 : 0);
}

// Each test gets a fresh fixture and so its own load of the library. A failed ASSERT in SetUp
// keeps the test body from running, which lets the tests call blend and transform without checking
// them for null.
struct ImagingLibrary : testing::Test {
    void SetUp() override {
        ASSERT_NE(library.module, nullptr) << "LoadLibrary error " << GetLastError();
        blend = library.ByOrdinal<BlendFunction>(11);
        transform = library.ByOrdinal<TransformFunction>(12);
        ASSERT_NE(blend, nullptr);
        ASSERT_NE(transform, nullptr);
    }
    LoadedLibrary library{"ZEB32.dll"};
    BlendFunction blend = nullptr;
    TransformFunction transform = nullptr;
};

TEST_F(ImagingLibrary, ExportsByOrdinalOnly) {
    EXPECT_EQ(library.ByName<BlendFunction>("BlendByMask"), nullptr);
    EXPECT_EQ(library.ByName<TransformFunction>("TransformMask"), nullptr);
}

TEST_F(ImagingLibrary, BlendWritesTheRegionUnderTheMask) {
    // A 3 x 2 region at pixel 1 of frames 5 pixels wide (stride 16).
    std::vector<std::uint8_t> outgoing(32), incoming(32), destination(32, 0xA5);
    for (std::size_t at = 0; at < 32; ++at) {
        outgoing[at] = static_cast<std::uint8_t>(100 + at);
        incoming[at] = static_cast<std::uint8_t>(3 * at);
    }
    const std::uint8_t mask[6] = {0xFF, 0x00, 0x80, 0x10, 0xEF, 0xFF};
    // The three frame pointers already stand at the region's first pixel, byte 3 of row 0, while
    // the mask starts at its own first byte. A finished blend answers 1, unlike the transform,
    // which answers 0.
    EXPECT_EQ(blend(destination.data() + 3, outgoing.data() + 3, incoming.data() + 3, mask, 5, 3, 2, 16, 1, 1), 1);
    for (std::size_t at = 0; at < 32; ++at) {
        const std::size_t row = at / 16, byte = at % 16;
        // Three pixels from byte 3 on cover bytes 3 to 11 of each row; the rest, padding included,
        // must keep its fill. Byte 22 lies in row 1 at byte 6, so its weight is mask[3 + 1] =
        // 0xEF.
        if (byte < 3 || byte >= 12) {
            EXPECT_EQ(destination[at], 0xA5) << at;
        } else {
            EXPECT_EQ(destination[at], MixByWeight(outgoing[at], incoming[at], mask[row * 3 + (byte - 3) / 3])) << at;
        }
    }
}

TEST_F(ImagingLibrary, TransformGivesTheFeatherOfTheNativeBuild) {
    const TestMask mask = DiscMask(96, 64, 20.0);
    for (auto [maskParam, options] : {std::pair{0, 0x10u}, std::pair{7, 0x00u}, std::pair{-12, 0x60u}}) {
        std::vector<std::uint8_t> fromLibrary(mask.bytes.size()), portable(mask.bytes.size());
        // The last argument has no counterpart in FeatherMaskOutline, so 0x1234 must leave the
        // result unchanged.
        EXPECT_EQ(transform(mask.bytes.data(), fromLibrary.data(), 96, 64, maskParam, options, 0x1234), 0);
        // The directly linked function is the reference, so it has to succeed before its bytes are
        // worth comparing.
        ASSERT_EQ(FeatherMaskOutline(mask.bytes.data(), portable.data(), 96, 64, maskParam, options), 0);
        EXPECT_EQ(fromLibrary, portable) << "maskParam " << maskParam;
    }
    std::vector<std::uint8_t> target(16, 0x33);
    // The bad width reported here is the maskParam of 256. An image width of 0, in the next call,
    // is reported as a bad mask instead. Neither refusal may touch the target.
    EXPECT_EQ(transform(mask.bytes.data(), target.data(), 4, 4, 256, 0, 0), kTransformBadWidth);
    EXPECT_EQ(transform(mask.bytes.data(), target.data(), 0, 4, 1, 0, 0), kTransformBadMask);
    EXPECT_EQ(target, std::vector<std::uint8_t>(16, 0x33));
}

TEST_F(ImagingLibrary, EnvironmentCanForceTheTransformToFail) {
    std::vector<std::uint8_t> mask(16, 0x00), target(16, 0x33);
    // One set byte, in row 1 and column 2 of the 4 x 4 mask, gives the transform an outline to
    // work on.
    mask[6] = 0xFF;
    {
        ScopedEnvironment fail("REVEAL_ZEB32_FAIL_TRANSFORM", "-7");
        // A negative setting is returned as the result itself, before anything is written to the
        // target.
        EXPECT_EQ(transform(mask.data(), target.data(), 4, 4, 1, 0, 0), -7);
        EXPECT_EQ(target, std::vector<std::uint8_t>(16, 0x33));
    }
    // Positive numbers, zero and plain words don't force a failure, so the transform runs
    // normally.
    for (const char* ignored : {"5", "0", "fail"}) {
        ScopedEnvironment notNegative("REVEAL_ZEB32_FAIL_TRANSFORM", ignored);
        EXPECT_EQ(transform(mask.data(), target.data(), 4, 4, 1, 0, 0), 0) << ignored;
    }
    // Shows that the calls in the loop did real work and didn't merely return 0.
    EXPECT_NE(target, std::vector<std::uint8_t>(16, 0x33));
}

}  // namespace
