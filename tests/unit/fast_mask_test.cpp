// The fast mask kernels against the per-pixel evaluation, byte for byte, on
// seeded random records; and the kernels' shortcuts against curves of
// another processor's reciprocal estimate.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/floating_point_state.h"
#include "render/build_mask.h"
#include "render/mask_coverage.h"
#include "render/fast_mask_sse.h"
#include "render/mask_fpu.h"
#include "render/mask_sse.h"
#include "render/number_format.h"
#include "render/outline_limits.h"
#include "render/reveal_angle.h"
#include "render/reveal_frame.h"
#include "shape/curve_bounds.h"
#include "shape/curve_double.h"
#include "shape/curve_segment.h"
#include "shape/curve_sse.h"
#include "shape/curve_tables.h"
#include "tests/support/both_renderers.h"
#include "tests/support/mask_record.h"

namespace {

RevealFrame FrameOf(const MaskRecord& record) { return SetupRevealFrame(PlainRequest(record)); }

// The percents where the phases meet, their neighbours, and some beyond.
constexpr std::int32_t kPhasePercents[] = {0, 1, 59, 60, 61, 79, 80, 81, 99, 100, 101, 140, -1, -30};

// Seeded records: mostly small regions, some larger; centres inside the
// region, just outside it and far off; every phase boundary in both directions.
class RecordSource {
public:
    // The engine's numbers are fixed by the C++ standard, but the distributions' use of them is
    // not, so record n of a seed may differ between standard libraries.
    explicit RecordSource(std::uint32_t seed) : random_(seed) {}

    // The order of the draws is part of the sequence: an added or moved draw changes all records
    // after it. The options must come before the progress, which depends on their lowest bit.
    MaskRecord Next() {
        MaskRecord r;
        r.width = Side();
        r.height = Side();
        r.options = std::uint32_t(Uniform(0, 255));
        r.progress = Progress(r.options & 1);
        r.centerX = Centre();
        r.centerY = Centre();
        return r;
    }

private:
    std::int32_t Uniform(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random_);
    }
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

    // Of a hundred sides about 12 are 1 to 3, 76 are 4 to 50, 11 are 51 to 200 and one is up to
    // 700. Large sides are rare because the per-pixel reference has to evaluate every pixel.
    std::int32_t Side() {
        const std::int32_t kind = Uniform(0, 99);
        if (kind < 12) return Uniform(1, 3);
        if (kind < 88) return Uniform(4, 50);
        if (kind < 99) return Uniform(51, 200);
        return Uniform(201, 700);
    }

    // About 45 in a hundred lie in a percent next to a phase boundary, 50 anywhere from 0 to 1,
    // and the rest are extreme values or not a number.
    float Progress(bool reverse) {
        const std::int32_t kind = Uniform(0, 99);
        if (kind < 45) {
            std::int32_t percent = kPhasePercents[Uniform(0, int(std::size(kPhasePercents)) - 1)];
            // A reverse record gets the mirrored percent, 79 becoming 21, so that the boundaries
            // are met in that direction as well.
            if (reverse) percent = 100 - percent;
            // The added fraction keeps the value away from whole percents, where rounding to float
            // could move it into the next one: 60 gives 0.6005 to 0.6095.
            return static_cast<float>((percent + Real(0.05, 0.95)) / 100.0);
        }
        if (kind < 95) return static_cast<float>(Real(0.0, 1.0));
        const float unusual[] = {-2.5f, 3.7f,  1e-7f, 0.9999999f, std::numeric_limits<float>::quiet_NaN(),
                                 1e30f, -1e30f};
        return unusual[Uniform(0, int(std::size(unusual)) - 1)];
    }

