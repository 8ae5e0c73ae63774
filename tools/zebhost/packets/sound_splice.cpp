/*
 * Joins AAC tracks by planning on a grid of 1024-sample packets, then muxing copied and newly
 * encoded packets into one MP4 stream. ReadClipSound loads the packets and rejects sound off that
 * grid, PlanSplice turns the parts into packet ranges and span borders, EncodeSpan fills the gaps
 * from decoded samples, and WriteSplice writes clips and spans alternately. SoundSpliceReason
 * stops after the planning, so it answers without decoding. It is also where the clips' channel
 * layouts are compared, which EncodeSpan counts on, so it has to have passed before SpliceSound is
 * called. Both need at least one part.
 */
#include "tools/zebhost/packets/sound_splice.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "tools/zebhost/packets/packet_index.h"

namespace {

constexpr int kFrame = 1024;
constexpr int kRate = 48000;

// A clip's sound as its packets; packet j holds samples [(j-1) 1024, j 1024)
// of the clip, packet 0 the encoder's priming.
struct ClipSound {
    // Owned here together with the packets until FreeClipSound; stays null when no sound stream
    // was found.
    AVCodecParameters* parameters = nullptr;
    AVRational timeBase{1, kRate};
    std::vector<AVPacket*> packets;
};

// Takes a sound read in full, in part or not at all, because a clip that fails leaves the later
// ones of the vector untouched.
void FreeClipSound(ClipSound* sound) {
    for (AVPacket*& packet : sound->packets) av_packet_free(&packet);
    avcodec_parameters_free(&sound->parameters);
    sound->packets.clear();
}

// Returns the reason the sound cannot be used, or an empty string. After a refusal the packets
// read so far stay in sound, so the caller frees it either way.
std::string ReadClipSound(const std::string& path, ClipSound* sound) {
    AVFormatContext* format = nullptr;
    int code = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr);
    if (code >= 0) code = avformat_find_stream_info(format, nullptr);
    // A failure to open or probe is carried on as a negative stream number, so one test covers it
    // and a file without an audio stream alike.
    const int stream = code < 0 ? code : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        avformat_close_input(&format);
        return path + " has no sound to copy";
    }
    const AVStream* audio = format->streams[stream];
    std::string reason;
    // With a time base of 1/48000 a packet's pts is a sample number, and the code below computes
    // with it unscaled.
    if (audio->codecpar->codec_id != AV_CODEC_ID_AAC || audio->codecpar->sample_rate != kRate ||
        audio->time_base.num != 1 || audio->time_base.den != kRate) {
        reason = path + "'s sound is not AAC at 48 kHz timed in samples";
    }
    sound->parameters = avcodec_parameters_alloc();
    avcodec_parameters_copy(sound->parameters, audio->codecpar);
    AVPacket* packet = av_packet_alloc();
    while (reason.empty() && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            // The first packet is due at -1024: size() - 1 wraps round for the empty vector and
            // the cast brings it back as -1. The second is due at 0 and the third at 1024, so a
            // gap or another priming length shows at once.
            const std::int64_t due = static_cast<std::int64_t>(sound->packets.size() - 1) * kFrame;
            // The last packet may be shorter.
            if (packet->pts != due || packet->duration > kFrame) {
                reason = path + "'s sound packets are not 1024 samples apart from its priming on";
            }
            // The clone holds its own reference to the data, so it outlives the unref below and
            // the closing of the file.
            sound->packets.push_back(av_packet_clone(packet));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return reason;
}

// Where each clip's packets are copied from and to, where its sample 0
// lands, and each span between two clips.
struct SplicePlan {
    // Half-open: packets from[k] up to but not including to[k] are copied.
    std::vector<int> from, to;
    // In samples of the joined sound; place[0] is 0 and the others come out as multiples of 1024,
    // so the copied packets of different clips share one grid.
    std::vector<std::int64_t> place;
    // Entry k lies between clips k and k + 1, in samples of the joined sound.
    std::vector<std::int64_t> spanStart, spanEnd;
};

