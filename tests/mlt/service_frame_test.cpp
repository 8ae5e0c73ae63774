// The service's frames inside this process, against the mask library (which
// the .zeb's masks are proven to equal under Wine) and plain arithmetic:
// both image formats at awkward sizes, the progress from the transition's
// own length, the rule for every odd property value, a missing second
// frame, bands on MLT's slice pool, and the caller's floating-point state.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service_frames.h"
#include "tests/support/caller_states.h"

namespace {

const char* FormatName(mlt_image_format format) { return format == mlt_image_rgba ? "rgba" : "yuv422"; }

// ---- Mixing under the mask ----------------------------------------------

struct MixCase {
    mlt_image_format format;
    int width, height;
    float progress, centreX, centreY;
    bool closing;
    double softEdge;
};

std::ostream& operator<<(std::ostream& out, const MixCase& c) {
    return out << FormatName(c.format) << " " << c.width << "x" << c.height << " progress " << c.progress << " centre "
               << c.centreX << "," << c.centreY << (c.closing ? " closing" : "") << " soft edge " << c.softEdge;
}

class Mix : public ::testing::TestWithParam<MixCase> {};

// Every byte where it belongs: a row read from the wrong end of the mask, a
// chroma byte under the wrong weight, a lost last column, or a soft edge
// that differs from the box average of the whole mask shows here.
TEST_P(Mix, EveryByteIsTheMaskedMixOfTheTwoFrames) {
    const MixCase c = GetParam();
    RevealService service(0, 99);
    service.Set("progress", std::to_string(c.progress));
    service.Set("centre_x", std::to_string(c.centreX));
    service.Set("centre_y", std::to_string(c.centreY));
    service.Set("closing", c.closing ? "1" : "0");
    service.Set("soft_edge", std::to_string(c.softEdge));
    const Picture a = CodedPicture(c.format, c.width, c.height, 1);
    const Picture b = CodedPicture(c.format, c.width, c.height, 2);
    const Picture got = RenderThrough(service, 50, a, &b);
    const float progress = float(std::stod(std::to_string(c.progress)));
    const std::vector<std::uint8_t> weights = TopDownMask(
        c.width, c.height, progress, float(std::stod(std::to_string(c.centreX))),
        float(std::stod(std::to_string(c.centreY))), c.closing, std::stod(std::to_string(c.softEdge)));
    EXPECT_TRUE(got.bytes == ExpectedMix(a, b, weights).bytes);
}

std::vector<MixCase> MixCases() {
    std::vector<MixCase> cases;
    for (mlt_image_format format : {mlt_image_rgba, mlt_image_yuv422}) {
        // The larger ones have tiles of one value and rows wider than a strip
        // of the mask kernel, which a hard edge keeps or copies whole.
        for (const auto& size : {std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}, std::pair{37, 23},
                                 std::pair{160, 120}, std::pair{161, 90}, std::pair{721, 405}, std::pair{2501, 70}}) {
            cases.push_back({format, size.first, size.second, 0.3f, 0.5f, 0.5f, false, 0.0});
            cases.push_back({format, size.first, size.second, 0.65f, 0.2f, 0.8f, true, 0.0});
            cases.push_back({format, size.first, size.second, 0.45f, 0.6f, 0.4f, false, 0.05});
            cases.push_back({format, size.first, size.second, 0.8f, 0.3f, 0.7f, true, 0.3});
            // Wide soft edges, whose box reaches across most of the picture.
            cases.push_back({format, size.first, size.second, 0.55f, 0.4f, 0.6f, false, 0.75});
            cases.push_back({format, size.first, size.second, 0.35f, 0.7f, 0.25f, true, 1.0});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Frames, Mix, ::testing::ValuesIn(MixCases()));

// ---- Stale bytes in MLT's pool --------------------------------------------

// The mask, its scratch and its tile map come from MLT's pool, which in a
// melt run hands back blocks that earlier frames wrote; the kernel, the
// feather and the mix read only the bytes they wrote. Odd widths and heights
// cut the last tiles short and leave a lone last pixel in 4:2:2; both
// renderers, for melt may ask for either. Each frame is rendered from a pool
// of poisoned blocks, so that a byte read before it is written shows.
struct StaleCase {
    int width, height;
    Renderer renderer;
    double softEdge;
};

std::ostream& operator<<(std::ostream& out, const StaleCase& c) {
    return out << c.width << "x" << c.height << " " << RendererName(c.renderer) << " soft edge " << c.softEdge;
}

class StalePool : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StalePool, EveryByteIsTheMaskedMixWhateverThePoolHeld) {
    const StaleCase c = GetParam();
    for (mlt_image_format format : {mlt_image_yuv422, mlt_image_rgba}) {
        const Picture a = CodedPicture(format, c.width, c.height, 18);
        const Picture b = CodedPicture(format, c.width, c.height, 19);
        // Early, middle and late places of a 20-frame transition.
        for (int position : {3, 10, 17}) {
            RevealService service(0, 19);
            service.Set("renderer", RendererName(c.renderer));
            service.Set("soft_edge", std::to_string(c.softEdge));
            PoisonMltPool();
            const Picture got = RenderThrough(service, position, a, &b);
            const std::vector<std::uint8_t> weights = TopDownMask(c.width, c.height, float(position / 19.0), 0.5f, 0.5f,
                                                                  false, std::stod(std::to_string(c.softEdge)),
                                                                  c.renderer);
            EXPECT_TRUE(got.bytes == ExpectedMix(a, b, weights).bytes)
                << FormatName(format) << " position " << position;
        }
    }
}

std::vector<StaleCase> StaleCases() {
    std::vector<StaleCase> cases;
    for (const auto& size : {std::pair{321, 203}, std::pair{161, 91}, std::pair{33, 17}, std::pair{15, 9}})
        for (Renderer renderer : {Renderer::Fpu, Renderer::Sse})
            for (double softEdge : {0.0, 0.03, 0.4}) cases.push_back({size.first, size.second, renderer, softEdge});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OddSizes, StalePool, ::testing::ValuesIn(StaleCases()));

// A 4:2:2 pair split by a hard edge: its chroma is the rounded mean of 0
// and 255, 128, and each luma byte follows its own pixel.
TEST(Yuv422, ChromaOfAPairAcrossTheEdgeTakesTheMeanWeight) {
    RevealService service(0, 99);
    service.Set("progress", "0.5");
    const int width = 160, height = 120;
    const Picture a = CodedPicture(mlt_image_yuv422, width, height, 3);
    const Picture b = CodedPicture(mlt_image_yuv422, width, height, 4);
    const Picture got = RenderThrough(service, 0, a, &b);
    const std::vector<std::uint8_t> weights = TopDownMask(width, height, 0.5f, 0.5f, 0.5f, false);
    long split = 0;
    for (std::size_t pair = 0; pair < weights.size() / 2; ++pair) {
        if (weights[2 * pair] == weights[2 * pair + 1]) continue;
        ++split;
        for (std::size_t chroma : {4 * pair + 1, 4 * pair + 3})
            EXPECT_EQ(got.bytes[chroma], (a.bytes[chroma] * 128u + b.bytes[chroma] * 127u + 127u) / 255u);
        for (std::size_t pixel : {2 * pair, 2 * pair + 1})
            EXPECT_EQ(got.bytes[2 * pixel], weights[pixel] ? a.bytes[2 * pixel] : b.bytes[2 * pixel]);
    }
    EXPECT_GT(split, 10);
}

// ---- Progress from the transition's own length ---------------------------

TEST(Progress, RunsFromTheFirstClipOnTheInPointToTheSecondOnTheOutPoint) {
    RevealService service(10, 30);
    for (mlt_image_format format : {mlt_image_rgba, mlt_image_yuv422}) {
        SCOPED_TRACE(FormatName(format));
        const Picture a = CodedPicture(format, 64, 48, 5);
        const Picture b = CodedPicture(format, 64, 48, 6);
        EXPECT_TRUE(RenderThrough(service, 10, a, &b).bytes == a.bytes);
        EXPECT_TRUE(RenderThrough(service, 30, a, &b).bytes == b.bytes);
        for (int position : {15, 20, 29}) {
            const float progress = float(double(position - 10) / 20.0);
            EXPECT_TRUE(RenderThrough(service, position, a, &b).bytes ==
                        ExpectedMix(a, b, TopDownMask(64, 48, progress, 0.5f, 0.5f, false)).bytes)
                << "position " << position;
        }
    }
}

// ---- Property values -----------------------------------------------------

struct ValueCase {
    const char* name;
    const char* given;
    const char* sameAs;  // the value it must act as; null: the property unset
};

std::ostream& operator<<(std::ostream& out, const ValueCase& c) { return out << c.name << "=\"" << c.given << "\""; }

class PropertyValue : public ::testing::TestWithParam<ValueCase> {};

// At place 12 of a transition of 0 ... 20, with a soft edge, off-centre.
Picture RenderWith(mlt_image_format format, const char* name, const char* value) {
    RevealService service(0, 20);
    service.Set("centre_x", "0.3");
    service.Set("soft_edge", "0.1");
    if (value) service.Set(name, value);
    const Picture a = CodedPicture(format, 96, 64, 7);
    const Picture b = CodedPicture(format, 96, 64, 8);
    return RenderThrough(service, 12, a, &b);
}

TEST_P(PropertyValue, ActsAsItsStatedEquivalent) {
    const ValueCase c = GetParam();
    for (mlt_image_format format : {mlt_image_rgba, mlt_image_yuv422}) {
        const Picture got = RenderWith(format, c.name, c.given);
        ASSERT_FALSE(got.bytes.empty());
        EXPECT_TRUE(got.bytes == RenderWith(format, c.name, c.sameAs).bytes) << FormatName(format);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PropertyValue,
    ::testing::Values(
        // progress: unset, empty or NaN follow the place; held to 0 ... 1.
        ValueCase{"progress", "", nullptr}, ValueCase{"progress", "nan", nullptr},
        ValueCase{"progress", "0.6", nullptr}, ValueCase{"progress", "-4", "0"}, ValueCase{"progress", "1.5", "1"},
        ValueCase{"progress", "0=0.2;20=1", "0.68"},
        // the centre: held to 0 ... 1; empty and NaN the middle; animated.
        ValueCase{"centre_x", "-2", "0"}, ValueCase{"centre_x", "7", "1"}, ValueCase{"centre_x", "nan", "0.5"},
        ValueCase{"centre_x", "", "0.5"}, ValueCase{"centre_y", "1e300", "1"},
        ValueCase{"centre_x", "0=0.1;20=0.6", "0.4"},
        // the soft edge: held to 0 ... 1; empty and NaN a hard edge.
        ValueCase{"soft_edge", "-1", "0"}, ValueCase{"soft_edge", "9", "1"}, ValueCase{"soft_edge", "nan", "0"},
        ValueCase{"soft_edge", "", "0"},
        // closing and reverse: any non-zero integer.
        ValueCase{"closing", "2", "1"}, ValueCase{"closing", "abc", "0"}, ValueCase{"closing", "", "0"},
        ValueCase{"reverse", "2", "1"}, ValueCase{"reverse", "abc", "0"}, ValueCase{"reverse", "", "0"},
        // the renderer: both give the same shape; unknown names are auto.
        ValueCase{"renderer", "fpu", "sse"}, ValueCase{"renderer", "gpu", "auto"}, ValueCase{"renderer", "", "auto"},
        // threads: the same picture whatever the value.
        ValueCase{"threads", "4", "1"}, ValueCase{"threads", "0", "1"}, ValueCase{"threads", "-3", "1"},
        ValueCase{"threads", "100000", "1"}, ValueCase{"threads", "abc", "1"}));

// Values that must change the picture, so that the table above is not met
// by a service that ignores its properties.
TEST(PropertyValue, EachPropertyChangesThePicture) {
    const Picture plain = RenderWith(mlt_image_rgba, "progress", nullptr);
    for (const auto& [name, value] :
         {std::pair{"progress", "0.3"}, std::pair{"centre_x", "0.7"}, std::pair{"centre_y", "0.2"},
          std::pair{"closing", "1"}, std::pair{"reverse", "1"}, std::pair{"soft_edge", "0.3"}}) {
        EXPECT_FALSE(RenderWith(mlt_image_rgba, name, value).bytes == plain.bytes) << name << "=" << value;
    }
}

// ---- The second frame ----------------------------------------------------

TEST(SecondFrame, MissingOrUnlikeLeavesTheFirstAsItIs) {
    RevealService service(0, 20);
    for (mlt_image_format format : {mlt_image_rgba, mlt_image_yuv422}) {
        SCOPED_TRACE(FormatName(format));
        const Picture a = CodedPicture(format, 40, 30, 9);
        EXPECT_TRUE(RenderThrough(service, 10, a, nullptr).bytes == a.bytes) << "no image";
        const Picture smaller = CodedPicture(format, 38, 30, 10);
        EXPECT_TRUE(RenderThrough(service, 10, a, &smaller).bytes == a.bytes) << "another size";
        const Picture other = CodedPicture(format == mlt_image_rgba ? mlt_image_yuv422 : mlt_image_rgba, 40, 30, 11);
        EXPECT_TRUE(RenderThrough(service, 20, a, &other).bytes == a.bytes) << "another format";
    }
}

TEST(LargestSide, AFrameWiderThan32768PixelsIsLeftAsItIs) {
    RevealService service(0, 20);
    const Picture a = CodedPicture(mlt_image_rgba, 32769, 2, 14);
    const Picture b = CodedPicture(mlt_image_rgba, 32769, 2, 15);
    EXPECT_TRUE(RenderThrough(service, 10, a, &b).bytes == a.bytes);
    const Picture widest = CodedPicture(mlt_image_rgba, 32768, 2, 14);
    const Picture widestIncoming = CodedPicture(mlt_image_rgba, 32768, 2, 15);
    EXPECT_TRUE(RenderThrough(service, 20, widest, &widestIncoming).bytes == widestIncoming.bytes);
}

// ---- One shape across threads --------------------------------------------

TEST(Threads, AnyNumberOfBandsGivesTheBytesOfOne) {
    for (mlt_image_format format : {mlt_image_rgba, mlt_image_yuv422}) {
        for (const char* softEdge : {"0", "0.05"}) {
            SCOPED_TRACE(std::string(FormatName(format)) + " soft edge " + softEdge);
            const Picture a = CodedPicture(format, 321, 203, 12);
            const Picture b = CodedPicture(format, 321, 203, 13);
            auto render = [&](const char* threads) {
                RevealService service(0, 20);
                service.Set("soft_edge", softEdge);
                service.Set("centre_y", "0.35");
                service.Set("threads", threads);
                return RenderThrough(service, 9, a, &b).bytes;
            };
            const std::vector<std::uint8_t> one = render("1");
            EXPECT_NE(one, a.bytes);
            for (const char* threads : {"2", "4", "7", "0", "203", "500"})
                EXPECT_TRUE(render(threads) == one) << "threads " << threads;
        }
    }
}

// ---- Which clip goes out -------------------------------------------------

// reverse makes the b frame the outgoing clip, as for MLT's luma: every
// frame is the one the plain transition makes with the two frames
// exchanged, from the b clip whole on the in point to the a clip whole on
// the out point.
TEST(Reverse, MakesTheSecondFrameTheOutgoingClip) {
    for (mlt_image_format format : {mlt_image_rgba, mlt_image_yuv422}) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::string(FormatName(format)) + " threads " + threads);
            const Picture a = CodedPicture(format, 97, 61, 18);
            const Picture b = CodedPicture(format, 97, 61, 19);
            auto render = [&](int position, const char* reverse, const Picture& first, const Picture& second) {
                RevealService service(0, 20);
                service.Set("centre_x", "0.35");
                service.Set("soft_edge", "0.05");
                service.Set("threads", threads);
                service.Set("reverse", reverse);
                return RenderThrough(service, position, first, &second).bytes;
            };
            EXPECT_TRUE(render(0, "1", a, b) == b.bytes);
            EXPECT_TRUE(render(20, "1", a, b) == a.bytes);
            for (int position : {1, 7, 13, 19})
                EXPECT_TRUE(render(position, "1", a, b) == render(position, "0", b, a)) << "position " << position;
        }
    }
}

