// The box feather's narrow windows (radius up to 127, sums in 16 bits)
// eight to a vector: the same quotients as NarrowWindow::Average, and the
// running sums of the row pass. Included only where SSE2 is available.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

struct NarrowVectors {
    __m128i half;
    __m128i windowSize;
    __m128i windowSizeLessOne;
    __m128i reciprocal;
};

inline NarrowVectors NarrowVectorsFor(std::int32_t radius) {
    const std::int32_t windowSize = 2 * radius + 1;
    return NarrowVectors{_mm_set1_epi16(static_cast<short>(radius)), _mm_set1_epi16(static_cast<short>(windowSize)),
                         _mm_set1_epi16(static_cast<short>(windowSize - 1)),
                         _mm_set1_epi16(static_cast<short>(65536 / windowSize))};
}

// (sum + n / 2) / n in each of eight lanes: the guess x * floor(2^16 / n) /
// 2^16 is the quotient or one less, and a remainder of n or more says
// which. The remainder stays below 2 n, so a signed compare holds.
inline __m128i AverageEight(__m128i sums, const NarrowVectors& window) {
    const __m128i x = _mm_add_epi16(sums, window.half);
    const __m128i guess = _mm_mulhi_epu16(x, window.reciprocal);
    const __m128i rest = _mm_sub_epi16(x, _mm_mullo_epi16(guess, window.windowSize));
    return _mm_sub_epi16(guess, _mm_cmpgt_epi16(rest, window.windowSizeLessOne));
}

// out[0 .. 16) = the means of the windows whose sums are entering - leaving.
inline void AverageSixteenDifferences(const std::uint16_t* entering, const std::uint16_t* leaving, std::uint8_t* out,
                                      const NarrowVectors& window) {
    const __m128i* added = reinterpret_cast<const __m128i*>(entering);
    const __m128i* taken = reinterpret_cast<const __m128i*>(leaving);
    const __m128i low = _mm_sub_epi16(_mm_loadu_si128(added), _mm_loadu_si128(taken));
    const __m128i high = _mm_sub_epi16(_mm_loadu_si128(added + 1), _mm_loadu_si128(taken + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(AverageEight(low, window), AverageEight(high, window)));
}

// Running sums of count bytes, continuing from running: sums[k] = running +
// bytes[0] + ... + bytes[k], wrapping at 2^16; returns the last.
inline std::uint16_t RunningSums(const std::uint8_t* bytes, std::int32_t count, std::uint16_t running,
                                 std::uint16_t* sums) {
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = _mm_set1_epi16(static_cast<short>(running));
    std::int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + k)), zero);
        v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi16(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k), v);
        carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(v, 0xFF), 0xFF);
    }
    running = static_cast<std::uint16_t>(_mm_cvtsi128_si32(carry));
    for (; k < count; ++k) sums[k] = running = static_cast<std::uint16_t>(running + bytes[k]);
    return running;
}

// The vertical window down rows [first, end) of sixteen columns, the sums
// held in two vectors; rowAt(i) gives the columns in row i of the row
// pass's result, and the rows first - radius ... first - 1 + repeated
// all hold the bytes of row first - 1.
template <typename RowAt>
void AverageDownSixteenColumns(RowAt rowAt, std::uint8_t* target, std::size_t width, std::int32_t first,
                               std::int32_t end, std::int32_t radius, std::int32_t repeated,
                               const NarrowVectors& window) {
    const __m128i zero = _mm_setzero_si128();
    auto load = [&](std::int32_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(i))); };
    const __m128i above = load(first - 1);
    const __m128i times = _mm_set1_epi16(static_cast<short>(repeated));
    __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(above, zero), times);
    __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(above, zero), times);
    for (std::int32_t k = first + repeated - radius; k <= first + radius; ++k) {
        const __m128i row = load(k);
        low = _mm_add_epi16(low, _mm_unpacklo_epi8(row, zero));
        high = _mm_add_epi16(high, _mm_unpackhi_epi8(row, zero));
    }
    std::uint8_t* out = target + static_cast<std::size_t>(first) * width;
    for (std::int32_t i = first; i < end; ++i, out += width) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_packus_epi16(AverageEight(low, window), AverageEight(high, window)));
        const __m128i entering = load(i + radius + 1), leaving = load(i - radius);
        low = _mm_add_epi16(low, _mm_sub_epi16(_mm_unpacklo_epi8(entering, zero), _mm_unpacklo_epi8(leaving, zero)));
        high = _mm_add_epi16(high, _mm_sub_epi16(_mm_unpackhi_epi8(entering, zero), _mm_unpackhi_epi8(leaving, zero)));
    }
}
