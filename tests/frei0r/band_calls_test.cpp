// With its threads property set, MLT constructs one instance with the
// height of a band and calls it for every band of a frame at the same
// time. The calls must not disturb each other: each band comes out as the
// frame the module draws for a picture of the band's size.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r_module.h"

namespace {

TEST(BandCalls, EachBandIsDrawnAsAPictureOfItsOwn) {
    const Frei0rModule& module = LoadedModule();
    ASSERT_NE(module.update2, nullptr);
    const unsigned int width = 96, bandHeight = 24, bands = 6;
    const std::size_t bandPixels = std::size_t(width) * bandHeight;
    const auto first = PatternFrame(7, width, bandHeight * bands, false);
    const auto second = PatternFrame(8, width, bandHeight * bands, false);
    std::vector<std::uint32_t> output(first.size(), 0xA5A5A5A5u);

    f0r_instance_t instance = module.construct(width, bandHeight);
    ASSERT_NE(instance, nullptr);
    f0r_param_double position = 0.6, softEdge = 0.1;
    module.setParamValue(instance, &position, kPosition);
    module.setParamValue(instance, &softEdge, kSoftEdge);
    for (int round = 0; round < 20; ++round) {
        std::atomic<unsigned int> waiting{bands};
        std::vector<std::thread> threads;
        for (unsigned int band = 0; band < bands; ++band) {
            threads.emplace_back([&, band] {
                --waiting;
                while (waiting.load() != 0) std::this_thread::yield();
                const std::size_t offset = band * bandPixels;
                module.update2(instance, 0.0, first.data() + offset, second.data() + offset, nullptr,
                               output.data() + offset);
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    module.destruct(instance);

    for (unsigned int band = 0; band < bands; ++band) {
        const std::size_t offset = band * bandPixels;
        const std::vector<std::uint32_t> firstBand(first.begin() + offset, first.begin() + offset + bandPixels);
        const std::vector<std::uint32_t> secondBand(second.begin() + offset, second.begin() + offset + bandPixels);
        const TransitionFrame alone{width, bandHeight, 0.6, 0.5, 0.5, false, "auto", 0.1};
        const auto expected = RunTransition(alone, firstBand, secondBand);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin() + offset)) << "band " << band;
    }
}

}  // namespace
