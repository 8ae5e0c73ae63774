#include "hostlibs/zeb32/outline_distance.h"

#include <algorithm>
#include <cstddef>

namespace {

// Floor division for a positive divisor.
std::int64_t FloorDivide(std::int64_t numerator, std::int64_t divisor) {
    std::int64_t quotient = numerator / divisor;
    if (numerator % divisor != 0 && numerator < 0) --quotient;
    return quotient;
}

// Lower envelope of the parabolas (x - i)^2 + g(i)^2 along one row, after
// Meijster, Roerdink and Hesselink: result[x] = min over i of that sum. The
// column distances g are capped at reach, so the cap carries through.
struct RowEnvelope {
    std::vector<std::int32_t> apex;   // column of each parabola on the envelope
    std::vector<std::int32_t> start;  // first column where it is the lowest

    void Resize(std::int32_t width) {
        apex.resize(static_cast<std::size_t>(width));
        start.resize(static_cast<std::size_t>(width));
    }

    void Run(const std::uint16_t* columnDistance, std::int32_t width, std::int64_t capSquared,
             std::int32_t* result) {
        auto height = [&](std::int32_t x, std::int32_t i) {
            const std::int64_t dx = static_cast<std::int64_t>(x) - i;
            const std::int64_t g = columnDistance[i];
            return dx * dx + g * g;
        };
        auto separation = [&](std::int32_t i, std::int32_t u) {
            const std::int64_t gu = columnDistance[u];
            const std::int64_t gi = columnDistance[i];
            const std::int64_t numerator = static_cast<std::int64_t>(u) * u -
                                           static_cast<std::int64_t>(i) * i + gu * gu - gi * gi;
            return FloorDivide(numerator, 2 * (static_cast<std::int64_t>(u) - i));
        };
        std::int32_t top = 0;
        apex[0] = 0;
        start[0] = 0;
        for (std::int32_t u = 1; u < width; ++u) {
            while (top >= 0 && height(start[top], apex[top]) > height(start[top], u)) --top;
            if (top < 0) {
                top = 0;
                apex[0] = u;
            } else {
                const std::int64_t first = 1 + separation(apex[top], u);
                if (first < width) {
                    ++top;
                    apex[top] = u;
                    start[top] = static_cast<std::int32_t>(first);
                }
            }
        }
        for (std::int32_t u = width - 1; u >= 0; --u) {
            result[u] = static_cast<std::int32_t>(std::min(height(u, apex[top]), capSquared));
            if (u == start[top]) --top;
        }
    }
};

// Vertical distance from each pixel to the nearest pixel of the wanted side
// in its column, capped at reach; two sweeps in memory order.
void ColumnDistances(const std::uint8_t* mask, std::int32_t width, std::int32_t height,
                     bool wantHighSide, std::uint16_t reach, std::vector<std::uint16_t>& distance) {
    const std::size_t rowLength = static_cast<std::size_t>(width);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* maskRow = mask + row * rowLength;
        std::uint16_t* out = distance.data() + row * rowLength;
        const std::uint16_t* above = row > 0 ? out - rowLength : nullptr;
        for (std::size_t x = 0; x < rowLength; ++x) {
            if (OnHighSide(maskRow[x]) == wantHighSide) {
                out[x] = 0;
            } else {
                const std::uint16_t fromAbove = above != nullptr ? above[x] : reach;
                out[x] = fromAbove < reach ? static_cast<std::uint16_t>(fromAbove + 1) : reach;
            }
        }
    }
    for (std::int32_t row = height - 2; row >= 0; --row) {
        std::uint16_t* out = distance.data() + row * rowLength;
        const std::uint16_t* below = out + rowLength;
        for (std::size_t x = 0; x < rowLength; ++x) {
            const std::uint16_t fromBelow = below[x] < reach ? static_cast<std::uint16_t>(below[x] + 1) : reach;
            out[x] = std::min(out[x], fromBelow);
        }
    }
}

}  // namespace

void SquaredDistanceToOtherSide(const std::uint8_t* mask, std::int32_t width, std::int32_t height,
                                std::int32_t reach, std::vector<std::int32_t>& squaredDistance) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::uint16_t cap = static_cast<std::uint16_t>(reach);
    const std::int64_t capSquared = static_cast<std::int64_t>(reach) * reach;

    std::vector<std::uint16_t> toHigh(pixels);
    std::vector<std::uint16_t> toLow(pixels);
    ColumnDistances(mask, width, height, true, cap, toHigh);
    ColumnDistances(mask, width, height, false, cap, toLow);

    squaredDistance.resize(pixels);
    std::vector<std::int32_t> rowToHigh(static_cast<std::size_t>(width));
    std::vector<std::int32_t> rowToLow(static_cast<std::size_t>(width));
    RowEnvelope envelope;
    envelope.Resize(width);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        envelope.Run(toHigh.data() + first, width, capSquared, rowToHigh.data());
        envelope.Run(toLow.data() + first, width, capSquared, rowToLow.data());
        for (std::int32_t x = 0; x < width; ++x) {
            squaredDistance[first + x] = OnHighSide(mask[first + x]) ? rowToLow[x] : rowToHigh[x];
        }
    }
}
