/*
 * Puts pictures through the reveal transition and works out by separate arithmetic what should
 * come back. CodedPicture makes the input bytes, RenderThrough wraps them in frames and returns
 * the transition's image, and TopDownMask supplies the weights from which ExpectedMix computes a
 * picture to compare with it. MLT's factory and pool are shared by the whole process and start on
 * first use, from a RevealService or from PoisonMltPool. Poisoning affects only pool blocks handed
 * out afterwards, so it has to come before the render.
 */
#include "service_frames.h"

#include <cstring>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "feather/edge_feather.h"
#include "mlt/reveal_transition.h"
#include "platform/floating_point_state.h"
#include "render/build_mask.h"

namespace {

// Closes the factory when the test program ends, so that what it holds is
// not taken for a leak.
struct MltFactory : ::testing::Environment {
    void TearDown() override { mlt_factory_close(); }
};

}  // namespace

void InitialiseMlt() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A module folder of no modules: the service is constructed
        // directly, and the system's modules (with what they hold at exit)
        // stay out of this process.
        const std::filesystem::path empty = std::filesystem::path(REVEAL_MLT_TEST_WORK_DIR) / "no-modules";
        std::filesystem::create_directories(empty);
        mlt_factory_init(empty.c_str());
        ::testing::AddGlobalTestEnvironment(new MltFactory);
    });
}

RevealService::RevealService(int in, int out) {
    InitialiseMlt();
    transition = RevealTransitionInit(nullptr, mlt_service_transition_type, "reveal", nullptr);
    if (transition) mlt_transition_set_in_and_out(transition, in, out);
}

RevealService::~RevealService() {
    if (transition) mlt_transition_close(transition);
}

void RevealService::Set(const char* name, const std::string& value) {
    mlt_properties_set(MLT_TRANSITION_PROPERTIES(transition), name, value.c_str());
}

namespace {

std::size_t BytesPerPixel(mlt_image_format format) { return format == mlt_image_rgba ? 4 : 2; }

// The frame gets its own copy of the bytes, so the transition may write over the image while the
// picture stays intact for the expected result.
mlt_frame FrameOf(const Picture& picture, int position) {
    mlt_frame frame = mlt_frame_init(nullptr);
    mlt_frame_set_position(frame, position);
    const int size = int(picture.bytes.size());
    // The block must come from the pool because the frame gives it back through mlt_pool_release
    // when its image goes.
    auto* image = static_cast<std::uint8_t*>(mlt_pool_alloc(size));
    std::memcpy(image, picture.bytes.data(), picture.bytes.size());
    mlt_frame_set_image(frame, image, size, mlt_pool_release);
    mlt_properties properties = MLT_FRAME_PROPERTIES(frame);
    mlt_properties_set_int(properties, "format", picture.format);
    mlt_properties_set_int(properties, "width", picture.width);
    mlt_properties_set_int(properties, "height", picture.height);
    return frame;
}

// Weight 255 gives the outgoing byte and 0 the incoming one. Adding 127 rounds to nearest:
// outgoing 10, incoming 0 and weight 13 make (130 + 127) / 255 = 1, where plain division would
// give 0.
std::uint8_t Mix(unsigned outgoing, unsigned incoming, unsigned weight) {
    return std::uint8_t((outgoing * weight + incoming * (255 - weight) + 127) / 255);
}

}  // namespace

Picture CodedPicture(mlt_image_format format, int width, int height, int seed) {
    Picture picture{format, width, height, {}};
    picture.bytes.resize(std::size_t(width) * height * BytesPerPixel(format));
    // The k / 251 term breaks the repeat every 256 bytes that the product alone would have: with
    // seed 1, offset 0 gives 41 and offset 256 gives 58.
    for (std::size_t k = 0; k < picture.bytes.size(); ++k)
        picture.bytes[k] = std::uint8_t((k * (2 * seed + 1) + k / 251 * 17 + seed * 41) & 0xFF);
    return picture;
}