    // About 60 in a hundred lie inside the region, 10 are exact values such as the edges 0 and 1,
    // 22 fall in or near the region, and 8 are far off, infinite or not a number.
    float Centre() {
        const std::int32_t kind = Uniform(0, 99);
        if (kind < 60) return static_cast<float>(Real(0.0, 1.0));
        if (kind < 70) {
            const float exact[] = {0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.7f, 0.85f, 1.0f};
            return exact[Uniform(0, int(std::size(exact)) - 1)];
        }
        if (kind < 92) return static_cast<float>(Real(-1.5, 2.5));
        const float farOff[] = {-40.0f,
                                55.5f,
                                1e6f,
                                -3e9f,
                                1e20f,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
        return farOff[Uniform(0, int(std::size(farOff)) - 1)];
    }

    std::mt19937 random_;
};

std::vector<std::uint8_t> Bytes(const MaskRecord& record) {
    return std::vector<std::uint8_t>(std::size_t(record.width) * std::size_t(record.height));
}

// The first differing byte as "row, column", or empty when equal.
std::string FirstDifference(const MaskRecord& record, const std::vector<std::uint8_t>& expected,
                            const std::vector<std::uint8_t>& actual) {
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // The index is turned back into a position: byte 120 of a mask 50 wide is row 2, column
        // 20. The first difference is enough, as the caller prints the whole record with it.
        if (expected[k] != actual[k])
            return "row " + std::to_string(k / std::size_t(record.width)) + " column " +
                   std::to_string(k % std::size_t(record.width));
    }
    return "";
}

constexpr int kRandomRecords = 10000;

class FastMaskTest : public ::testing::TestWithParam<Renderer> {
protected:
    // The fast kernel's bytes and the per-pixel evaluation's; empty when equal.
    std::string Compare(const MaskRecord& record) {
        std::vector<std::uint8_t> expected = Bytes(record);
        std::vector<std::uint8_t> actual = Bytes(record);
        // The per-pixel evaluation is the reference. Both masks start zeroed and come from the
        // same request, so only the way of evaluating differs.
        BuildMask(MaskKernelOf(GetParam(), Evaluation::PerPixel), PlainRequest(record), expected.data());
        BuildMask(MaskKernelOf(GetParam(), Evaluation::Fast), PlainRequest(record), actual.data());
        return FirstDifference(record, expected, actual);
    }
    // A member and not a local of Compare, so that the scope also covers the tests that prepare
    // and write masks themselves.
    const X87ControlScope precision_;
};

TEST_P(FastMaskTest, SameBytesAsThePerPixelEvaluation) {
    // Each renderer has its own seed and so its own records.
    RecordSource source(GetParam() == Renderer::Sse ? 0x5EEDu : 0xF00Du);
    for (int n = 0; n < kRandomRecords; ++n) {
        // Stops at the first mismatch; the printed record is all that is needed to repeat it
        // alone.
        const MaskRecord record = source.Next();
        ASSERT_EQ(Compare(record), "") << "record " << n << ": " << record;
    }
}

// Full-size frames at the centres of the benchmark, a few percents each;
// and rows wider than one strip of columns, cut short where strips meet.
TEST_P(FastMaskTest, SameBytesOnFullFrames) {
    const MaskRecord records[] = {{1280, 720, 0.305f, 0.5f, 0.5f, 0},  {1280, 720, 0.705f, 0.1f, 0.85f, 0},
                                  {1280, 720, 0.905f, 0.1f, 0.85f, 1}, {1280, 720, 0.995f, 0.5f, 0.5f, 0},
                                  {2500, 96, 0.62f, 0.9f, 0.5f, 0},    {4200, 64, 0.35f, 0.6f, 0.4f, 1}};
    for (const MaskRecord& record : records) EXPECT_EQ(Compare(record), "") << record;
}

