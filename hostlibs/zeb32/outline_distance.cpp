#include "hostlibs/zeb32/outline_distance.h"

#include <algorithm>
#include <cstddef>

// The nearest other-side pixel of any pixel always borders this pixel's side
// (a step from it towards the pixel would otherwise find a nearer one), so
// only the pixels along the outline need to be sites. Away from the outline
// the capped column distances are all at the cap, which makes the row
// passes sparse: a frame with a thin feather costs little more than a copy.

namespace {

// Floor division for a positive divisor.
std::int64_t FloorDivide(std::int64_t numerator, std::int64_t divisor) {
    std::int64_t quotient = numerator / divisor;
    if (numerator % divisor != 0 && numerator < 0) --quotient;
    return quotient;
}

// For each pixel, the vertical distance (capped at reach) to the nearest
// outline pixel of the high side and of the low side in its column. An
// outline pixel has one of its four neighbours on the other side.
struct ColumnDistances {
    std::vector<std::uint16_t> toHigh;
    std::vector<std::uint16_t> toLow;
};

void FindColumnDistances(const std::uint8_t* mask, std::int32_t width, std::int32_t height, std::uint16_t reach,
                         ColumnDistances& columns) {
    const std::size_t rowLength = static_cast<std::size_t>(width);
    const std::size_t pixels = rowLength * static_cast<std::size_t>(height);
    columns.toHigh.resize(pixels);
    columns.toLow.resize(pixels);
    // Sides (0 low, 1 high) of three rows, padded by a copy of the edge pixel
    // at either end; rows beyond the mask repeat the edge row. Padding of the
    // pixel's own side adds no outline, and the loops need no edge cases.
    std::vector<std::uint8_t> above(rowLength + 2), here(rowLength + 2), below(rowLength + 2);
    auto sides = [&](std::int32_t y, std::vector<std::uint8_t>& row) {
        const std::uint8_t* maskRow = mask + static_cast<std::size_t>(y) * rowLength;
        for (std::size_t x = 0; x < rowLength; ++x) row[x + 1] = maskRow[x] >> 7;
        row[0] = row[1];
        row[rowLength + 1] = row[rowLength];
    };
    const std::vector<std::uint16_t> nothingAbove(rowLength, reach);
    sides(0, here);
    below = here;
    for (std::int32_t y = 0; y < height; ++y) {
        std::swap(above, here);
        std::swap(here, below);
        if (y == 0) above = here;
        if (y + 1 < height) {
            sides(y + 1, below);
        } else {
            below = here;
        }
        const std::size_t first = static_cast<std::size_t>(y) * rowLength;
        std::uint16_t* toHigh = columns.toHigh.data() + first;
        std::uint16_t* toLow = columns.toLow.data() + first;
        const std::uint16_t* toHighAbove = y > 0 ? toHigh - rowLength : nothingAbove.data();
        const std::uint16_t* toLowAbove = y > 0 ? toLow - rowLength : nothingAbove.data();
        const std::uint8_t* sideRow = here.data() + 1;
        const std::uint8_t* sideAbove = above.data() + 1;
        const std::uint8_t* sideBelow = below.data() + 1;
        for (std::size_t x = 0; x < rowLength; ++x) {
            const std::uint8_t side = sideRow[x];
            // sideRow[-1] is the padding left of the row: a signed index reaches it.
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x);
            const std::uint8_t outline = static_cast<std::uint8_t>((side ^ sideRow[at - 1]) | (side ^ sideRow[at + 1]) |
                                                                   (side ^ sideAbove[x]) | (side ^ sideBelow[x]));
            const std::uint16_t highStep = std::min<std::uint16_t>(toHighAbove[x] + 1, reach);
            const std::uint16_t lowStep = std::min<std::uint16_t>(toLowAbove[x] + 1, reach);
            toHigh[x] = (outline & side) != 0 ? 0 : highStep;
            toLow[x] = (outline & (side ^ 1)) != 0 ? 0 : lowStep;
        }
    }
    for (std::int32_t y = height - 2; y >= 0; --y) {
        std::uint16_t* toHigh = columns.toHigh.data() + static_cast<std::size_t>(y) * rowLength;
        std::uint16_t* toLow = columns.toLow.data() + static_cast<std::size_t>(y) * rowLength;
        const std::uint16_t* toHighBelow = toHigh + rowLength;
        const std::uint16_t* toLowBelow = toLow + rowLength;
        for (std::size_t x = 0; x < rowLength; ++x) {
            toHigh[x] = std::min<std::uint16_t>(toHigh[x], std::min<std::uint16_t>(toHighBelow[x] + 1, reach));
            toLow[x] = std::min<std::uint16_t>(toLow[x], std::min<std::uint16_t>(toLowBelow[x] + 1, reach));
        }
    }
}

