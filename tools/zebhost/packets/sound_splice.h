// The joined sound without encoding it all: each clip's AAC packets are
// copied outside the crossfades, and only a span around each crossfade is
// encoded again, by libavcodec, from the clips' decoded sound. AAC frames
// overlap their neighbours by half, so each span is encoded from two frames
// early (the encoder's priming and those two frames' packets are dropped)
// and ends on a frame border of the next clip's packets: the
// packets on either side of a splice then describe the same sound. To meet
// those borders a clip's sound may move by up to half a frame (512 samples,
// 10.7 ms at 48 kHz) against its picture. Native build only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One clip's share: its samples [0, end) at 48 kHz, the last `crossfade` of
// them mixed with the next clip's first ones (0 for the last clip).
struct SoundPart {
    std::string path;
    std::int64_t end = 0;
    std::int64_t crossfade = 0;
};

// Why the parts' sound cannot be copied, or empty: AAC at 48 kHz in
// 1024-sample packets counted from the encoder's priming, the same
// channels in every clip, and room for a copied stretch in each.
std::string SoundSpliceReason(const std::vector<SoundPart>& parts);

// Writes the joined sound, AAC in MP4, to path.
bool SpliceSound(const std::vector<SoundPart>& parts, const std::string& path, std::string* error);