// Rows written in bands, each band on its own copy of the prepared mask as
// threads would write them, give the whole mask's bytes: bands of one and of
// several row blocks, a last band cut short by the height, a single row and
// a single column. Guard bytes around each band catch a write outside it.
TEST_P(FastMaskTest, BandsOfRowsGiveTheWholeMask) {
    const MaskKernel& kernel = MaskKernelOf(GetParam(), Evaluation::Fast);
    // The bands below are written through this pointer, so a kernel without it has to stop the
    // test here.
    ASSERT_NE(kernel.writeRows, nullptr);
    const MaskRecord records[] = {{160, 120, 0.45f, 0.3f, 0.7f, 0}, {97, 53, 0.8f, 0.5f, 0.5f, 1},
                                  {640, 37, 0.2f, 0.9f, 0.1f, 0},   {1, 40, 0.5f, 0.5f, 0.5f, 0},
                                  {40, 1, 0.5f, 0.5f, 0.5f, 0},     {33, 16, 0.66f, 0.4f, 0.6f, 1}};
    for (const MaskRecord& record : records) {
        std::vector<std::uint8_t> whole = Bytes(record);
        BuildMask(kernel, PlainRequest(record), whole.data());
        for (std::int32_t blocks : {1, 2, 5}) {
            // Bands start on whole multiples of kTileSide; only the last one may end elsewhere, at
            // the height of the mask.
            const std::int32_t bandRows = blocks * kTileSide;
            std::vector<std::uint8_t> banded(whole.size(), 0x5A);
            const PreparedMask prepared = PrepareMask(kernel, PlainRequest(record));
            for (std::int32_t first = 0; first < record.height; first += bandRows) {
                const std::int32_t end = std::min(record.height, first + bandRows);
                // Filled afresh for each band. A byte the kernel leaves out inside its band is
                // copied to banded as 0xA5 and shows up in the comparison with the whole mask.
                std::vector<std::uint8_t> alone(whole.size(), 0xA5);
                // writeRows gets a fresh copy for each band, so nothing that one band changes in
                // it can help or disturb the next.
                PreparedMask copy = prepared;
                kernel.writeRows(copy, alone.data(), first, end);
                // The kernel is given the start of the whole mask, not of the band, so the band's
                // bytes begin at first times width.
                const std::size_t from = std::size_t(first) * record.width, to = std::size_t(end) * record.width;
                for (std::size_t k = 0; k < alone.size(); ++k) {
                    if (k >= from && k < to) {
                        banded[k] = alone[k];
                    } else {
                        ASSERT_EQ(alone[k], 0xA5) << record << " rows " << first << "-" << end << " wrote byte " << k;
                    }
                }
            }
            EXPECT_EQ(FirstDifference(record, whole, banded), "") << record << ", bands of " << bandRows << " rows";
        }
    }
}

// With a coverage map, every tile marked written holds the whole mask's
// bytes and every other tile is the whole mask's one value with its bytes
// untouched; written in bands as threads would, the map is the same. Seeded
// random records, full frames, rows wider than a strip, sizes cut short
// by tiles, single rows and columns. A typical frame leaves most tiles
// unwritten, or the map gains nothing.
TEST_P(FastMaskTest, CoverageMapsTheWholeMask) {
    const MaskKernel& kernel = MaskKernelOf(GetParam(), Evaluation::Fast);
    std::vector<MaskRecord> records = {{1280, 720, 0.5f, 0.5f, 0.5f, 0}, {1280, 720, 0.905f, 0.1f, 0.85f, 1},
                                       {2500, 96, 0.62f, 0.9f, 0.5f, 0}, {97, 53, 0.8f, 0.5f, 0.5f, 1},
                                       {1, 40, 0.5f, 0.5f, 0.5f, 0},     {40, 1, 0.5f, 0.5f, 0.5f, 1},
                                       {33, 17, 0.66f, 0.4f, 0.6f, 0}};
    RecordSource source(GetParam() == Renderer::Sse ? 0xC0FEu : 0xBEEFu);
    for (int n = 0; n < 300; ++n) records.push_back(source.Next());
    constexpr std::uint8_t kUntouched = 0x5A;
    for (const MaskRecord& record : records) {
        std::vector<std::uint8_t> whole = Bytes(record);
        BuildMask(kernel, PlainRequest(record), whole.data());
        // A tile cut short by the right or bottom edge still needs its entry, so both counts round
        // up.
        const std::int32_t across = TilesCovering(record.width), down = TilesCovering(record.height);
        // Once as a single band and once in bands of two tile rows; both must satisfy the same
        // checks.
        for (std::int32_t bandRows : {record.height, 2 * kTileSide}) {
            std::vector<std::uint8_t> covered(whole.size(), kUntouched);
            // Filled with 0x11, which is neither 0x00 nor 0xFF, so an entry the kernel skips
            // cannot pass for a tile of one value.
            std::vector<std::uint8_t> tiles(std::size_t(across) * std::size_t(down), 0x11);
            const PreparedMask prepared = PrepareMask(kernel, PlainRequest(record));
            for (std::int32_t first = 0; first < record.height; first += bandRows) {
                PreparedMask copy = prepared;
                // The map is attached after preparing and before writing. All bands share it, but
                // each covers whole rows of tiles, so no two of them write the same entry.
                copy.coverage = MaskCoverage{tiles.data(), across};
                kernel.writeRows(copy, covered.data(), first, std::min(record.height, first + bandRows));
            }
            std::int32_t written = 0;
            for (std::int32_t i = 0; i < record.height; ++i) {
                for (std::int32_t j = 0; j < record.width; ++j) {
                    const std::size_t k = std::size_t(i) * std::size_t(record.width) + std::size_t(j);
                    // The entry of the tile that holds this pixel; across is the number of entries
                    // in one row of the map.
                    const std::uint8_t entry = tiles[std::size_t(i / kTileSide) * across + j / kTileSide];
                    ASSERT_TRUE(entry == kTileWritten || entry == 0x00 || entry == 0xFF)
                        << record << " tile of row " << i << " column " << j << " is " << int(entry);
                    // In a tile of one value the mask bytes must still hold the fill, since the
                    // reader is meant to take the value from the map alone.
                    ASSERT_EQ(covered[k], entry == kTileWritten ? whole[k] : kUntouched)
                        << record << " row " << i << " column " << j << ", bands of " << bandRows;
                    if (entry != kTileWritten) {
                        // A tile may carry 0x00 or 0xFF only if each of its pixels has that value
                        // in the whole mask.
                        ASSERT_EQ(whole[k], entry) << record << " row " << i << " column " << j;
                    }
                }
            }
            for (std::uint8_t entry : tiles) written += entry == kTileWritten;
            // Random records are at most 700 wide, so this applies just to the listed wide frames.
            // Fewer than a quarter of their tiles may be written.
            if (record.width >= 1280) {
                EXPECT_LT(written * 4, across * down) << record;
            }
        }
    }
}

