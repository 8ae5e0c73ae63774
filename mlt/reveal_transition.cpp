#include "mlt/reveal_transition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "feather/edge_feather.h"
#include "mlt/covered_feather.h"
#include "mlt/frame_mix.h"
#include "mlt/read_settings.h"
#include "mlt/transition_properties.h"
#include "mlt/transition_settings.h"
#include "platform/floating_point_state.h"
#include "render/build_mask.h"
#include "render/renderer_choice.h"
#include "tiles/tile_grid.h"

namespace {

static_assert(kLargestSide <= kLargestMixWidth);

// The mask kernels' bin curves, the same for every frame: formed once per
// renderer, under the frame's floating-point state, on first use.
const OutlineBinCurves* BinCurvesOf(Renderer renderer) {
    static OutlineBinCurves curves[2];
    static std::once_flag formed[2];
    const int which = renderer == Renderer::Sse ? 0 : 1;
    std::call_once(formed[which], [&] { ComputeRendererBinCurves(renderer, curves[which]); });
    return &curves[which];
}

// Buffers of MLT's pool, released on every exit.
struct PoolBlock {
    void* data = nullptr;
    explicit PoolBlock(std::size_t size) : data(size > 0 ? mlt_pool_alloc(int(size)) : nullptr) {}
    ~PoolBlock() {
        if (data) mlt_pool_release(data);
    }
    PoolBlock(const PoolBlock&) = delete;
    PoolBlock& operator=(const PoolBlock&) = delete;
    std::uint8_t* bytes() const { return static_cast<std::uint8_t*>(data); }
};

struct BandJob {
    MixBand frame;  // the whole frame; each band takes its rows
    void (*mix)(const MixBand&);
};

int MixOneBand(int id, int index, int jobs, void* cookie) {
    (void)id;
    const BandJob& job = *static_cast<const BandJob*>(cookie);
    MixBand band = job.frame;
    int start = 0;
    const int rows = mlt_slices_size_slice(jobs, index, band.height, &start);
    band.firstRow = start;
    band.endRow = start + rows;
    job.mix(band);
    return 0;
}

// Mixes the picture rows that mask rows [firstRow, endRow) weigh (mask rows
// are bottom-up).
void MixRowsOfMask(const BandJob& job, std::int32_t firstRow, std::int32_t endRow) {
    MixBand band = job.frame;
    band.firstRow = band.height - endRow;
    band.endRow = band.height - firstRow;
    job.mix(band);
}

// One job's rows of the mask on the slice pool: the rows fall into twice
// as many chunks of whole row blocks as there are jobs, and job k takes
// chunk k and its mirror from the bottom, so that the busy rows about a
// centred shape spread evenly. Each job works on its own copy of the
// prepared mask (the FPU kernel works on it) and under the frame's
// floating-point state, which a pool thread does not have. With a mix
// given, the job then mixes the picture rows its mask rows weigh: a hard
// edge needs one pass over the pool.
struct MaskBandJob {
    const PreparedMask* prepared;
    std::uint8_t* mask;
    std::int32_t height;
    const BandJob* mix;  // null: the mask alone
};

int WriteOneMaskBand(int id, int index, int jobs, void* cookie) {
    (void)id;
    const MaskBandJob& job = *static_cast<const MaskBandJob*>(cookie);
    const int blocks = TilesCovering(job.height);
    // The mix under this state too: it only mixes integers.
    [[maybe_unused]] const FloatingPointStateScope floatingPointState;
    PreparedMask own = *job.prepared;
    const int chunks = 2 * jobs;
    for (const int chunk : {index, chunks - 1 - index}) {
        int start = 0;
        const int count = mlt_slices_size_slice(chunks, chunk, blocks, &start);
        if (count <= 0) continue;
        const std::int32_t first = start * kTileSide;
        const std::int32_t end = std::min(job.height, (start + count) * kTileSide);
        own.kernel.writeRows(own, job.mask, first, end);
        if (job.mix) MixRowsOfMask(*job.mix, first, end);
    }
    return 0;
}

// One frame's work once its buffers are had: the mask prepared (with the
// coverage map that limits where it is written and read), the mix of the
// whole frame, the feather's radius and the bands to draw in.
struct FrameWork {
    PreparedMask prepared;
    BandJob mix;
    std::uint8_t* mask;
    std::uint8_t* scratch;  // the feather's, when radius > 0
    std::int32_t radius;    // the soft edge's box radius; 0 a hard edge
    std::int32_t bands;
};

std::int32_t RowBlocksOf(const FrameWork& work) { return TilesCovering(work.mix.frame.height); }

void WriteMaskHere(FrameWork& work) { WritePreparedMask(work.prepared, work.mask); }

// In bands on the pool, each band then mixing the picture rows its mask rows
// weigh when mixToo is given.
void WriteMaskInBands(FrameWork& work, const BandJob* mixToo) {
    MaskBandJob job{&work.prepared, work.mask, work.mix.frame.height, mixToo};
    mlt_slices_run_normal(std::min(work.bands, RowBlocksOf(work)), WriteOneMaskBand, &job);
}

// The mask's rows are bottom-up; a box average does not mind.
void FeatherHere(FrameWork& work) {
    if (work.radius > 0)
        FeatherCoveredMask(work.mask, work.scratch, work.mix.frame.width, work.mix.frame.height, work.radius,
                           work.prepared.coverage);
}

void MixHere(FrameWork& work) { work.mix.mix(work.mix.frame); }

void MixInBands(FrameWork& work) { mlt_slices_run_normal(work.bands, MixOneBand, &work.mix); }

// The ways a frame is drawn. Every one gives the bytes of the first.
enum class PassLayout {
    OneThread,               // mask, feather and mix on the calling thread
    MaskHereMixInBands,      // a hard edge whose mask cannot be banded (one row block): mixed in bands
    MaskAndMixInBands,       // a hard edge: each band writes its mask rows and mixes what they weigh, one pass
    MaskInBandsFeatherHere,  // a soft edge: the mask in bands, then its feather, which needs it whole, and the mix
};

PassLayout LayoutOf(const FrameWork& work) {
    const bool bandable = work.prepared.kernel.writeRows != nullptr && RowBlocksOf(work) > 1;
    const bool soft = work.radius > 0;
    if (work.bands <= 1) return PassLayout::OneThread;
    if (!bandable) return soft ? PassLayout::OneThread : PassLayout::MaskHereMixInBands;
    return soft ? PassLayout::MaskInBandsFeatherHere : PassLayout::MaskAndMixInBands;
}

void DrawFrame(FrameWork& work) {
    switch (LayoutOf(work)) {
    case PassLayout::OneThread:
        WriteMaskHere(work);
        FeatherHere(work);
        MixHere(work);
        return;
    case PassLayout::MaskHereMixInBands:
        WriteMaskHere(work);
        MixInBands(work);
        return;
    case PassLayout::MaskAndMixInBands:
        WriteMaskInBands(work, &work.mix);
        return;
    case PassLayout::MaskInBandsFeatherHere:
        WriteMaskInBands(work, nullptr);
        FeatherHere(work);
        MixHere(work);
        return;
    }
}

// Mixes the incoming image into the outgoing one; false when a buffer
// could not be had, and the outgoing image is then left as it was.
bool DrawReveal(const RevealSettings& settings, std::uint8_t* outgoing, const std::uint8_t* incoming,
                mlt_image_format format, std::int32_t width, std::int32_t height) {
    // The mask is built under the state the frame is specified in (its bands
    // on the pool hold it too); the mix bands only mix integers.
    [[maybe_unused]] const FloatingPointStateScope floatingPointState;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    const float progress = float(settings.progress);
    const std::size_t frameBytes = pixels * (format == mlt_image_rgba ? 4u : 2u);
    if (progress == 1.0f) {
        std::memcpy(outgoing, incoming, frameBytes);
        return true;
    }
    PoolBlock mask(pixels);
    if (mask.data == nullptr) return false;
    // Asking for the pool's size starts the pool: only when it is wanted.
    const std::int32_t poolSize = settings.threads == 0 ? mlt_slices_count_normal() : 1;
    const std::int32_t radius = FeatherRadius(settings.softEdge, width, height);
    PoolBlock scratch(radius > 0 ? pixels : 0);
    if (radius > 0 && !scratch.data) return false;
    // The mask is written and read only in the tiles its outline crosses,
    // and for a soft edge in those the feather reaches.
    PoolBlock tiles(std::size_t(TilesCovering(width)) * std::size_t(TilesCovering(height)));
    if (!tiles.data) return false;
    const MaskCoverage coverage{tiles.bytes(), TilesCovering(width)};

    const MaskKernel& kernel = MaskKernelOf(settings.renderer, Evaluation::Fast);
    const MaskRequest request{width, height, progress, settings.centreX, settings.centreY, settings.closing};
    FrameWork work{PrepareMask(kernel, request, BinCurvesOf(kernel.renderer)),
                   {{outgoing, incoming, mask.bytes(), width, height, 0, height, coverage},
                    format == mlt_image_rgba ? MixRgbaBand : MixYuv422Band},
                   mask.bytes(),
                   scratch.bytes(),
                   radius,
                   BandCountOf(settings.threads, poolSize, height)};
    work.prepared.coverage = coverage;
    DrawFrame(work);
    return true;
}

// A frame the transition leaves as the a frame's image says why in MLT's
// log, once a reason for each transition, not at every frame.
enum class LeftAlone : int { Format = 1, TooLarge = 2, NoSecondImage = 4, UnlikeSecondImage = 8 };

void SayLeftAlone(mlt_transition transition, LeftAlone reason, const char* why, int width, int height) {
    mlt_properties properties = MLT_TRANSITION_PROPERTIES(transition);
    mlt_service_lock(MLT_TRANSITION_SERVICE(transition));
    const int said = mlt_properties_get_int(properties, "_left_alone_said");
    mlt_properties_set_int(properties, "_left_alone_said", said | int(reason));
    mlt_service_unlock(MLT_TRANSITION_SERVICE(transition));
    if (said & int(reason)) return;
    mlt_log_warning(MLT_TRANSITION_SERVICE(transition), "frame of %dx%d left as the first clip's: %s\n", width, height,
                    why);
}

// The other frame's image in the a frame's format and size, or null (and
// why, in MLT's log): a frame without an image of its own (MLT stands in a
// test image for a clip that is not there), or of another kind or size.
std::uint8_t* SecondImageLike(mlt_transition transition, mlt_frame frame, mlt_image_format format, int width,
                              int height, int writable) {
    std::uint8_t* image = nullptr;
    mlt_image_format imageFormat = format;
    int imageWidth = width, imageHeight = height;
    if (frame == nullptr ||
        mlt_frame_get_image(frame, &image, &imageFormat, &imageWidth, &imageHeight, writable) != 0 ||
        image == nullptr || mlt_properties_get_int(MLT_FRAME_PROPERTIES(frame), "test_image") != 0) {
        SayLeftAlone(transition, LeftAlone::NoSecondImage, "the second clip has no image", width, height);
        return nullptr;
    }
    if (imageFormat != format || imageWidth != width || imageHeight != height) {
        SayLeftAlone(transition, LeftAlone::UnlikeSecondImage, "the second clip's image is of another format or size",
                     width, height);
        return nullptr;
    }
    return image;
}

void Draw(mlt_transition transition, const RevealSettings& settings, std::uint8_t* outgoing,
          const std::uint8_t* incoming, mlt_image_format format, int width, int height) {
    try {
        if (DrawReveal(settings, outgoing, incoming, format, width, height)) return;
    } catch (const std::bad_alloc&) {}
    mlt_log_error(MLT_TRANSITION_SERVICE(transition), "no memory for the mask of %dx%d\n", width, height);
}

// The a frame's image is the output. When the b frame is the outgoing clip
// (reverse, or a Kdenlive mix whose clips say so), the mix is drawn into the
// b frame's image and copied over: the bytes of the same mix with the
// frames exchanged.
int GetRevealImage(mlt_frame aFrame, std::uint8_t** image, mlt_image_format* format, int* width, int* height,
                   int writable) {
    (void)writable;
    mlt_frame bFrame = mlt_frame_pop_frame(aFrame);
    mlt_transition transition = static_cast<mlt_transition>(mlt_frame_pop_service(aFrame));

    // RGBA when the consumer asks for it, otherwise MLT's native 4:2:2.
    if (*format != mlt_image_rgba) *format = mlt_image_yuv422;
    int error = mlt_frame_get_image(aFrame, image, format, width, height, 1);
    if (error != 0 || *image == nullptr) return error;
    if (*format != mlt_image_rgba && *format != mlt_image_yuv422) {
        SayLeftAlone(transition, LeftAlone::Format, "the image is neither rgba nor yuv422", *width, *height);
        return 0;
    }
    if (*width <= 0 || *height <= 0 || *width > kLargestSide || *height > kLargestSide) {
        SayLeftAlone(transition, LeftAlone::TooLarge, "no side may be above 32768 pixels", *width, *height);
        return 0;
    }

    // The numbers are parsed and computed under the frame's floating-point
    // state too: the caller's rounding would move a centre or a progress.
    mlt_service_lock(MLT_TRANSITION_SERVICE(transition));
    const RevealSettings settings = [&] {
        [[maybe_unused]] const FloatingPointStateScope floatingPointState;
        return ReadSettings(transition, aFrame);
    }();
    const bool outgoingIsB = bFrame != nullptr && OutgoingIsB(transition, aFrame, bFrame);
    mlt_service_unlock(MLT_TRANSITION_SERVICE(transition));
    const bool atStart = float(settings.progress) == 0.0f;
    if (atStart && !outgoingIsB) return 0;

    std::uint8_t* b = SecondImageLike(transition, bFrame, *format, *width, *height, outgoingIsB ? 1 : 0);
    if (b == nullptr) return 0;
    if (!outgoingIsB) {
        Draw(transition, settings, *image, b, *format, *width, *height);
        return 0;
    }
    if (!atStart) Draw(transition, settings, b, *image, *format, *width, *height);
    std::memcpy(*image, b, std::size_t(*width) * std::size_t(*height) * (*format == mlt_image_rgba ? 4u : 2u));
    return 0;
}

mlt_frame ProcessReveal(mlt_transition transition, mlt_frame aFrame, mlt_frame bFrame) {
    mlt_frame_push_service(aFrame, transition);
    mlt_frame_push_frame(aFrame, bFrame);
    mlt_frame_push_get_image(aFrame, GetRevealImage);
    return aFrame;
}

}  // namespace

extern "C" mlt_transition RevealTransitionInit(mlt_profile profile, mlt_service_type type, const char* id,
                                               const void* arg) {
    (void)profile;
    (void)type;
    (void)id;
    (void)arg;
    mlt_transition transition = mlt_transition_new();
    if (transition == nullptr) return nullptr;
    transition->process = ProcessReveal;
    mlt_properties properties = MLT_TRANSITION_PROPERTIES(transition);
    for (const PropertyRow& row : kRevealProperties)
        if (row.setByConstructor) mlt_properties_set(properties, row.name, row.byDefault);
    // The tractor hands over the b frame's audio untouched.
    mlt_properties_set_int(properties, "_transition_type", 1);
    return transition;
}
