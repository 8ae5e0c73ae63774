// The Windows build cannot join: it reads and writes no video.
#include "tools/zebhost/join_run.h"

namespace {
// Shared by the three refusals, so the reason reads the same whichever one a caller meets first.
const char* const kWhy =
    "join reads and writes video files through ffmpeg, which the Windows "
    "zebhost does not use: run the native build";
}

bool JoinAvailable(std::string* reason) {
    *reason = kWhy;
    return false;
}

bool CheckJoinOutput(const std::string&, const JoinPlan&, std::string* error) {
    *error = kWhy;
    return false;
}

bool RunJoin(const HostOptions&, const JoinPlan&, const EffectModule&, std::string* error) {
    *error = kWhy;
    return false;
}

// Has no way to report an error, so it returns value-initialised settings and leaves refusing to
// the others.
EncoderSettings JoinEncoderSettings(const JoinPlan&, const std::string&) { return {}; }
