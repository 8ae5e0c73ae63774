// The hosts a luma map is written for, each with its own comparison of a
// pixel's code with its progress and its own file.
#pragma once

#include <string>

// Mlt: MLT's luma (Shotcut, Flowblade, Kdenlive's Luma), a 16-bit PGM.
// Composite: MLT's composite with a luma map (Kdenlive's Wipe, as a
// composition and as a same-track mix), a 16-bit PGM.
// Shapewipe: GStreamer's shapewipe, a 16-bit grey PNG.
// Obs: OBS's Luma Wipe, an 8-bit grey PNG.
enum class LumaHost { Mlt, Composite, Shapewipe, Obs };

inline constexpr LumaHost kLumaHosts[] = {LumaHost::Mlt, LumaHost::Composite, LumaHost::Shapewipe, LumaHost::Obs};

inline const char* LumaHostName(LumaHost host) {
    switch (host) {
    case LumaHost::Mlt:
        return "mlt";
    case LumaHost::Composite:
        return "composite";
    case LumaHost::Shapewipe:
        return "shapewipe";
    case LumaHost::Obs:
        break;
    }
    return "obs";
}

// False for an unknown name, leaving host as it was.
inline bool LumaHostNamed(const std::string& name, LumaHost* host) {
    for (LumaHost candidate : kLumaHosts) {
        if (name == LumaHostName(candidate)) {
            *host = candidate;
            return true;
        }
    }
    return false;
}
