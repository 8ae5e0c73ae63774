/*
 * Encodes a short run of frames with libx264 or libx265 and collects the packets in memory. The
 * calls go in the order OpenSpanEncoder, EncodeSpanFrame per frame, FinishSpanEncoder; Drain moves
 * finished packets into the SpanEncoder after each of the latter two. The struct owns codec and
 * packets until CloseSpanEncoder, which may also follow a failure.
 */
#include "tools/zebhost/packets/span_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {

const char* H264ProfileName(int profile) {
    switch (profile) {
    case FF_PROFILE_H264_BASELINE:
    case FF_PROFILE_H264_CONSTRAINED_BASELINE:
        return "baseline";
    case FF_PROFILE_H264_MAIN:
        return "main";
    default:
        break;
    }
    return "high";
}

// EAGAIN, when the encoder wants more frames, and EOF, after the flush, both end the loop as a
// success.
bool Drain(SpanEncoder* encoder, std::string* error) {
    while (true) {
        AVPacket* packet = av_packet_alloc();
        int code = avcodec_receive_packet(encoder->codec, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            av_packet_free(&packet);
            return true;
        }
        if (code < 0) {
            av_packet_free(&packet);
            *error = "the encoder failed: " + AvErrorText(code);
            return false;
        }
        encoder->packets.push_back(packet);
    }
}

}  // namespace

// Overwrites *encoder without freeing it, so what it held must have been closed or handed over
// before.
bool OpenSpanEncoder(const PacketIndex& reference, int frames, SpanEncoder* encoder, std::string* error) {
    *encoder = SpanEncoder{};
    const bool hevc = reference.codec == "hevc";
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (codec == nullptr) {
        *error = std::string("libavcodec has no ") + (hevc ? "libx265" : "libx264") + " encoder";
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // Stored before the open, so that CloseSpanEncoder frees it if that fails.
    encoder->codec = context;
    context->width = reference.width;
    context->height = reference.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a frame's pts is its number in the span.
    context->time_base = AVRational{reference.rateDenominator, reference.rateNumerator};
    context->framerate = AVRational{reference.rateNumerator, reference.rateDenominator};
    context->sample_aspect_ratio = AVRational{reference.sampleAspectNumerator, reference.sampleAspectDenominator};
    context->color_range = static_cast<AVColorRange>(reference.colourRange);
    context->colorspace = static_cast<AVColorSpace>(reference.colourSpace);
    context->color_primaries = static_cast<AVColorPrimaries>(reference.colourPrimaries);
    context->color_trc = static_cast<AVColorTransferCharacteristic>(reference.colourTransfer);
    context->level = reference.level;
    // Longer than the span, so the interval does not bring a second key frame into it.
    context->gop_size = frames + 1;
    // Without B-frames the packets come out in display order, and the join can number them by
    // counting.
    context->max_b_frames = 0;
    context->thread_count = 0;
    // No global header: the parameter sets go in-band, before the IDR.
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "crf", "16", 0);
    if (hevc) {
        av_opt_set(context->priv_data, "x265-params", "open-gop=0:bframes=0:repeat-headers=1:log-level=error", 0);
    } else {
        av_opt_set(context->priv_data, "profile", H264ProfileName(reference.profile), 0);
    }
    const int code = avcodec_open2(context, codec, nullptr);
    if (code < 0) {
        *error = "cannot start the encoder for the spans: " + AvErrorText(code);
        CloseSpanEncoder(encoder);
        return false;
    }
    return true;
}

bool EncodeSpanFrame(SpanEncoder* encoder, AVFrame* frame, std::string* error) {
    frame->pts = encoder->framesIn++;
    // A decoded frame still carries the picture type it had in its clip, which the encoder could
    // take as a request; cleared, it chooses for itself.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    const int code = avcodec_send_frame(encoder->codec, frame);
    if (code < 0) {
        *error = "the encoder failed: " + AvErrorText(code);
        return false;
    }
    return Drain(encoder, error);
}

bool FinishSpanEncoder(SpanEncoder* encoder, std::string* error) {
    // The null frame says that no more are coming, so Drain runs on to EOF.
    avcodec_send_frame(encoder->codec, nullptr);
    if (!Drain(encoder, error)) return false;
    // The packets stay; the encoder's frames and threads go now, not when
    // the last span is done.
    avcodec_free_context(&encoder->codec);
    // Packet n has to stand for frame n; one too few or too many would shift those after it in the
    // join.
    if (static_cast<int>(encoder->packets.size()) != encoder->framesIn) {
        *error = "the encoder gave " + std::to_string(encoder->packets.size()) + " packets for " +
                 std::to_string(encoder->framesIn) + " frames";
        return false;
    }
    return true;
}

void CloseSpanEncoder(SpanEncoder* encoder) {
    for (AVPacket*& packet : encoder->packets) av_packet_free(&packet);
    if (encoder->codec != nullptr) avcodec_free_context(&encoder->codec);
    *encoder = SpanEncoder{};
}
