/*
 * Looks up a default width and profile by option code, then lets a nonzero maskParam replace the
 * width alone.
 */
#include "hostlibs/zeb32/feather_settings.h"

namespace {

struct OptionFeather {
    std::int32_t defaultWidth;
    FeatherProfile profile;
};

constexpr OptionFeather kOptionFeathers[8] = {
    {0, FeatherProfile::Linear},      {2, FeatherProfile::Linear},      {4, FeatherProfile::Linear},
    {8, FeatherProfile::Linear},      {4, FeatherProfile::Smoothstep},  {8, FeatherProfile::Smoothstep},
    {16, FeatherProfile::Smoothstep}, {32, FeatherProfile::Smoothstep},
};

}  // namespace

bool ChooseFeather(std::int32_t maskParam, std::uint32_t options, FeatherSettings* settings) {
    // The mask keeps the index within the eight entries; options 0x50 picks entry 5, width 8 with
    // smoothstep.
    const OptionFeather& chosen = kOptionFeathers[(options >> 4) & 7u];
    std::int32_t width = chosen.defaultWidth;
    if (maskParam != 0) {
        // Checked before negating, so INT32_MIN cannot overflow; a refusal leaves settings
        // unwritten.
        if (maskParam < -kFeatherMaxWidth || maskParam > kFeatherMaxWidth) return false;
        width = maskParam < 0 ? -maskParam : maskParam;
    }
    settings->widthPixels = width;
    settings->profile = chosen.profile;
    return true;
}
