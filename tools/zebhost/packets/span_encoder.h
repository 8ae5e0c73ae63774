// The frames of one span around a transition encoded again in the
// process with libavcodec (x264, or x265 for HEVC), in the settings of the
// clips whose packets are copied around it: the same profile, level, size,
// pixel shape, colour tags and rate. One IDR frame opens the span, the
// parameter sets travel with it, and no frame is reordered, so that its
// packets slot between copied ones. Native build only.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/packets/packet_index.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

struct SpanEncoder {
    AVCodecContext* codec = nullptr;
    std::vector<AVPacket*> packets;  // in order, pts and dts in frames from the span's start
    int framesIn = 0;
};

// For frames frames like those of reference.
bool OpenSpanEncoder(const PacketIndex& reference, int frames, SpanEncoder* encoder, std::string* error);

// The next frame (yuv420p at the reference's size).
bool EncodeSpanFrame(SpanEncoder* encoder, AVFrame* frame, std::string* error);

// Flushes and closes the encoder; then packets holds the whole span.
bool FinishSpanEncoder(SpanEncoder* encoder, std::string* error);

void CloseSpanEncoder(SpanEncoder* encoder);
