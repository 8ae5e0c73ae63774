// Distances from every pixel of a mask to the other side of its outline.
#pragma once

#include <cstdint>
#include <vector>

// A mask byte of 0x80 or more lies on the high side, anything less on the low side.
inline bool OnHighSide(std::uint8_t maskByte) { return maskByte >= 0x80; }

// Fills squaredDistance (resized to width * height) with, for each pixel, the
// squared Euclidean distance between its centre and the centre of the nearest
// pixel on the other side, capped at reach * reach: a pixel with no other-side
// pixel closer than reach gets exactly reach * reach. Exact below the cap.
// Separable and linear in the number of pixels. Requires width, height and
// reach positive, width * height within 32 bits and reach at most 4096; may
// throw std::bad_alloc.
void SquaredDistanceToOtherSide(const std::uint8_t* mask, std::int32_t width, std::int32_t height,
                                std::int32_t reach, std::vector<std::int32_t>& squaredDistance);
