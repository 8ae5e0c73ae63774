/*
 * Opens a clip with libavformat and libavcodec, places it at a cut and hands out decoded frames
 * one at a time. Opening already sends the cut's own packet, so each request for a frame asks the
 * decoder first and reads more packets only when it wants them. The PacketDecoder carries the
 * first timestamp, the last frame and the drained flag between calls. A failed open closes itself;
 * otherwise the caller closes it.
 */
#include "tools/zebhost/packets/packet_decoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// index must describe this same clip, hold at least one packet and have a nonzero frameTicks,
// which later divides timestamps. A decoder still open must be closed first, since its pointers
// are overwritten here.
bool OpenPacketDecoder(const std::string& path, const PacketIndex& index, int cut, PacketDecoder* decoder,
                       std::string* error) {
    *decoder = PacketDecoder{};
    int code = avformat_open_input(&decoder->format, ("file:" + path).c_str(), nullptr, nullptr);
    if (code >= 0) code = avformat_find_stream_info(decoder->format, nullptr);
    const AVCodec* codec = nullptr;
    if (code >= 0) {
        code = av_find_best_stream(decoder->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    }
    if (code < 0 || codec == nullptr) {
        *error = "cannot decode " + path + ": " + AvErrorText(code);
        ClosePacketDecoder(decoder);
        return false;
    }
    decoder->stream = code;
    AVStream* stream = decoder->format->streams[decoder->stream];
    decoder->codec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder->codec, stream->codecpar);
    decoder->codec->thread_count = 0;
    code = avcodec_open2(decoder->codec, codec, nullptr);
    if (code < 0) {
        *error = "cannot decode " + path + ": " + AvErrorText(code);
        ClosePacketDecoder(decoder);
        return false;
    }
    decoder->packet = av_packet_alloc();
    decoder->frame = av_frame_alloc();
    decoder->frameTicks = index.frameTicks;
    // The first packet in decode order need not have the lowest pts, so the minimum over all of
    // them becomes display index 0.
    std::int64_t first = index.packets.front().pts;
    for (const VideoPacket& packet : index.packets) first = std::min(first, packet.pts);
    decoder->firstPts = first;
    // Seeking lands on the sync sample at or before the cut's; the packets
    // before the cut are then read past.
    const std::int64_t target = index.packets[cut].dts;
    if (cut > 0) av_seek_frame(decoder->format, decoder->stream, target, AVSEEK_FLAG_BACKWARD);
    while (true) {
        code = av_read_frame(decoder->format, decoder->packet);
        if (code < 0) {
            *error = "cannot find frame " + std::to_string(cut) + " of " + path;
            ClosePacketDecoder(decoder);
            return false;
        }
        // The matching packet stays in decoder->packet for the send below; those passed over never
        // reach the decoder.
        if (decoder->packet->stream_index == decoder->stream && decoder->packet->dts >= target) break;
        av_packet_unref(decoder->packet);
    }
    code = avcodec_send_packet(decoder->codec, decoder->packet);
    av_packet_unref(decoder->packet);
    if (code < 0) {
        *error = "cannot decode " + path + ": " + AvErrorText(code);
        ClosePacketDecoder(decoder);
        return false;
    }
    return true;
}

// At the end of the stream error is left untouched, so a caller that clears it first can tell the
// end from a failure.
bool DecodeNextFrame(PacketDecoder* decoder, int* frameIndex, std::string* error) {
    while (true) {
        int code = avcodec_receive_frame(decoder->codec, decoder->frame);
        // With firstPts 1024 and 512 ticks a frame, a timestamp of 2560 gives index 3.
        if (code == 0) {
            *frameIndex = static_cast<int>((decoder->frame->best_effort_timestamp - decoder->firstPts) /
                                           decoder->frameTicks);
            return true;
        }
        if (code == AVERROR_EOF) return false;
        if (code != AVERROR(EAGAIN)) {
            *error = "the decoder failed: " + AvErrorText(code);
            return false;
        }
        if (decoder->drained) return false;
        // Feed the next video packet, or the end.
        while (true) {
            code = av_read_frame(decoder->format, decoder->packet);
            if (code < 0) {
                decoder->drained = true;
                // A null packet makes the decoder give out the frames it still holds, until it
                // answers AVERROR_EOF.
                avcodec_send_packet(decoder->codec, nullptr);
                break;
            }
            if (decoder->packet->stream_index != decoder->stream ||
                (decoder->packet->flags & AV_PKT_FLAG_DISCARD) != 0) {
                av_packet_unref(decoder->packet);
                continue;
            }
            code = avcodec_send_packet(decoder->codec, decoder->packet);
            av_packet_unref(decoder->packet);
            // A packet rejected as invalid data is passed over, and the outer loop asks for a
            // frame again.
            if (code < 0 && code != AVERROR_INVALIDDATA) {
                *error = "the decoder failed: " + AvErrorText(code);
                return false;
            }
            break;
        }
    }
}

// Also works on a half-opened decoder, whose unset pointers are null.
void ClosePacketDecoder(PacketDecoder* decoder) {
    if (decoder->codec != nullptr) avcodec_free_context(&decoder->codec);
    if (decoder->format != nullptr) avformat_close_input(&decoder->format);
    if (decoder->packet != nullptr) av_packet_free(&decoder->packet);
    if (decoder->frame != nullptr) av_frame_free(&decoder->frame);
    *decoder = PacketDecoder{};
}