INSTANTIATE_ON_BOTH_RENDERERS(FastMaskTest);

// Another processor's reciprocal estimate: each of the three reciprocals of
// a segment at one end of the documented error, 1.5 x 2^-12, chosen by the
// bits of the mode; mode 8 takes exact reciprocals.
int reciprocalMode = 0;

// which numbers the reciprocal within a segment and picks its bit of the mode: in mode 5, binary
// 101, numbers 0 and 2 come out too large and number 1 too small. For a value of 0.1 the result is
// about 10.0037 or 9.9963 instead of 10.
float PerturbedReciprocal(float value, int which) {
    constexpr double kBound = 1.5 / 4096.0;
    if (reciprocalMode == 8) return static_cast<float>(1.0 / double(value));
    const double sign = ((reciprocalMode >> which) & 1) ? 1.0 : -1.0;
    return static_cast<float>((1.0 / double(value)) * (1.0 + sign * kBound));
}

// EvalShapeCurveSse with the perturbed estimate.
float PerturbedCurve(std::int32_t count, float t, std::int32_t curve) {
    // The mode reaches the estimate through the global reciprocalMode, because the function passed
    // on takes only the value and the number of the reciprocal.
    return EvalShapeCurveByReciprocal(count, t, curve, PerturbedReciprocal);
}

// SsePixelByte on the perturbed curves.
std::uint8_t PerturbedPixelByte(const SseMaskSetup& setup, float x, float ySquared, double angle) {
    return SsePixelByteByCurve(setup, x, ySquared, angle, PerturbedCurve);
}

// SetupSseMask with the late minimum taken on the perturbed curve.
SseMaskSetup PerturbedSetup(const RevealFrame& frame) { return SetupSseMaskByCurve(frame, PerturbedCurve); }

// Runs its tests once for each mode, with curves that differ from this processor's own by the
// largest error the estimate may have.
class PerturbedReciprocalTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        SetCurveKnotCount();
        // Has to be set before a test makes its setup, as that already evaluates the perturbed
        // late curve for its minimum.
        reciprocalMode = GetParam();
    }
    const X87ControlScope precision_;
};

