// H.264 and HEVC NAL units inside packets: the length prefix size an avcC
// or hvcC record gives, and whether a packet holds an IDR picture, after
// which nothing refers to what came before. Native build only.
#pragma once

#include <cstdint>
#include <vector>

// The NAL length size of an avcC (or, with hevc, hvcC) record: 1, 2 or 4;
// 0 when the packets are in Annex B form (start codes).
int NalLengthSize(const std::vector<std::uint8_t>& extradata, bool hevc);

// Whether the packet holds an IDR slice: H.264 type 5, HEVC types 19 and
// 20. A HEVC CRA (type 21) is a keyframe that open GOPs lead with, and is
// not one. lengthSize 0 reads the packet as Annex B.
bool HoldsIdrSlice(const std::uint8_t* data, int size, int lengthSize, bool hevc);