// Rounds down for a negative a too, where plain division would round towards zero: FloorDiv(-500,
// 1024) is -(1523 / 1024) = -1, not 0. PlanSplice needs that to refuse a clip that is too short,
// and DecodeRange to handle a range that starts before the clip. b must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Say the first clip has end 96000 and crossfade 24000. Then last is 69 + 1 = 70: packets 0 to 69
// are copied and the span starts at 69 * 1024 = 70656. The next clip is copied from packet 26 on,
// its sample 25600, which should fall on 72000 + 25600 = 97600. The nearest border is 70656 + 26 *
// 1024 = 97280, so the clip's sample 0 lands on 71680, 320 samples early.
std::string PlanSplice(const std::vector<SoundPart>& parts, const std::vector<ClipSound>& sounds, SplicePlan* plan) {
    const std::size_t count = parts.size();
    plan->from.assign(count, 0);
    plan->to.assign(count, 0);
    plan->place.assign(count, 0);
    // Where a clip's sample 0 belongs by the picture, without rounding. Borders are rounded from
    // this and not from the clip before, so the shifts of up to 512 samples do not add up over
    // many clips.
    std::int64_t ideal = 0;
    for (std::size_t k = 1; k < count; ++k) {
        const SoundPart& out = parts[k - 1];
        // The last packet copied ends a frame before the crossfade starts;
        // the first one of the next clip starts a frame after it ends.
        const int last = static_cast<int>(FloorDiv(out.end - out.crossfade - kFrame, kFrame)) + 1;
        // At least one packet must remain to copy; in a middle clip the spans on either side would
        // otherwise meet or overlap.
        if (last <= plan->from[k - 1]) return parts[k - 1].path + " is too short to copy its sound";
        plan->to[k - 1] = last;
        const std::int64_t start = plan->place[k - 1] + static_cast<std::int64_t>(last - 1) * kFrame;
        // Rounds crossfade + 1024 up to whole frames; the added 1 turns the frame count into a
        // packet number, since packet j starts at sample (j - 1) 1024.
        const int first = static_cast<int>((out.crossfade + kFrame + kFrame - 1) / kFrame) + 1;
        ideal += out.end - out.crossfade;
        const std::int64_t wanted = ideal + static_cast<std::int64_t>(first - 1) * kFrame;
        // Counting whole frames from start makes the span a whole number of packets long, 26 in
        // the example above.
        const std::int64_t end = start + std::llround(static_cast<double>(wanted - start) / kFrame) * kFrame;
        plan->from[k] = first;
        plan->place[k] = end - static_cast<std::int64_t>(first - 1) * kFrame;
        plan->spanStart.push_back(start);
        plan->spanEnd.push_back(end);
    }
    // The sound ends on the packet border nearest the picture's end, within
    // half a frame of it.
    const SoundPart& final = parts.back();
    // The picture's end in the last clip's own samples, its shift included. With an end of 144000
    // and the clip at 71680 instead of 72000 this is 144320. The nearest border is 141 frames, so
    // to becomes 142 and the sound ends 64 samples after the picture.
    const std::int64_t pictureEnd = ideal + final.end - plan->place[count - 1];
    plan->to[count - 1] = static_cast<int>(std::llround(static_cast<double>(pictureEnd) / kFrame)) + 1;
    if (plan->to[count - 1] <= plan->from[count - 1]) return final.path + " is too short to copy its sound";
    for (std::size_t k = 0; k < count; ++k) {
        // Checked once to is known for each clip, as WriteSplice indexes the packets up to it
        // without another test.
        if (plan->to[k] > static_cast<int>(sounds[k].packets.size())) {
            return parts[k].path + "'s sound is shorter than its picture";
        }
    }
    return "";
}

