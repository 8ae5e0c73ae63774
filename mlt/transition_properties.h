// The transition's properties, each fact written once, in the manner of
// FFmpeg's AVOption rows: the constructor sets the defaults from here, the
// reading takes each range and fallback from here, docs/mlt-service.md's
// table is written from here, and a test holds transition_reveal.yml to it.
#pragma once

#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "feather/edge_feather.h"

// The yml's type of a property: float, integer, boolean, string.
enum class PropertyKind { Float, Integer, Boolean, String };

struct PropertyRow {
    const char* name;
    const char* title;
    PropertyKind kind;
    const char* byDefault;  // the yml's default, or null: none stated
    bool setByConstructor;  // whether the constructor sets byDefault
    double minimum;         // numbers: values are held to this range; kNoLimit: none
    double maximum;
    bool animated;  // MLT's keyframe syntax, over the transition
    // For the docs' table.
    const char* meaning;
    const char* whenUnset;  // unset or empty
    const char* whenOutOfRange;
    const char* whenNotANumber;
};

inline constexpr double kNoLimit = std::numeric_limits<double>::quiet_NaN();

inline constexpr std::array<PropertyRow, 8> kRevealProperties{{
    {"progress", "Progress", PropertyKind::Float, nullptr, false, 0.0, 1.0, true,
     "0 the outgoing clip, 1 the incoming one, each byte for byte",
     "from the frame's place: (position − in) / (out − in); a one-frame transition is at 1", "held at 0 or 1",
     "as unset"},
    {"centre_x", "Centre X", PropertyKind::Float, "0.5", true, 0.0, 1.0, true,
     "centre across the picture, 0 the left edge, 1 the right", "0.5", "held at 0 or 1", "0.5"},
    {"centre_y", "Centre Y", PropertyKind::Float, "0.5", true, 0.0, 1.0, true,
     "centre down the picture, 0 the top edge, 1 the bottom", "0.5", "held at 0 or 1", "0.5"},
    {"reverse", "Reverse", PropertyKind::Integer, "0", true, 0.0, 1.0, false,
     "any non-zero integer: the b track is the outgoing clip and the a track the incoming one, as for MLT's "
     "`luma`; in a Kdenlive same-track mix (`kdenlive:mixcut` set) the clip that started first goes out whatever "
     "this says, when both frames' clips tell where they start (docs/kdenlive.md)",
     "0", "—", "0 (not an integer)"},
    {"closing", "Closing shape", PropertyKind::Boolean, "0", true, 0.0, 1.0, false,
     "any non-zero integer: the shape closes around the outgoing clip instead of opening", "0", "—",
     "0 (not an integer)"},
    {"soft_edge", "Soft edge", PropertyKind::Float, "0", true, 0.0, kLargestSoftEdge, true,
     "width of the soft edge as a fraction of the picture's shorter side; the frei0r module's `soft edge`",
     "0, a hard edge", "held at 0 or 1", "0"},
    {"renderer", "Renderer", PropertyKind::String, "auto", true, kNoLimit, kNoLimit, false,
     "`auto` (SSE where the processor has it), `sse`, `fpu`: the `.zeb`'s two mask renderers, which give the same "
     "shape",
     "`auto`", "any other name is `auto`", "—"},
    {"threads", "Threads", PropertyKind::Integer, "1", false, 0.0, kNoLimit, false,
     "bands drawn at once on MLT's slice pool; 0 one a pool thread", "1, the calling thread",
     "below 0: 1; more than the rows: one a row", "— (text that is not a number reads as 0, as MLT reads integers)"},
}};

// The row of a property; every name the service reads has one.
constexpr const PropertyRow& RevealProperty(std::string_view name) {
    for (const PropertyRow& row : kRevealProperties)
        if (name == row.name) return row;
    return kRevealProperties[0];  // not reached for the names the service reads
}

// A row's default as a number (0 when it has none).
double DefaultNumberOf(const PropertyRow& row);

// The docs' table of the properties, in Markdown, a line a row.
std::string PropertyTableMarkdown();