// The lower envelope along one row of the parabolas (x - u)^2 + g(u)^2 of
// the sites u whose column distance g is below the cap, after Felzenszwalb
// and Huttenlocher. Sites at the cap cannot bring anything below it.
struct RowEnvelope {
    std::vector<std::int32_t> sites;   // columns of the parabolas on the envelope
    std::vector<std::int64_t> starts;  // first column where each is the lowest

    // result[x] = min(cap^2, min over sites of (x - u)^2 + g(u)^2) for the
    // pixels selected by wanted within reach of a site; the caller has set
    // the row to cap^2 before.
    template <typename Wanted>
    void Evaluate(const std::uint16_t* columnDistance, std::int32_t width, std::uint16_t cap, Wanted wanted,
                  std::int32_t* result) {
        const std::int64_t capSquared = static_cast<std::int64_t>(cap) * cap;
        auto parabola = [&](std::int64_t x, std::int32_t u) {
            const std::int64_t dx = x - u;
            const std::int64_t g = columnDistance[u];
            return dx * dx + g * g;
        };
        // First column where the parabola of u lies below the one of v (v < u).
        auto crossing = [&](std::int32_t v, std::int32_t u) {
            const std::int64_t gu = columnDistance[u];
            const std::int64_t gv = columnDistance[v];
            const std::int64_t numerator = static_cast<std::int64_t>(u) * u - static_cast<std::int64_t>(v) * v +
                                           gu * gu - gv * gv;
            return 1 + FloorDivide(numerator, 2 * (static_cast<std::int64_t>(u) - v));
        };
        std::size_t count = 0;
        for (std::int32_t u = 0; u < width; ++u) {
            if (columnDistance[u] >= cap) continue;
            std::int64_t start = 0;
            while (count > 0) {
                start = crossing(sites[count - 1], u);
                if (start > starts[count - 1]) break;
                --count;
                start = 0;
            }
            sites[count] = u;
            starts[count] = start;
            ++count;
        }
        if (count == 0) return;
        // Each site is the lowest from its start to the next one's; beyond cap
        // of its site a pixel stays at the cap.
        for (std::size_t segment = 0; segment < count; ++segment) {
            const std::int64_t site = sites[segment];
            const std::int64_t segmentEnd = segment + 1 < count ? starts[segment + 1] : width;
            const std::int64_t from = std::max<std::int64_t>({0, starts[segment], site - cap + 1});
            const std::int64_t to = std::min<std::int64_t>({width, segmentEnd, site + cap});
            for (std::int64_t x = from; x < to; ++x) {
                const std::int32_t column = static_cast<std::int32_t>(x);
                if (wanted(column)) {
                    result[column] = static_cast<std::int32_t>(std::min(parabola(x, sites[segment]), capSquared));
                }
            }
        }
    }
};

}  // namespace

void SquaredDistanceToOtherSide(const std::uint8_t* mask, std::int32_t width, std::int32_t height,
                                std::int32_t reach, std::vector<std::int32_t>& squaredDistance) {
    const std::size_t rowLength = static_cast<std::size_t>(width);
    const std::uint16_t cap = static_cast<std::uint16_t>(reach);
    ColumnDistances columns;
    FindColumnDistances(mask, width, height, cap, columns);

    squaredDistance.resize(rowLength * static_cast<std::size_t>(height));
    RowEnvelope envelope;
    envelope.sites.resize(rowLength);
    envelope.starts.resize(rowLength);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t first = static_cast<std::size_t>(y) * rowLength;
        const std::uint8_t* maskRow = mask + first;
        std::int32_t* resultRow = squaredDistance.data() + first;
        std::fill(resultRow, resultRow + rowLength, static_cast<std::int32_t>(cap) * cap);
        // Low pixels measure to the high side's outline, high pixels to the low side's.
        envelope.Evaluate(columns.toHigh.data() + first, width, cap,
                          [maskRow](std::int32_t x) { return !OnHighSide(maskRow[x]); }, resultRow);
        envelope.Evaluate(columns.toLow.data() + first, width, cap,
                          [maskRow](std::int32_t x) { return OnHighSide(maskRow[x]); }, resultRow);
    }
}