// A clip's decoded samples [from, to) per channel, zero where it has none.
bool DecodeRange(const ClipSound& sound, std::int64_t from, std::int64_t to, std::vector<std::vector<float>>* channels,
                 std::string* error) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, sound.parameters);
    context->pkt_timebase = sound.timeBase;
    int code = avcodec_open2(context, codec, nullptr);
    const int count = sound.parameters->ch_layout.nb_channels;
    // The range may start before the clip's sample 0 or run past its last one, as a span reaches
    // beyond both of its clips; such samples keep this zero.
    channels->assign(count, std::vector<float>(static_cast<std::size_t>(to - from), 0.0f));
    // Two packets before the first needed warm the decoder's overlap up.
    const int first = std::max(0, static_cast<int>(FloorDiv(from, kFrame)) + 1 - 2);
    // Exclusive: the packet with sample to - 1 is still sent, or the clip's last one if the sound
    // ends sooner.
    const int last = std::min(static_cast<int>(sound.packets.size()), static_cast<int>(FloorDiv(to, kFrame)) + 2);
    AVFrame* frame = av_frame_alloc();
    // The turn with index equal to last sends null, which flushes the frames the decoder still
    // holds.
    for (int index = first; code >= 0 && index <= last; ++index) {
        code = avcodec_send_packet(context, index < last ? sound.packets[index] : nullptr);
        while (code >= 0 && (code = avcodec_receive_frame(context, frame)) >= 0) {
            // The copy below reads one float array per channel, so samples in another layout would
            // be misread.
            if (frame->format != AV_SAMPLE_FMT_FLTP) {
                code = AVERROR(EINVAL);
                break;
            }
            // The frames of the packets read past are no part of it.
            const std::int64_t at = frame->pts;
            for (int sample = 0; sample < frame->nb_samples; ++sample) {
                // The frame's own pts decides where a sample goes, not the number of frames
                // received, so the warm-up frames come out below 0 and are dropped.
                const std::int64_t place = at + sample - from;
                if (place < 0 || place >= to - from || at < FloorDiv(from, kFrame) * kFrame - kFrame) continue;
                for (int channel = 0; channel < count; ++channel) {
                    (*channels)[channel][place] = reinterpret_cast<const float*>(frame->data[channel])[sample];
                }
            }
        }
        // EAGAIN asks for the next packet and is no failure. The end of the stream after the flush
        // is let through further down.
        if (code == AVERROR(EAGAIN)) code = 0;
    }
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (code < 0 && code != AVERROR_EOF) {
        *error = "cannot decode the sound: " + AvErrorText(code);
        return false;
    }
    return true;
}