// The margin the kernel allows the single-precision curves holds for this
// estimate, over every direction the renderer produces (t up to 1.0000004).
TEST_P(PerturbedReciprocalTest, CurvesStayWithinTheMargin) {
    // One state serves both double curves in turn; its knots must be loaded before the first
    // evaluation.
    CurveWorkState state;
    LoadCurveWorkKnots(state);
    double largest = 0.0;
    constexpr int kSamples = 200000;
    // The parameter of an angle of +pi, slightly above 1. It replaces the last sample, so the
    // start of the wrap segment is covered too.
    const float lastT = static_cast<float>(CurveParameter(3.141592653589793, kSingleAngleConstants));
    for (int k = 0; k <= kSamples; ++k) {
        // The double curve below is evaluated at this same rounded t, so the difference holds the
        // curve's error alone.
        float t = static_cast<float>(double(k) / kSamples);
        if (k == kSamples) t = lastT;
        for (std::int32_t curve : {kEarlyCurveSelector, kLateCurveSelector}) {
            const double single = PerturbedCurve(kCurveKnots, t, curve);
            const double exact = curve == kEarlyCurveSelector ? EvalEarlyCurve(state, t) : EvalLateCurve(state, t);
            largest = std::fmax(largest, std::fabs(single - exact));
        }
    }
    // Asks for less than the margin itself, so the test fails while three tenths of it are still
    // in reserve.
    EXPECT_LT(largest, 0.7 * kSingleCurveMargin) << "mode " << GetParam();
}

TEST_P(PerturbedReciprocalTest, FastMaskMatchesThePerPixelMask) {
    // The mode is added to the seed, so each of them sees different records.
    RecordSource source(0xC0DEu + std::uint32_t(GetParam()));
    for (int n = 0; n < 800; ++n) {
        const MaskRecord record = source.Next();
        const RevealFrame frame = FrameOf(record);
        // Both builders get this one setup, made with the perturbed curve. With the processor's
        // own curve the late minimum would not belong to the curve the pixels are evaluated on.
        const SseMaskSetup setup = PerturbedSetup(frame);
        std::vector<std::uint8_t> expected = Bytes(record);
        std::vector<std::uint8_t> actual = Bytes(record);
        // The reference asks the perturbed decision for each pixel. The fast builder gets the same
        // decision, so its shortcuts must agree with it wherever they are used.
        BuildRevealMaskSseByDecision(frame, setup, PerturbedPixelByte, expected.data());
        BuildFastRevealMaskSseByDecision(frame, setup, PerturbedPixelByte, actual.data());
        ASSERT_EQ(FirstDifference(record, expected, actual), "")
            << "mode " << GetParam() << " record " << n << ": " << record;
    }
}

