// The hosts a luma map is written for, each with its own comparison of a
// pixel's code with its progress and its own file.
#pragma once

#include <string>

// Mlt: MLT's luma (Shotcut, Flowblade, Kdenlive's Wipe), a 16-bit PGM.
// Shapewipe: GStreamer's shapewipe, a 16-bit grey PNG.
// Obs: OBS's Luma Wipe, an 8-bit grey PNG.
enum class LumaHost { Mlt, Shapewipe, Obs };

inline constexpr LumaHost kLumaHosts[] = {LumaHost::Mlt, LumaHost::Shapewipe, LumaHost::Obs};

inline const char* LumaHostName(LumaHost host) {
    switch (host) {
        case LumaHost::Mlt: return "mlt";
        case LumaHost::Shapewipe: return "shapewipe";
        case LumaHost::Obs: break;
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