// The span between clips a and b: its mix encoded from two frames early on,
// and the packets that describe [start, end) of the joined sound. The
// encoder's first packet is its priming, and the first frame it codes
// without one before is coded unlike the clip's own; from the third packet
// on, the span overlaps the copied packet before it as the clip's next
// packet would (a tone through the splice keeps within the coding noise).
bool EncodeSpan(const ClipSound& a, const ClipSound& b, std::int64_t placeA, std::int64_t placeB,
                std::int64_t crossfade, std::int64_t start, std::int64_t end, std::vector<AVPacket*>* packets,
                std::string* error) {
    // The input starts two frames before the span and packet 0 describes the frame before the
    // input, so packet 3 is the first of the span itself: it covers [2048, 3072) of the input,
    // which begins at start.
    constexpr int kDropped = 3;
    // Two frames past end, so that the last packet kept is coded with real sound after it and not
    // the silence at the input's end.
    const std::int64_t inputStart = start - (kDropped - 1) * kFrame, inputEnd = end + 2 * kFrame;
    std::vector<std::vector<float>> outgoing, incoming;
    // Both clips are read over the same stretch of the joined sound, so one index fits both
    // arrays; subtracting the place gives the clip's own sample numbers.
    if (!DecodeRange(a, inputStart - placeA, inputEnd - placeA, &outgoing, error) ||
        !DecodeRange(b, inputStart - placeB, inputEnd - placeB, &incoming, error)) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = kRate;
    av_channel_layout_copy(&context->ch_layout, &a.parameters->ch_layout);
    // The file may not state a bit rate, hence the fixed one in its place.
    context->bit_rate = a.parameters->bit_rate > 0 ? a.parameters->bit_rate : 192000;
    context->time_base = AVRational{1, kRate};
    int code = avcodec_open2(context, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    std::vector<AVPacket*> all;
    const int channels = context->ch_layout.nb_channels;
    const std::int64_t length = inputEnd - inputStart;
    // The turn with at equal to length does nothing but flush. start and end lie a whole number of
    // frames apart, so at meets length exactly.
    for (std::int64_t at = 0; code >= 0 && at <= length; at += kFrame) {
        if (at < length) {
            frame->nb_samples = kFrame;
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = kRate;
            av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
            // A new buffer for each frame, as the encoder may keep a reference to the one before.
            code = av_frame_get_buffer(frame, 0);
            for (int channel = 0; code >= 0 && channel < channels; ++channel) {
                float* out = reinterpret_cast<float*>(frame->data[channel]);
                for (int sample = 0; sample < kFrame; ++sample) {
                    const std::int64_t t = inputStart + at + sample;
                    const std::size_t i = static_cast<std::size_t>(at + sample);
                    const float x = i < outgoing[channel].size() ? outgoing[channel][i] : 0.0f;
                    const float y = i < incoming[channel].size() ? incoming[channel][i] : 0.0f;
                    // Equal power, as the whole sound's crossfade.
                    const double u = static_cast<double>(t - placeB) / static_cast<double>(crossfade);
                    // u runs from 0 at the incoming clip's sample 0 to 1 a crossfade later.
                    // Halfway both gains are about 0.707, whose squares add up to 1. Before that
                    // stretch the outgoing clip is heard alone, after it the incoming one.
                    out[sample] = t < placeB ? x
                                  : u >= 1
                                      ? y
                                      : static_cast<float>(x * std::cos(u * M_PI / 2) + y * std::sin(u * M_PI / 2));
                }
            }
            frame->pts = at;
            if (code >= 0) code = avcodec_send_frame(context, frame);
            av_frame_unref(frame);
        } else {
            code = avcodec_send_frame(context, nullptr);
        }
        // A frame may yield no packet or several, so the encoder is emptied before the next one
        // goes in.
        while (code >= 0) {
            AVPacket* packet = av_packet_alloc();
            code = avcodec_receive_packet(context, packet);
            if (code < 0) {
                av_packet_free(&packet);
                break;
            }
            all.push_back(packet);
        }
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) code = 0;
    }
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // Packet i describes samples [(i - 1) 1024, i 1024) of the input: the
    // span is packets kDropped on.
    const std::size_t wanted = static_cast<std::size_t>((end - start) / kFrame);
    // For the 26 packets of the example at PlanSplice the encoder must give at least 29, of which
    // 3 to 28 are kept.
    bool ok = code >= 0 && all.size() >= wanted + kDropped;
    for (std::size_t index = 0; index < all.size(); ++index) {
        // Kept packets pass to the caller, who frees them; the others, and after a failure the
        // whole lot, are freed here.
        if (ok && index >= kDropped && index < wanted + kDropped) {
            packets->push_back(all[index]);
        } else {
            av_packet_free(&all[index]);
        }
    }
    if (!ok) *error = "cannot encode the sound around a crossfade" + (code < 0 ? ": " + AvErrorText(code) : "");
    return ok;
}

// Stamps a clone, since the packet itself stays with the clip or span that owns it. pts is in the
// stream's time base, and dts equals it because AAC packets are not reordered.
bool WritePacket(AVFormatContext* format, AVPacket* packet, std::int64_t pts, std::string* error) {
    AVPacket* copy = av_packet_clone(packet);
    copy->pts = pts;
    copy->dts = pts;
    copy->duration = kFrame;
    copy->stream_index = 0;
    copy->pos = -1;
    const int code = av_write_frame(format, copy);
    av_packet_free(&copy);
    if (code >= 0) return true;
    *error = "cannot write the sound: " + AvErrorText(code);
    return false;
}