// A Kdenlive same-track mix (it carries kdenlive:mixcut): the frames come
// from the clips of the track's two playlists, and the clip that started
// first is the outgoing one whichever input it is, whatever reverse says.
// A frame tells where its clip starts by its place in the clip's cut.
void FromClipStartingAt(mlt_frame frame, mlt_producer clip, int position, int start) {
    mlt_properties properties = MLT_FRAME_PROPERTIES(frame);
    mlt_properties_set_data(properties, "_producer", clip, 0, nullptr, nullptr);
    mlt_properties_set_position(properties, "original_position", mlt_producer_get_in(clip) + position - start);
}

TEST(KdenliveMix, TheClipThatStartedFirstGoesOut) {
    InitialiseMlt();
    // Producers of this test's own (MLT frees the inside of one on close,
    // not the record).
    mlt_producer_s earlyClip{}, lateClip{};
    mlt_producer early = &earlyClip, late = &lateClip;
    for (mlt_producer clip : {early, late}) {
        mlt_producer_init(clip, nullptr);
        mlt_properties_set_int(MLT_PRODUCER_PROPERTIES(clip), "length", 1000);
    }
    mlt_producer_set_in_and_out(early, 300, 700);
    mlt_producer_set_in_and_out(late, 40, 500);
    // The mix runs over frames 100 ... 124; the early clip began at 0, the
    // late one begins with the mix.
    const Picture outgoing = CodedPicture(mlt_image_yuv422, 64, 36, 20);
    const Picture incoming = CodedPicture(mlt_image_yuv422, 64, 36, 21);
    auto render = [&](int position, bool earlyOnA, const char* reverse, bool mix) {
        RevealService service(100, 124);
        if (mix) service.Set("kdenlive:mixcut", "12");
        if (reverse) service.Set("reverse", reverse);
        const Picture& a = earlyOnA ? outgoing : incoming;
        const Picture& b = earlyOnA ? incoming : outgoing;
        return RenderThrough(service, position, a, &b,
                             [&](mlt_frame aFrame, mlt_frame bFrame) {
                                 FromClipStartingAt(aFrame, earlyOnA ? early : late, position, earlyOnA ? 0 : 100);
                                 FromClipStartingAt(bFrame, earlyOnA ? late : early, position, earlyOnA ? 100 : 0);
                             })
            .bytes;
    };
    for (int position : {100, 105, 112, 124}) {
        SCOPED_TRACE("position " + std::to_string(position));
        const std::vector<std::uint8_t> right = render(position, true, nullptr, false);
        for (const char* reverse : {"0", "1"}) {
            EXPECT_TRUE(render(position, true, reverse, true) == right) << "outgoing on a, reverse " << reverse;
            EXPECT_TRUE(render(position, false, reverse, true) == right) << "outgoing on b, reverse " << reverse;
        }
    }
    // Outside a mix the clips' places count for nothing.
    EXPECT_FALSE(render(105, false, nullptr, false) == render(105, true, nullptr, false));
    mlt_producer_close(late);
    mlt_producer_close(early);
}

