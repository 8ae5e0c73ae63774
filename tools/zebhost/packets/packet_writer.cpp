/*
 * Writes the joined file through one PacketWriter, which holds the output context, the opened
 * sound file and one sound packet read ahead. Opening describes the streams and writes the header;
 * video packets then come in decode order, and each first lets out the sound due by its decode
 * time. Copied clips are read afresh, cut to a range and turned to Annex B before they take that
 * same path. Finishing writes the remaining sound and the trailer, while closing only releases
 * what is held, so a complete file needs both, in that order.
 */
#include "tools/zebhost/packets/packet_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace {

// True means failure, with error set. Only the sign is tested, because some libav calls return a
// useful number on success, such as a stream index.
bool Failed(int code, const std::string& what, std::string* error) {
    if (code >= 0) return false;
    *error = what + ": " + AvErrorText(code);
    return true;
}

// The next sound packet into soundPacket; false at its end.
bool ReadSoundPacket(PacketWriter* writer) {
    while (av_read_frame(writer->sound, writer->soundPacket) >= 0) {
        if (writer->soundPacket->stream_index == 0) return true;
        av_packet_unref(writer->soundPacket);
    }
    return false;
}

// Sound packets up to time (in the video stream's time base).
bool WriteSoundUpTo(PacketWriter* writer, std::int64_t time, bool all, std::string* error) {
    if (writer->sound == nullptr) return true;
    AVStream* video = writer->format->streams[writer->video];
    AVStream* source = writer->sound->streams[0];
    AVStream* audio = writer->format->streams[writer->audio];
    while (writer->soundPending) {
        AVPacket* packet = writer->soundPacket;
        // The comparison works across the two time bases. The first packet later than time stays
        // in soundPacket for the next call.
        if (!all && av_compare_ts(packet->dts, source->time_base, time, video->time_base) > 0) break;
        // The muxer may change a stream's time base when the header is written, so the output
        // stream's current one is used.
        av_packet_rescale_ts(packet, source->time_base, audio->time_base);
        packet->stream_index = writer->audio;
        packet->pos = -1;
        if (Failed(av_write_frame(writer->format, packet), "cannot write the sound", error)) return false;
        // av_write_frame leaves the packet with the caller, so it is released before the next read
        // fills it.
        av_packet_unref(packet);
        writer->soundPending = ReadSoundPacket(writer);
    }
    return true;
}

}  // namespace

bool OpenAnnexBFilter(const std::string& path, AnnexBFilter* filter, std::string* error) {
    *filter = AnnexBFilter{};
    AVFormatContext* format = nullptr;
    int code = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr);
    if (code >= 0) code = avformat_find_stream_info(format, nullptr);
    if (code >= 0) code = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (Failed(code, "cannot read " + path, error)) {
        avformat_close_input(&format);
        return false;
    }
    const AVStream* stream = format->streams[code];
    const AVCodecParameters* parameters = stream->codecpar;
    const AVBitStreamFilter* kind = av_bsf_get_by_name(parameters->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb"
                                                                                                : "h264_mp4toannexb");
    code = av_bsf_alloc(kind, &filter->filter);
    if (code >= 0) code = avcodec_parameters_copy(filter->filter->par_in, parameters);
    if (code >= 0) filter->filter->time_base_in = stream->time_base;
    if (code >= 0) code = av_bsf_init(filter->filter);
    // The filter holds its own copy of the parameters, so the file can be closed whatever the
    // outcome; stream and parameters must not be used after this.
    avformat_close_input(&format);
    if (Failed(code, "cannot turn the packets of " + path + " to Annex B", error)) {
        CloseAnnexBFilter(filter);
        return false;
    }
    return true;
}

void CloseAnnexBFilter(AnnexBFilter* filter) {
    if (filter->filter != nullptr) av_bsf_free(&filter->filter);
}