bool WriteSplice(const std::vector<ClipSound>& sounds, const SplicePlan& plan,
                 const std::vector<std::vector<AVPacket*>>& spans, const std::string& path, std::string* error) {
    AVFormatContext* format = nullptr;
    int code = avformat_alloc_output_context2(&format, nullptr, "mp4", ("file:" + path).c_str());
    if (code < 0) {
        *error = "cannot write the sound: " + AvErrorText(code);
        return false;
    }
    AVStream* stream = avformat_new_stream(format, nullptr);
    // The track has one set of decoder parameters, clip 0's, for copied packets and encoded spans
    // alike.
    avcodec_parameters_copy(stream->codecpar, sounds[0].parameters);
    // Cleared so that the muxer picks the tag that suits its own container.
    stream->codecpar->codec_tag = 0;
    stream->time_base = AVRational{1, kRate};
    code = avio_open(&format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
    if (code >= 0) code = avformat_write_header(format, nullptr);
    bool ok = code >= 0;
    if (!ok) *error = "cannot write the sound: " + AvErrorText(code);
    // Writing the header may change the stream's time base, so sample numbers are rescaled to
    // whatever it is by now.
    const AVRational samples{1, kRate};
    for (std::size_t k = 0; ok && k < sounds.size(); ++k) {
        for (int index = plan.from[k]; ok && index < plan.to[k]; ++index) {
            // Packet 0 of clip 0 gets -1024, which puts the priming before time zero.
            const std::int64_t pts = plan.place[k] + static_cast<std::int64_t>(index - 1) * kFrame;
            ok = WritePacket(format, sounds[k].packets[index], av_rescale_q(pts, samples, stream->time_base), error);
        }
        // Span k starts where clip k's last copied packet ends, and ends where the first one of
        // clip k + 1 starts, so the time stamps run on without a gap. av_write_frame does not sort
        // packets, so they have to be sent in this order.
        for (std::size_t index = 0; ok && k < spans.size() && index < spans[k].size(); ++index) {
            const std::int64_t pts = plan.spanStart[k] + static_cast<std::int64_t>(index) * kFrame;
            ok = WritePacket(format, spans[k][index], av_rescale_q(pts, samples, stream->time_base), error);
        }
    }
    if (ok && (code = av_write_trailer(format)) < 0) {
        *error = "cannot write the sound: " + AvErrorText(code);
        ok = false;
    }
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}  // namespace

// A trial run: it reads the packets and makes the plan as SpliceSound does, then frees them, so
// nothing is kept for the later call.
std::string SoundSpliceReason(const std::vector<SoundPart>& parts) {
    std::vector<ClipSound> sounds(parts.size());
    std::string reason;
    for (std::size_t k = 0; reason.empty() && k < parts.size(); ++k) {
        reason = ReadClipSound(parts[k].path, &sounds[k]);
        if (reason.empty() && k > 0 &&
            av_channel_layout_compare(&sounds[k].parameters->ch_layout, &sounds[0].parameters->ch_layout) != 0) {
            reason = parts[k].path + "'s sound has other channels than " + parts[0].path + "'s";
        }
    }
    SplicePlan plan;
    if (reason.empty()) reason = PlanSplice(parts, sounds, &plan);
    for (ClipSound& sound : sounds) FreeClipSound(&sound);
    return reason;
}

bool SpliceSound(const std::vector<SoundPart>& parts, const std::string& path, std::string* error) {
    std::vector<ClipSound> sounds(parts.size());
    std::string reason;
    for (std::size_t k = 0; reason.empty() && k < parts.size(); ++k) reason = ReadClipSound(parts[k].path, &sounds[k]);
    SplicePlan plan;
    if (reason.empty()) reason = PlanSplice(parts, sounds, &plan);
    // One span per joint; a single part has none, and its packets are copied alone.
    std::vector<std::vector<AVPacket*>> spans(parts.size() - 1);
    bool ok = reason.empty();
    if (!ok) *error = reason;
    for (std::size_t k = 0; ok && k + 1 < parts.size(); ++k) {
        ok = EncodeSpan(sounds[k], sounds[k + 1], plan.place[k], plan.place[k + 1], parts[k].crossfade,
                        plan.spanStart[k], plan.spanEnd[k], &spans[k], error);
    }
    if (ok) ok = WriteSplice(sounds, plan, spans, path, error);
    for (std::vector<AVPacket*>& span : spans) {
        for (AVPacket*& packet : span) av_packet_free(&packet);
    }
    for (ClipSound& sound : sounds) FreeClipSound(&sound);
    return ok;
}