Picture RenderThrough(RevealService& service, int position, const Picture& outgoing, const Picture* incoming,
                      const std::function<void(mlt_frame, mlt_frame)>& prepare) {
    mlt_frame a = FrameOf(outgoing, position);
    mlt_frame b = incoming ? FrameOf(*incoming, position) : mlt_frame_init(nullptr);
    // FrameOf has already set this for a frame with a picture; the bare frame still needs it.
    mlt_frame_set_position(b, position);
    if (prepare) prepare(a, b);
    mlt_frame result = mlt_transition_process(service.transition, a, b);
    EXPECT_EQ(result, a);
    Picture out{outgoing.format, outgoing.width, outgoing.height, {}};
    std::uint8_t* image = nullptr;
    EXPECT_EQ(mlt_frame_get_image(a, &image, &out.format, &out.width, &out.height, 0), 0);
    EXPECT_EQ(out.format, outgoing.format);
    // The copy takes as many bytes as the outgoing picture has, so it is made only at the same
    // size; otherwise bytes stays empty and cannot equal an expected picture.
    if (image && out.width == outgoing.width && out.height == outgoing.height)
        out.bytes.assign(image, image + outgoing.bytes.size());
    // Both frames stay open until here, as the image belongs to the frame and is fetched only
    // after process has returned.
    mlt_frame_close(b);
    mlt_frame_close(a);
    return out;
}

std::vector<std::uint8_t> TopDownMask(int width, int height, float progress, float centreX, float centreY, bool closing,
                                      double softEdge, Renderer renderer) {
    [[maybe_unused]] const FloatingPointStateScope floatingPointState;
    std::vector<std::uint8_t> mask(std::size_t(width) * height);
    const MaskRequest request{width, height, progress, centreX, centreY, closing};
    BuildMask(MaskKernelOf(renderer, Evaluation::Fast), request, mask.data());
    // Feathering works in place and before the rows are turned, in the mask's own bottom-up order.
    // A radius of 0 leaves the hard mask as it is.
    if (const std::int32_t radius = FeatherRadius(softEdge, width, height); radius > 0) {
        // Both passes over every pixel, with no shortcut near the outline.
        std::vector<std::uint8_t> scratch(mask.size());
        std::vector<std::uint32_t> columnSums(static_cast<std::size_t>(width));
        FeatherEverywhere(mask.data(), mask.data(), scratch.data(), columnSums.data(), width, height, radius);
    }
    std::vector<std::uint8_t> topDown(mask.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&topDown[std::size_t(row) * width], &mask[std::size_t(height - 1 - row) * width], width);
    return topDown;
}

void PoisonMltPool() {
    InitialiseMlt();
    // The pool keeps released blocks of each size class on a stack and hands
    // out the last one first: several of each, so that the frames' images,
    // the mask, its scratch and its tile map all come out poisoned.
    std::vector<void*> blocks;
    for (int size = 64; size <= (1 << 20); size *= 2) {
        for (int k = 0; k < 6; ++k) {
            void* block = mlt_pool_alloc(size);
            // The six fills run from 0x5A to 0xAF, so none is 0x00 or 0xFF, and blocks of one size
            // differ from each other.
            std::memset(block, 0x5A + 0x11 * k, std::size_t(size));
            blocks.push_back(block);
        }
    }
    // Released only after every allocation; giving each back inside the loop would let the pool
    // return the same block six times.
    for (void* block : blocks) mlt_pool_release(block);
}

// Both pictures need the same format and size, since the outgoing one's offsets index them all,
// with one weight per pixel in top-down order.
Picture ExpectedMix(const Picture& outgoing, const Picture& incoming, const std::vector<std::uint8_t>& weights) {
    Picture out = outgoing;
    const int width = outgoing.width;
    for (int row = 0; row < outgoing.height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::size_t pixel = std::size_t(row) * width + column;
            const unsigned weight = weights[pixel];
            if (outgoing.format == mlt_image_rgba) {
                for (std::size_t c = 0; c < 4; ++c)
                    out.bytes[pixel * 4 + c] = Mix(outgoing.bytes[pixel * 4 + c], incoming.bytes[pixel * 4 + c],
                                                   weight);
                continue;
            }
            const std::size_t pairStart = pixel - column % 2;
            // With width 5, column 4 has no partner: the weight after it belongs to the next row,
            // or lies past the end on the last row.
            const bool lone = column % 2 == 0 && column + 1 == width;
            // Both pixels of a pair get the same chroma weight: 255 beside 0 gives (255 + 0 + 1) /
            // 2 = 128, while each luma byte keeps its own.
            const unsigned pair = lone ? weight : (weights[pairStart] + weights[pairStart + 1] + 1) / 2;
            out.bytes[pixel * 2] = Mix(outgoing.bytes[pixel * 2], incoming.bytes[pixel * 2], weight);
            out.bytes[pixel * 2 + 1] = Mix(outgoing.bytes[pixel * 2 + 1], incoming.bytes[pixel * 2 + 1], pair);
        }
    }
    return out;
}
