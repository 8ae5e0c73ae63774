// What the packet layer knows of a clip's video, read with libavformat
// without decoding: the stream's format and every packet's timestamps and
// kind, in decode order. The smart join decides from it which packets it
// may copy. Native build only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoPacket {
    std::int64_t pts = 0;
    std::int64_t dts = 0;
    int frame = 0;     // display index: (pts - first pts) / frame ticks
    bool key = false;  // the container's sync sample
    bool idr = false;  // holds an IDR slice: nothing after it refers before it
};

struct PacketIndex {
    std::string path;   // the clip read
    std::string codec;  // libavcodec's name ("h264", "hevc")
    int profile = 0;
    int level = 0;
    int width = 0;
    int height = 0;
    int sampleAspectNumerator = 0, sampleAspectDenominator = 1;
    std::string pixelFormat;  // "yuv420p"
    std::string fieldOrder;   // "progressive", "unknown", "tt" ...
    int colourSpace = 0, colourPrimaries = 0, colourTransfer = 0, colourRange = 0;  // AVCOL_*
    int timeBaseNumerator = 0, timeBaseDenominator = 1;
    int rateNumerator = 0, rateDenominator = 1;  // the stream's own rate
    std::int64_t frameTicks = 0;                 // one frame in the time base; 0 when not whole
    bool rotated = false;
    bool discardedPackets = false;  // an edit list drops some packets
    std::int64_t videoStart = 0;    // the first shown frame, in microseconds
    std::int64_t audioStart = 0;    // the first sound stream's start (equal if none)
    bool evenSteps = true;          // every frame one frameTicks after the last
    std::vector<std::uint8_t> extradata;
    std::vector<VideoPacket> packets;  // decode order
};

// Reads path's first video stream; false with a one-line error when
// libavformat cannot.
bool ReadPacketIndex(const std::string& path, PacketIndex* index, std::string* error);

// The libav error's text.
std::string AvErrorText(int code);
