// The service's transition driven inside this process as MLT's tractor
// drives it: two frames carrying images of their own, process, then the
// outgoing frame's get_image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <framework/mlt.h>

#include "render/mask_kernel.h"

// MLT's factory (and with it the memory pool) once for the test program.
void InitialiseMlt();

// A reveal transition from the service's constructor, in and out as given,
// closed when the holder goes.
struct RevealService {
    RevealService(int in, int out);
    ~RevealService();
    RevealService(const RevealService&) = delete;
    RevealService& operator=(const RevealService&) = delete;
    // Sets a property as MLT's XML or melt would: as a string.
    void Set(const char* name, const std::string& value);

    mlt_transition transition;
};

struct Picture {
    mlt_image_format format;
    int width;
    int height;
    std::vector<std::uint8_t> bytes;
};

// Bytes that tell their place: each one a function of its offset and seed.
Picture CodedPicture(mlt_image_format format, int width, int height, int seed);

// The outgoing frame's image after the transition at position; without an
// incoming picture the incoming frame carries no image at all. prepare, when
// given, sees both frames (a, then b) before the transition does.
Picture RenderThrough(RevealService& service, int position, const Picture& outgoing, const Picture* incoming,
                      const std::function<void(mlt_frame, mlt_frame)>& prepare = {});

// Pixel weights of a top-down picture from the mask library's bottom-up
// mask: 0xFF the outgoing clip, 0x00 the incoming one; with a soft edge,
// the box average of the whole mask. The renderer's own mask, under the
// floating-point state the service holds.
std::vector<std::uint8_t> TopDownMask(int width, int height, float progress, float centreX, float centreY, bool closing,
                                      double softEdge = 0.0, Renderer renderer = Renderer::Sse);

// Fills the blocks that MLT's pool hands out next, of every size up to
// 1 MB, with a pattern of no mask value: a buffer the service takes from
// the pool then holds stale bytes, as in a long melt run, not fresh zeros.
void PoisonMltPool();

// The mix the service is specified to make, by plain arithmetic: every byte
// (o w + i (255 - w) + 127) / 255 under its weight; in 4:2:2 a chroma byte
// under its pair's rounded mean, a lone last pixel's under its own.
Picture ExpectedMix(const Picture& outgoing, const Picture& incoming, const std::vector<std::uint8_t>& weights);
