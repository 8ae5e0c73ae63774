// How TransformMask reads its feather from maskParam and option bits 4 to 6.
#pragma once

#include <cstdint>

enum class FeatherProfile { Linear, Smoothstep };

struct FeatherSettings {
    std::int32_t widthPixels;  // how far the ramp reaches into each side; 0 = no feather
    FeatherProfile profile;
};

constexpr std::int32_t kFeatherMaxWidth = 255;

// maskParam, when nonzero, gives the width as |maskParam| pixels (1 to 255);
// the option code (options >> 4) & 7 gives the profile and, when maskParam is
// zero, the width:
//
//   code  default width  profile
//   0     none           linear
//   1     2              linear
//   2     4              linear
//   3     8              linear
//   4     4              smoothstep
//   5     8              smoothstep
//   6     16             smoothstep
//   7     32             smoothstep
//
// False when |maskParam| exceeds kFeatherMaxWidth.
bool ChooseFeather(std::int32_t maskParam, std::uint32_t options, FeatherSettings* settings);
