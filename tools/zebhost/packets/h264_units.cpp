/*
 * Searches a packet's NAL units for an IDR picture by their header bytes, stopping at the first
 * match. The prefix size comes from the codec record, and zero selects a start code scan instead.
 */
#include "tools/zebhost/packets/h264_units.h"

namespace {

bool IsIdr(std::uint8_t header, bool hevc) {
    // H.264 keeps the type in the low five bits. HEVC keeps it in the six bits above the lowest,
    // so a first byte of 0x26 gives 19.
    if (!hevc) return (header & 0x1F) == 5;
    const int type = (header >> 1) & 0x3F;
    return type == 19 || type == 20;
}

bool AnnexBHoldsIdr(const std::uint8_t* data, int size, bool hevc) {
    for (int at = 0; at + 3 < size; ++at) {
        if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && IsIdr(data[at + 3], hevc)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int NalLengthSize(const std::vector<std::uint8_t>& extradata, bool hevc) {
    if (hevc) {
        if (extradata.size() < 23 || extradata[0] != 1) return 0;
        return (extradata[21] & 3) + 1;
    }
    if (extradata.size() < 7 || extradata[0] != 1) return 0;
    return (extradata[4] & 3) + 1;
}

bool HoldsIdrSlice(const std::uint8_t* data, int size, int lengthSize, bool hevc) {
    if (lengthSize == 0) return AnnexBHoldsIdr(data, size, hevc);
    int at = 0;
    while (at + lengthSize < size) {
        std::uint32_t length = 0;
        for (int byte = 0; byte < lengthSize; ++byte) length = (length << 8) | data[at + byte];
        at += lengthSize;
        // An empty unit, or one running past the packet, ends the search as not found.
        if (length == 0 || length > static_cast<std::uint32_t>(size - at)) return false;
        if (IsIdr(data[at], hevc)) return true;
        at += static_cast<int>(length);
    }
    return false;
}
