// Softens the outline of a two-valued mask: a box average over a square
// window, taken as a horizontal and then a vertical running sum, turns a
// straight edge into a linear ramp 2 x radius + 1 pixels wide. Areas wider
// than the window keep their exact value; the picture's border is extended
// by its edge pixels.
#pragma once

#include <cstdint>

#include "feather/outline_tiles.h"

// The widest soft edge, as a fraction of the picture's shorter side.
constexpr double kLargestSoftEdge = 1.0;

// Window radius in pixels for a soft edge softEdge times the shorter side
// wide (held to 0 ... kLargestSoftEdge): the ramp of 2 x radius + 1 pixels
// is that wide, rounded up to an odd count; 0, a hard edge, below 2 pixels.
std::int32_t FeatherRadius(double softEdge, std::int32_t width, std::int32_t height);

// source, target and scratch each hold width x height bytes, columnSums
// width values. target may be source itself, which is the cheaper call:
// the bytes far from the outline then stay where they are. Otherwise
// source and target must not overlap, and scratch overlaps neither.
void FeatherMask(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch, std::uint32_t* columnSums,
                 std::int32_t width, std::int32_t height, std::int32_t radius);

// FeatherMask in place, on the tiles near the outline found already
// (FindOutlineTiles with reach radius, or SpreadOutlineTiles from what wrote
// the mask): the bytes of every other tile are neither read nor written
// unless they lie within radius of a near one. May throw std::bad_alloc.
void FeatherMaskOnTiles(std::uint8_t* mask, std::uint8_t* scratch, std::int32_t width, std::int32_t height,
                        std::int32_t radius, const OutlineTiles& tiles);

// The same by the plain code that FeatherMask uses where SSE2 is not
// available: for tests of both.
void FeatherMaskPortably(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                         std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius);

// The same bytes by both passes over every pixel, with no memory of its
// own: what FeatherMask falls back on when its tile map cannot be
// allocated. The same arguments, target == source allowed.
void FeatherEverywhere(const std::uint8_t* source, std::uint8_t* target, std::uint8_t* scratch,
                       std::uint32_t* columnSums, std::int32_t width, std::int32_t height, std::int32_t radius);