// Every direction bin's limits enclose the squared scaled shape radius of
// every direction that falls into it, for the perturbed curves as well:
// directions all round, on the axes and next to the jump at pi.
TEST_P(PerturbedReciprocalTest, DirectionBinsEncloseTheShapeRadius) {
    std::mt19937 random(0xB1u + std::uint32_t(GetParam()));
    // The ends are cut just short of pi, so the angles stay on their own side of the jump; the
    // neighbourhood of -pi has its own points below.
    std::uniform_real_distribution<double> angle(-3.14159265358979, 3.14159265358979);
    for (const MaskRecord& record :
         {MaskRecord{640, 480, 0.305f, 0.5f, 0.5f, 0}, MaskRecord{333, 77, 0.605f, 0.1f, 0.85f, 0},
          MaskRecord{100, 100, 0.705f, 0.0f, 1.0f, 0}, MaskRecord{1920, 1080, 0.995f, 0.3f, 0.6f, 0},
          MaskRecord{50, 90, 0.015f, 0.9f, 0.2f, 1}, MaskRecord{1000, 1000, 2.5f, 0.5f, 0.5f, 0}}) {
        const RevealFrame frame = FrameOf(record);
        const SseMaskSetup setup = PerturbedSetup(frame);
        OutlineLimits limits;
        // The limits come from the frame's values and a margin, without the perturbed curve; the
        // margin has to cover what that curve adds. The null argument means that no kept bin
        // curves are used.
        ComputeOutlineLimits(
            FrameShape{setup.percent, double(setup.percentReal), double(setup.percentPast60), double(setup.lateOffset),
                       setup.radiusScale, kSingleCurveMargin, kSingleAngleConstants},
            nullptr, limits);
        // The first 8 points are the axes and diagonals, those up to 2000 go towards -pi, and the
        // other 18000 are random directions.
        for (int n = 0; n < 20000; ++n) {
            float x;
            double y;
            if (n < 8) {
                const float axes[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
                x = axes[n][0];
                y = axes[n][1];
            } else if (n < 2000) {
                // Just below the negative x axis: angles next to -pi.
                x = -static_cast<float>(std::ldexp(1.0, n % 40 - 10));
                // The slope shrinks from 1 to 2^-59 while the length varies separately: n = 59
                // gives x = -512 and y = -2^-50, an angle that hardly differs from -pi.
                y = -std::ldexp(1.0, -(n % 60)) * std::fabs(x);
            } else {
                const double a = angle(random);
                // Lengths run from 2^-15 to 2^14, since the bin must depend on the direction alone
                // and not on the distance from the centre.
                const double length = std::ldexp(1.0, int(random() % 30) - 15);
                x = static_cast<float>(std::cos(a) * length);
                y = std::sin(a) * length;
            }
            // The bin is found from y rounded to single, but the angle below from the double. A
            // point next to a bin edge may thus be put into the neighbouring bin, and that bin's
            // limits must enclose it all the same.
            const std::int32_t bin = DirectionBin(x, static_cast<float>(y));
            ASSERT_GE(bin, 0);
            const float t = static_cast<float>(
                CurveParameter(RevealAngle(x, y, kSingleAngleConstants), kSingleAngleConstants));
            const float early = PerturbedCurve(kCurveKnots, t, kEarlyCurveSelector);
            // Evaluated only in the phases that use the late curve; elsewhere ShapeRadius is given
            // 0 for it.
            const float late = setup.needsLate ? PerturbedCurve(kCurveKnots, t, kLateCurveSelector) : 0.0f;
            const double radius = ShapeRadius<float>(setup.percent, early, late, setup.percentReal, setup.percentPast60,
                                                     setup.lateOffset);
            // The limits are squared distances, so the radius is scaled first and then squared
            // before it is compared.
            const double squared = (radius * setup.radiusScale) * (radius * setup.radiusScale);
            const DistanceLimits limit = limits.direction[bin];
            // A radius of zero or less has to be told apart here, since squaring would make a
            // negative one look like a real outline. Its inside limit of -1 lies below every
            // squared distance, so no pixel can count as inside.
            if (radius > 0) {
                EXPECT_LT(limit.inside, squared) << record << " at (" << x << ", " << y << ") bin " << bin;
                EXPECT_GT(limit.outside, squared) << record << " at (" << x << ", " << y << ") bin " << bin;
            } else {
                EXPECT_EQ(limit.inside, -1.0f) << record;
            }
            // The overall limits must enclose those of each bin, with the smallest inside and the
            // largest outside, so that a decision made from them holds in whichever direction a
            // pixel lies.
            EXPECT_LE(limits.everyDirection.inside, limit.inside);
            EXPECT_GE(limits.everyDirection.outside, limit.outside);
        }
    }
}

// The same for the FPU path's double curves and constants.
TEST(FastMaskFpu, DirectionBinsEncloseTheShapeRadius) {
    std::mt19937 random(0xB2u);
    std::uniform_real_distribution<double> angle(-3.14159265358979, 3.14159265358979);
    CurveWorkState state;
    LoadCurveWorkKnots(state);
    for (const MaskRecord& record :
         {MaskRecord{640, 480, 0.305f, 0.5f, 0.5f, 0}, MaskRecord{333, 77, 0.605f, 0.1f, 0.85f, 0},
          MaskRecord{100, 100, 0.705f, 0.0f, 1.0f, 0}, MaskRecord{1920, 1080, 0.995f, 0.3f, 0.6f, 0}}) {
        // The setup takes the state as well, so the knots have to be loaded before it is made.
        const FpuMaskSetup setup = SetupFpuMask(FrameOf(record), state);
        OutlineLimits limits;
        ComputeOutlineLimits(FrameShape{setup.percent, setup.percentReal, setup.percentPast60, setup.lateOffset,
                                        setup.radiusScale, kDoubleCurveMargin, kDoubleAngleConstants},
                             nullptr, limits);
        for (int n = 0; n < 20000; ++n) {
            double x;
            double y;
            // The first 2000 points are multiples of a quarter of pi, shifted by -2 to 2 steps.
            // The step halves every 40 points, from 1 down to 2^-49.
            if (n < 2000) {
                // On and next to the axes and the diagonals.
                const double a = (n % 8) * (3.14159265358979 / 4) - 3.14159265358979 +
                                 (n / 8 % 5 - 2) * std::ldexp(1.0, -(n / 40));
                // The cosine of a rounded angle is never exactly 0, so x is set to it for every
                // sixteenth point to reach the vertical axis itself.
                x = (n % 16 == 0) ? 0.0 : std::cos(a);
                y = std::sin(a);
            } else {
                const double a = angle(random);
                x = std::cos(a);
                y = std::sin(a);
            }
            // The bin is chosen from single-precision coordinates here too, although the angle,
            // the curves and the radius are all computed in double.
            const std::int32_t bin = DirectionBin(static_cast<float>(x), static_cast<float>(y));
            ASSERT_GE(bin, 0);
            const double t = CurveParameter(RevealAngle(x, y, kDoubleAngleConstants), kDoubleAngleConstants);
            const double early = EvalEarlyCurve(state, t);
            const double late = setup.needsLate ? EvalLateCurve(state, t) : 0.0;
            const double radius = ShapeRadius<double>(setup.percent, early, late, setup.percentReal,
                                                      setup.percentPast60, setup.lateOffset);
            const double squared = (radius * setup.radiusScale) * (radius * setup.radiusScale);
            EXPECT_LT(limits.direction[bin].inside, squared) << record << " at (" << x << ", " << y << ")";
            EXPECT_GT(limits.direction[bin].outside, squared) << record << " at (" << x << ", " << y << ")";
        }
    }
}

// The range ends before 9: modes 0 to 7 are all the sign combinations of three reciprocals, and 8
// is the exact one.
INSTANTIATE_TEST_SUITE_P(EveryEndOfTheError, PerturbedReciprocalTest, ::testing::Range(0, 9));

// Limits from kept bin curves are the limits formed from the start, bit for
// bit, in every phase of both renderers; curves of the other renderer are
// not taken for them. Masks prepared with the kept curves are the same.
TEST(OutlineBinCurves, GiveTheLimitsFormedFromTheStart) {
    static OutlineBinCurves curves[2];
    // Index 0 holds the SSE curves and index 1 the FPU ones; the loops below rely on this order.
    ComputeRendererBinCurves(Renderer::Sse, curves[0]);
    ComputeRendererBinCurves(Renderer::Fpu, curves[1]);
    auto same = [](const OutlineLimits& a, const OutlineLimits& b) {
        // Compares bits and not values, so even 0.0 against -0.0 would count as a difference.
        return std::memcmp(&a, &b, sizeof(OutlineLimits)) == 0;
    };
    // One or more values for each phase, with 0.6 and 0.8 on the boundaries and 0.995 in the last
    // percent.
    for (float progress : {0.05f, 0.3f, 0.6f, 0.7f, 0.8f, 0.85f, 0.995f}) {
        for (bool reverse : {false, true}) {
            const MaskRecord record{640, 360, progress, 0.3f, 0.6f, reverse ? 1u : 0u};
            const SseMaskSetup sse = SetupSseMask(FrameOf(record));
            const FrameShape sseShape{
                sse.percent,     double(sse.percentReal), double(sse.percentPast60), double(sse.lateOffset),
                sse.radiusScale, kSingleCurveMargin,      kSingleAngleConstants};
            CurveWorkState state;
            LoadCurveWorkKnots(state);
            const FpuMaskSetup fpu = SetupFpuMask(FrameOf(record), state);
            const FrameShape fpuShape{fpu.percent,     fpu.percentReal,    fpu.percentPast60,    fpu.lateOffset,
                                      fpu.radiusScale, kDoubleCurveMargin, kDoubleAngleConstants};
            static OutlineLimits fresh, kept, crossed;
            for (int which = 0; which < 2; ++which) {
                const FrameShape& shape = which == 0 ? sseShape : fpuShape;
                ComputeOutlineLimits(shape, nullptr, fresh);
                ComputeOutlineLimits(shape, &curves[which], kept);
                // Offers the curves of the other renderer. They were formed with another margin
                // and other angle constants, so using them would change the limits; the result
                // must equal the one formed without any.
                ComputeOutlineLimits(shape, &curves[1 - which], crossed);
                EXPECT_TRUE(same(fresh, kept)) << record << " renderer " << which;
                EXPECT_TRUE(same(fresh, crossed)) << record << " renderer " << which;
            }
            for (Renderer renderer : {Renderer::Sse, Renderer::Fpu}) {
                const MaskKernel& kernel = MaskKernelOf(renderer, Evaluation::Fast);
                std::vector<std::uint8_t> plain = Bytes(record), withCurves = Bytes(record);
                PreparedMask prepared = PrepareMask(kernel, PlainRequest(record));
                WritePreparedMask(prepared, plain.data());
                // prepared is used again, so the plain mask has to be written before this line
                // replaces it.
                prepared = PrepareMask(kernel, PlainRequest(record), &curves[renderer == Renderer::Sse ? 0 : 1]);
                WritePreparedMask(prepared, withCurves.data());
                EXPECT_EQ(FirstDifference(record, plain, withCurves), "") << record;
            }
        }
    }
}

// The curve bounds enclose dense samples of the double curves, and reach them.
TEST(CurveBounds, EncloseTheDoubleCurves) {
    CurveWorkState state;
    LoadCurveWorkKnots(state);
    CurveCubics early;
    CurveCubics late;
    LoadEarlyCurveCubics(early);
    LoadLateCurveCubics(late);
    // The range over the whole curve. Three of these extremes lie between knots, such as the early
    // low of 0.3778 beneath the knot value 0.38, and are known here to four decimals.
    const CurveRange earlyAll = BoundCurve(early, 0.0, 1.0);
    const CurveRange lateAll = BoundCurve(late, 0.0, 1.0);
    EXPECT_NEAR(earlyAll.low, 0.3778, 1e-4);
    EXPECT_NEAR(earlyAll.high, 0.5011, 1e-4);
    // The late minimum is the value of the knot at 0.6 itself, so it is expected exactly.
    EXPECT_EQ(lateAll.low, 0.7);
    EXPECT_NEAR(lateAll.high, 0.9538, 1e-4);
    // The windows are longer than their step, so they overlap and lie across knots in many
    // positions. The first ones start below 0, where the curves are zero; the window from about
    // -0.009 to 0.012 must take in both that zero and the value at the start.
    for (double from = -0.05; from < 1.08; from += 0.0137) {
        const double to = from + 0.021;
        const CurveRange e = BoundCurve(early, from, to);
        const CurveRange l = BoundCurve(late, from, to);
        double eLow = INFINITY, eHigh = -INFINITY, lLow = INFINITY, lHigh = -INFINITY;
        for (int k = 0; k <= 400; ++k) {
            const double t = from + (to - from) * k / 400.0;
            const double ev = EvalEarlyCurve(state, t);
            const double lv = EvalLateCurve(state, t);
            // The bounds come from the cubics and the samples from the evaluation, so they may
            // differ by rounding; the slack allows for no more than that.
            EXPECT_GE(ev, e.low - 1e-12) << t;
            EXPECT_LE(ev, e.high + 1e-12) << t;
            EXPECT_GE(lv, l.low - 1e-12) << t;
            EXPECT_LE(lv, l.high + 1e-12) << t;
            eLow = std::fmin(eLow, ev), eHigh = std::fmax(eHigh, ev);
            lLow = std::fmin(lLow, lv), lHigh = std::fmax(lHigh, lv);
        }
        // The bounds must also be tight. The samples lie about 5e-5 apart, and near a smooth peak
        // the value missed between two of them shrinks with the square of that distance, which
        // keeps it under 1e-6.
        EXPECT_NEAR(e.low, eLow, 1e-6) << from;
        EXPECT_NEAR(e.high, eHigh, 1e-6) << from;
        EXPECT_NEAR(l.low, lLow, 1e-6) << from;
        EXPECT_NEAR(l.high, lHigh, 1e-6) << from;
    }
}

}  // namespace
