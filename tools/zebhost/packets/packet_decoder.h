// A copyable clip's frames decoded in the process with libavcodec, from
// one of its cuts (an IDR frame) on, as YUV frames with their display
// index. Native build only.
#pragma once

#include <string>

#include "tools/zebhost/packets/packet_index.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

struct PacketDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;  // the last frame given
    int stream = -1;
    std::int64_t firstPts = 0;
    std::int64_t frameTicks = 1;
    bool drained = false;
};

// Opens path and places it at the packet of decode place `cut` (a cut of
// the index, where decode place and frame agree).
bool OpenPacketDecoder(const std::string& path, const PacketIndex& index, int cut, PacketDecoder* decoder,
                       std::string* error);

// The next frame in display order, and its display index; false at the
// end or on an error (error then says why).
bool DecodeNextFrame(PacketDecoder* decoder, int* frameIndex, std::string* error);

void ClosePacketDecoder(PacketDecoder* decoder);