// ---- The caller's floating-point state -----------------------------------

// From every MXCSR rounding, with and without flush-to-zero: the plain
// caller's frame, and the caller's own state back. A soft edge of 0.3 on a
// 240-row frame is 0.3 x 240 / 2 = 36 pixels, a product just below an
// integer that a downward rounding takes to 35; the property's text is
// parsed under the caller's state too.
class FloatingPoint : public ::testing::TestWithParam<CallerState> {};

TEST_P(FloatingPoint, TheCallersStateReachesNeitherTheSettingsNorTheMask) {
    for (const char* threads : {"1", "4"}) {
        auto render = [&] {
            RevealService service(0, 20);
            service.Set("centre_y", "0.41");
            service.Set("soft_edge", "0.3");
            service.Set("threads", threads);
            const Picture a = CodedPicture(mlt_image_yuv422, 320, 240, 16);
            const Picture b = CodedPicture(mlt_image_yuv422, 320, 240, 17);
            return RenderThrough(service, 7, a, &b).bytes;
        };
        const std::vector<std::uint8_t> plain = render();
        std::vector<std::uint8_t> got;
        const FloatingPointState left = CallUnder(GetParam(), [&] { got = render(); });
        EXPECT_TRUE(got == plain) << "threads " << threads;
        EXPECT_EQ(left, StateOf(GetParam())) << "threads " << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMxcsrState, FloatingPoint, ::testing::ValuesIn(MxcsrCallerStates()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
