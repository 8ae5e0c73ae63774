// The smart join's output file, written with libavformat: video packets
// copied from the clips (turned to Annex B with their parameter sets before
// each IDR frame, so that clips encoded with other settings play on) and
// those of the encoded spans, with timestamps counted in frames; and the
// sound's packets from a finished sound file, interleaved by time. Native
// build only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/zebhost/packets/packet_index.h"

struct AVFormatContext;
struct AVBSFContext;
struct AVPacket;

struct PacketWriter {
    AVFormatContext* format = nullptr;
    AVFormatContext* sound = nullptr;  // the sound file being copied in
    AVPacket* soundPacket = nullptr;
    bool soundPending = false;  // soundPacket holds the next sound packet
    int video = -1, audio = -1;
    int rateNumerator = 25, rateDenominator = 1;
    int delay = 0;  // frames a packet may be decoded ahead of its display
    bool headerWritten = false;
};

// Opens path in container ("mp4", "mov", "matroska") for video like
// reference's, and the sound of soundPath (empty: none).
bool OpenPacketWriter(const std::string& path, const std::string& container, const PacketIndex& reference, int delay,
                      const std::string& soundPath, PacketWriter* writer, std::string* error);

// A video packet in Annex B form; place is its decode place in the joined
// video, frame its display index.
bool WriteVideoPacket(PacketWriter* writer, AVPacket* packet, std::int64_t place, std::int64_t frame,
                      std::string* error);

// Packets [from, to) of a clip in decode order (its cuts, where decode
// place and frame agree), its frame `from` placed at frame joinStart of the
// joined video. stop is asked between packets.
bool CopyClipPackets(PacketWriter* writer, const PacketIndex& index, int from, int to, std::int64_t joinStart,
                     const std::function<bool()>& stop, std::string* error);

// The rest of the sound, then the file's end.
bool FinishPacketWriter(PacketWriter* writer, std::string* error);

void ClosePacketWriter(PacketWriter* writer);

// A clip's packets turned to Annex B with its parameter sets before each
// IDR frame.
struct AnnexBFilter {
    AVBSFContext* filter = nullptr;
};
bool OpenAnnexBFilter(const std::string& path, AnnexBFilter* filter, std::string* error);
void CloseAnnexBFilter(AnnexBFilter* filter);
