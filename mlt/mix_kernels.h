// The small kernels of the frame mix (mlt/frame_mix.cpp) that have vector
// paths, each beside its plain twin (…Portably): a test holds each to its
// twin byte for byte on random inputs, and bench/frame_mix_bench.cpp times
// both. A build without SSE2 runs the twins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mlt/frame_mix.h"

// (outgoing * weight + incoming * (255 - weight) + 127) / 255: the sum is at
// most 65152, and for every x up to there x / 255 is (x + 1 + x / 256) / 256,
// so the whole mix stays in 16 bits and runs on vectors. Weight 0xFF gives
// the outgoing byte and 0x00 the incoming one exactly, so a mixed chunk may
// hold full weights too.
inline std::uint8_t MixByte(std::uint32_t outgoing, std::uint32_t incoming, std::uint32_t weight) {
    const std::uint16_t sum = static_cast<std::uint16_t>(outgoing * weight + incoming * (255u - weight) + 127u);
    return static_cast<std::uint8_t>((sum + 1u + (sum >> 8)) >> 8);
}

// A row is taken in chunks of this many pixels (an even count, so 4:2:2
// pairs stay whole): a chunk whose weights are all one full weight is kept
// or copied, with its neighbours of the same weight, and any other chunk is
// mixed.
inline constexpr std::int32_t kChunkPixels = 32;

// Whether the chunk's kChunkPixels weights all equal weight.
inline bool ChunkAllOfPortably(const std::uint8_t* weights, std::uint8_t weight) {
    const std::uint64_t eight = 0x0101010101010101ull * weight;
    std::uint64_t differ = 0;
    for (std::int32_t k = 0; k < kChunkPixels; k += 8) {
        std::uint64_t here;
        std::memcpy(&here, weights + k, 8);
        differ |= here ^ eight;
    }
    return differ == 0;
}

inline bool ChunkAllOf(const std::uint8_t* weights, std::uint8_t weight) {
#if defined(__SSE2__)
    static_assert(kChunkPixels == 32, "two vectors of weights");
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(weight));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16));
    return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, wanted), _mm_cmpeq_epi8(second, wanted))) == 0xFFFF;
#else
    return ChunkAllOfPortably(weights, weight);
#endif
}

// A 4:2:2 pair, Y0 U Y1 V, and the pairs one step of the mix takes.
inline constexpr std::size_t kPairBytes = 4;
inline constexpr std::size_t kStepPairs = 8;

// The four byte weights of a 4:2:2 pair: Y0, its chroma, Y1, its chroma.
inline void SpreadPair(const std::uint8_t* weights, std::uint8_t* spread) {
    const std::uint8_t pair = PairWeight(weights[0], weights[1]);
    spread[0] = weights[0];
    spread[1] = pair;
    spread[2] = weights[1];
    spread[3] = pair;
}

// Eight 4:2:2 pairs (sixteen pixels, 32 bytes) under their sixteen pixel
// weights: each Y under its pixel's, each pair's chroma under the rounded
// mean of its two pixels'.
inline void MixEightPairsPortably(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                                  const std::uint8_t* __restrict weights) {
    std::uint8_t spread[kStepPairs * kPairBytes];
    for (std::size_t p = 0; p < kStepPairs; ++p) SpreadPair(weights + 2 * p, spread + p * kPairBytes);
    for (std::size_t k = 0; k < kStepPairs * kPairBytes; ++k)
        outgoing[k] = MixByte(outgoing[k], incoming[k], spread[k]);
}

#if defined(__SSE2__)
// Eight bytes of each clip under eight 16-bit weights, as MixByte.
inline __m128i MixEight(__m128i outgoing, __m128i incoming, __m128i weights) {
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(outgoing, weights),
                      _mm_mullo_epi16(incoming, _mm_sub_epi16(_mm_set1_epi16(255), weights))),
        _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, _mm_set1_epi16(1)), _mm_srli_epi16(sum, 8)), 8);
}
#endif

// The same on vectors: the pair's chroma weight, the rounded mean of its
// two pixels', is what _mm_avg_epu16 gives.
inline void MixEightPairs(std::uint8_t* __restrict outgoing, const std::uint8_t* __restrict incoming,
                          const std::uint8_t* __restrict weights) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    const __m128i left = _mm_and_si128(all, _mm_set1_epi16(0xFF));
    const __m128i right = _mm_srli_epi16(all, 8);
    const __m128i chroma = _mm_avg_epu16(left, right);
    const __m128i leftChromaLow = _mm_unpacklo_epi16(left, chroma), rightChromaLow = _mm_unpacklo_epi16(right, chroma);
    const __m128i leftChromaHigh = _mm_unpackhi_epi16(left, chroma),
                  rightChromaHigh = _mm_unpackhi_epi16(right, chroma);
    // Y0 U Y1 V of pairs 0-1, 2-3, 4-5, 6-7.
    const __m128i spread[4] = {
        _mm_unpacklo_epi32(leftChromaLow, rightChromaLow), _mm_unpackhi_epi32(leftChromaLow, rightChromaLow),
        _mm_unpacklo_epi32(leftChromaHigh, rightChromaHigh), _mm_unpackhi_epi32(leftChromaHigh, rightChromaHigh)};
    for (int half = 0; half < 2; ++half) {
        __m128i* out = reinterpret_cast<__m128i*>(outgoing) + half;
        const __m128i a = _mm_loadu_si128(out);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(incoming) + half);
        const __m128i low = MixEight(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), spread[2 * half]);
        const __m128i high = MixEight(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), spread[2 * half + 1]);
        _mm_storeu_si128(out, _mm_packus_epi16(low, high));
    }
#else
    MixEightPairsPortably(outgoing, incoming, weights);
#endif
}