// After a failure the writer keeps what it had opened so far, so the caller must still call
// ClosePacketWriter. The clip at reference.path must still be readable, because it is opened again
// for its parameter sets.
bool OpenPacketWriter(const std::string& path, const std::string& container, const PacketIndex& reference, int delay,
                      const std::string& soundPath, PacketWriter* writer, std::string* error) {
    *writer = PacketWriter{};
    writer->rateNumerator = reference.rateNumerator;
    writer->rateDenominator = reference.rateDenominator;
    writer->delay = delay;
    int code = avformat_alloc_output_context2(&writer->format, nullptr, container.c_str(), ("file:" + path).c_str());
    if (Failed(code, "cannot write " + path, error)) return false;
    AVStream* video = avformat_new_stream(writer->format, nullptr);
    writer->video = video->index;
    AVCodecParameters* parameters = video->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = reference.codec == "hevc" ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    parameters->width = reference.width;
    parameters->height = reference.height;
    parameters->format = AV_PIX_FMT_YUV420P;
    parameters->profile = reference.profile;
    parameters->level = reference.level;
    parameters->sample_aspect_ratio = AVRational{reference.sampleAspectNumerator, reference.sampleAspectDenominator};
    parameters->color_space = static_cast<AVColorSpace>(reference.colourSpace);
    parameters->color_primaries = static_cast<AVColorPrimaries>(reference.colourPrimaries);
    parameters->color_trc = static_cast<AVColorTransferCharacteristic>(reference.colourTransfer);
    parameters->color_range = static_cast<AVColorRange>(reference.colourRange);
    parameters->field_order = AV_FIELD_PROGRESSIVE;
    parameters->video_delay = delay;
    video->time_base = AVRational{reference.timeBaseNumerator, reference.timeBaseDenominator};
    video->avg_frame_rate = AVRational{reference.rateNumerator, reference.rateDenominator};
    video->r_frame_rate = video->avg_frame_rate;
    // The first clip's parameter sets in Annex B form, as the sample
    // description holds them; the muxer turns every packet back.
    AnnexBFilter filter;
    if (!OpenAnnexBFilter(reference.path, &filter, error)) return false;
    const AVCodecParameters* annexB = filter.filter->par_out;
    // The stream's parameters own this buffer and free it with libav's allocator, so it must come
    // from there. The zeroed padding is what libav's bitstream readers need past the end.
    parameters->extradata = static_cast<std::uint8_t*>(
        av_mallocz(static_cast<std::size_t>(annexB->extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(annexB->extradata, annexB->extradata + annexB->extradata_size, parameters->extradata);
    parameters->extradata_size = annexB->extradata_size;
    CloseAnnexBFilter(&filter);

    if (!soundPath.empty()) {
        code = avformat_open_input(&writer->sound, ("file:" + soundPath).c_str(), nullptr, nullptr);
        if (code >= 0) code = avformat_find_stream_info(writer->sound, nullptr);
        if (Failed(code, "cannot read the joined sound", error)) return false;
        AVStream* audio = avformat_new_stream(writer->format, nullptr);
        writer->audio = audio->index;
        avcodec_parameters_copy(audio->codecpar, writer->sound->streams[0]->codecpar);
        // A tag from the sound file's container may not be valid in this one; 0 lets the muxer
        // choose.
        audio->codecpar->codec_tag = 0;
        audio->time_base = writer->sound->streams[0]->time_base;
        writer->soundPacket = av_packet_alloc();
        writer->soundPending = ReadSoundPacket(writer);
    }
    code = avio_open(&writer->format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
    if (Failed(code, "cannot write " + path, error)) return false;
    AVDictionary* options = nullptr;
    // This moves the index to the front of the file when the trailer is written, so that playback
    // can start before the whole file has arrived.
    if (container != "matroska") av_dict_set(&options, "movflags", "+faststart", 0);
    code = avformat_write_header(writer->format, &options);
    av_dict_free(&options);
    if (Failed(code, "cannot write " + path, error)) return false;
    writer->headerWritten = true;
    return true;
}

bool WriteVideoPacket(PacketWriter* writer, AVPacket* packet, std::int64_t place, std::int64_t frame,
                      std::string* error) {
    AVStream* video = writer->format->streams[writer->video];
    const AVRational frameBase{writer->rateDenominator, writer->rateNumerator};
    packet->pts = av_rescale_q(frame, frameBase, video->time_base);
    // Decode times move back by delay so that no packet is decoded after it is shown, which holds
    // when delay is at least the largest place minus frame. At 25 frames a second, a time base of
    // 1/12800 and a delay of 2, place 3 and frame 5 give dts 512 and pts 2560; place 0 gives dts
    // -1024.
    packet->dts = av_rescale_q(place - writer->delay, frameBase, video->time_base);
    packet->duration = av_rescale_q(1, frameBase, video->time_base);
    packet->stream_index = writer->video;
    packet->pos = -1;
    // Sound goes out first because av_write_frame does no interleaving of its own: packets land in
    // the order of the calls.
    if (!WriteSoundUpTo(writer, packet->dts, false, error)) return false;
    return !Failed(av_write_frame(writer->format, packet), "cannot write the video", error);
}

bool CopyClipPackets(PacketWriter* writer, const PacketIndex& index, int from, int to, std::int64_t joinStart,
                     const std::function<bool()>& stop, std::string* error) {
    AnnexBFilter filter;
    if (!OpenAnnexBFilter(index.path, &filter, error)) return false;
    AVFormatContext* format = nullptr;
    int code = avformat_open_input(&format, ("file:" + index.path).c_str(), nullptr, nullptr);
    if (code >= 0) code = avformat_find_stream_info(format, nullptr);
    const int video = code < 0 ? code : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    bool ok = !Failed(video, "cannot read " + index.path, error);
    AVPacket* packet = av_packet_alloc();
    // Reading starts at the clip's first packet even when from is large, so that place counts just
    // as the index does.
    int place = 0;
    while (ok && place < to && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index != video || (packet->flags & AV_PKT_FLAG_DISCARD) != 0) {
            av_packet_unref(packet);
            continue;
        }
        const int shown = index.packets[place].frame;
        // place moves on here, so below it is one past the current packet; hence the minus 1 in
        // the decode place.
        if (place++ < from) {
            av_packet_unref(packet);
            continue;
        }
        // A stop returns false with error untouched, unlike a failure.
        if (stop()) {
            ok = false;
            break;
        }
        // On success the filter takes the packet over and leaves it blank, so the same AVPacket
        // can receive the output.
        code = av_bsf_send_packet(filter.filter, packet);
        while (ok && code >= 0 && (code = av_bsf_receive_packet(filter.filter, packet)) >= 0) {
            // With from 48 and joinStart 100, the packet at place 49 that shows frame 52 gets
            // decode place 101 and frame 104.
            ok = WriteVideoPacket(writer, packet, joinStart + place - 1 - from, joinStart + shown - from, error);
            av_packet_unref(packet);
        }
        // AVERROR(EAGAIN) only means that the filter wants its next packet.
        if (ok && code < 0 && code != AVERROR(EAGAIN)) {
            ok = !Failed(code, "cannot copy the packets of " + index.path, error);
        }
        av_packet_unref(packet);
    }
    // Reading can also stop short of to; the missing packets would leave a hole in the join, so
    // that counts as a failure.
    if (ok && place < to) {
        *error = index.path + " ended at packet " + std::to_string(place) + " of " + std::to_string(to);
        ok = false;
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    CloseAnnexBFilter(&filter);
    return ok;
}

bool FinishPacketWriter(PacketWriter* writer, std::string* error) {
    // With all set the time is not looked at, so the 0 has no effect.
    if (!WriteSoundUpTo(writer, 0, true, error)) return false;
    const int code = av_write_trailer(writer->format);
    writer->headerWritten = false;
    if (Failed(code, "cannot finish the video", error)) return false;
    // The output remembers an earlier write error, which the trailer's own return code need not
    // show.
    if (writer->format->pb != nullptr && writer->format->pb->error < 0) {
        return !Failed(writer->format->pb->error, "cannot finish the video", error);
    }
    return true;
}

void ClosePacketWriter(PacketWriter* writer) {
    if (writer->format != nullptr) {
        // avformat_free_context does not close the file, so that is done first, while pb can still
        // be reached.
        if (writer->format->pb != nullptr) avio_closep(&writer->format->pb);
        avformat_free_context(writer->format);
    }
    if (writer->sound != nullptr) avformat_close_input(&writer->sound);
    if (writer->soundPacket != nullptr) av_packet_free(&writer->soundPacket);
    *writer = PacketWriter{};
}
