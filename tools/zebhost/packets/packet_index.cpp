/*
 * Builds a PacketIndex by demuxing the clip once, without decoding. The stream's format is copied
 * first, because the codec name and extradata decide how each packet is then searched for an IDR
 * slice. Timestamps are gathered in decode order; once the packets are in, a sorted copy yields
 * the display indices and shows whether the steps are even. The results are copies, so the index
 * outlives the libavformat context.
 */
#include "tools/zebhost/packets/packet_index.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include "tools/zebhost/packets/h264_units.h"

namespace {

// The interlaced orders, whichever field comes first, all become one word.
const char* FieldOrderName(AVFieldOrder order) {
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return "progressive";
    case AV_FIELD_UNKNOWN:
        return "unknown";
    default:
        return "interlaced";
    }
}

void ReadFormat(const AVStream& stream, PacketIndex* index) {
    const AVCodecParameters& parameters = *stream.codecpar;
    index->codec = avcodec_get_name(parameters.codec_id);
    index->profile = parameters.profile;
    index->level = parameters.level;
    index->width = parameters.width;
    index->height = parameters.height;
    index->sampleAspectNumerator = parameters.sample_aspect_ratio.num;
    index->sampleAspectDenominator = parameters.sample_aspect_ratio.den;
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters.format));
    // The name is null for a format libavutil does not know, and a std::string cannot be built
    // from null.
    index->pixelFormat = format != nullptr ? format : "";
    index->fieldOrder = FieldOrderName(parameters.field_order);
    index->colourSpace = parameters.color_space;
    index->colourPrimaries = parameters.color_primaries;
    index->colourTransfer = parameters.color_trc;
    index->colourRange = parameters.color_range;
    index->timeBaseNumerator = stream.time_base.num;
    index->timeBaseDenominator = stream.time_base.den;
    // The average rate wins; r_frame_rate, libavformat's guess, stands in when the average is
    // unset.
    AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    index->rateNumerator = rate.num;
    index->rateDenominator = rate.den > 0 ? rate.den : 1;
    // Ticks per frame, kept only when exact.
    if (rate.num > 0 && stream.time_base.num > 0) {
        // A frame lasts rate.den / rate.num seconds and a tick num / den, so the quotient is ticks
        // per frame. A time base of 1/12800 at 25/1 gives 12800 / 25 = 512. A base of 1/1000 at
        // 30000/1001 gives 1001000 / 30000, which leaves a remainder, so 0 is stored.
        const std::int64_t ticks = static_cast<std::int64_t>(stream.time_base.den) * rate.den;
        const std::int64_t per = static_cast<std::int64_t>(stream.time_base.num) * rate.num;
        index->frameTicks = ticks % per == 0 ? ticks / per : 0;
    }
    if (parameters.extradata != nullptr) {
        index->extradata.assign(parameters.extradata, parameters.extradata + parameters.extradata_size);
    }
    for (int data = 0; data < stream.nb_side_data; ++data) {
        if (stream.side_data[data].type != AV_PKT_DATA_DISPLAYMATRIX) continue;
        const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(stream.side_data[data].data));
        // The angle is NaN for a singular matrix; NaN differs from itself, so such a matrix does
        // not count as a rotation.
        index->rotated = angle != 0 && angle == angle;
    }
}

// Display indices from the timestamps; the steps must all be one frame.
void NumberFrames(PacketIndex* index) {
    // Sorting a copy leaves the packets in decode order. With 512 ticks a frame, pts of 0, 1536,
    // 512 and 1024 get frames 0, 3, 1 and 2.
    std::vector<std::int64_t> times;
    for (const VideoPacket& packet : index->packets) times.push_back(packet.pts);
    std::sort(times.begin(), times.end());
    // Without packets or a whole step there is nothing to number by: frame stays 0 everywhere, and
    // the division below is not reached.
    if (times.empty() || index->frameTicks == 0) {
        index->evenSteps = false;
        return;
    }
    for (std::size_t at = 1; at < times.size(); ++at) {
        // A duplicate timestamp (step 0) fails this test just as a gap does.
        if (times[at] - times[at - 1] != index->frameTicks) index->evenSteps = false;
    }
    for (VideoPacket& packet : index->packets) {
        packet.frame = static_cast<int>((packet.pts - times.front()) / index->frameTicks);
    }
}

}  // namespace

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool ReadPacketIndex(const std::string& path, PacketIndex* index, std::string* error) {
    *index = PacketIndex{};
    index->path = path;
    AVFormatContext* format = nullptr;
    int code = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr);
    if (code < 0) {
        *error = "cannot read " + path + ": " + AvErrorText(code);
        return false;
    }
    code = avformat_find_stream_info(format, nullptr);
    const int video = code < 0 ? code : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        *error = "cannot read " + path + ": " + AvErrorText(video);
        avformat_close_input(&format);
        return false;
    }
    const AVStream& stream = *format->streams[video];
    ReadFormat(stream, index);
    const bool hevc = index->codec == "hevc";
    const int lengthSize = NalLengthSize(index->extradata, hevc);
    const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    index->videoStart = av_rescale_q(stream.start_time, stream.time_base, AVRational{1, 1000000});
    // With no sound stream, or one whose start is unknown, the two starts stay equal and show no
    // offset.
    index->audioStart = index->videoStart;
    if (audio >= 0 && format->streams[audio]->start_time != AV_NOPTS_VALUE) {
        const AVStream& sound = *format->streams[audio];
        index->audioStart = av_rescale_q(sound.start_time, sound.time_base, AVRational{1, 1000000});
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            // Discarded packets take no place in the index. CopyClipPackets skips them the same
            // way, which keeps its running count in step with this vector.
            if ((packet->flags & AV_PKT_FLAG_DISCARD) != 0) {
                index->discardedPackets = true;
            } else {
                VideoPacket entry;
                entry.pts = packet->pts;
                entry.dts = packet->dts;
                entry.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
                entry.idr = HoldsIdrSlice(packet->data, packet->size, lengthSize, hevc);
                index->packets.push_back(entry);
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    NumberFrames(index);
    return true;
}
