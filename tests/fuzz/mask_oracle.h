// The masks a fuzzed frame call must have built, from the definition: the
// per-pixel evaluation of the renderer the CPU answer picks, and the frei0r
// module's mask for the same progress, centre and direction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MaskRecord;

// W x H bytes, the module's row order (bottom-up frames).
std::vector<std::uint8_t> PerPixelMask(const MaskRecord& record, bool sseRenderer);

// The frei0r module's top-down mask turned back into the module's row order.
std::vector<std::uint8_t> ScreenMaskInModuleRows(const MaskRecord& record, bool sseRenderer);

// "row R column C: expected E, got G" at the first differing byte, or empty.
std::string FirstMaskDifference(const MaskRecord& record, const std::vector<std::uint8_t>& expected,
                                const std::vector<std::uint8_t>& actual);
