/*
 * Builds the joined video from copied packets and from spans encoded again, and writes it to the
 * temporary path. RunSmartJoin calls SmartFrames, which has EncodeSpans run the spans on worker
 * threads, completes the sound, and then writes spans and copies in join order. A worker keeps its
 * decoders, converter and buffers in a SpanState; what the workers share sits in SpanShared behind
 * a lock. Finished packets wait in SmartState until they are written, and CleanUp releases that
 * state whatever the outcome.
 */
#include "tools/zebhost/smart_join.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "tools/zebhost/cli/progress_bar.h"
#include "tools/zebhost/cli/stop_signals.h"
#include "tools/zebhost/join_run.h"
#include "tools/zebhost/module/dib_frame.h"
#include "tools/zebhost/module/frame_call.h"
#include "tools/zebhost/output/output_files.h"
#include "tools/zebhost/packets/packet_decoder.h"
#include "tools/zebhost/packets/packet_writer.h"
#include "tools/zebhost/packets/sound_splice.h"
#include "tools/zebhost/packets/span_encoder.h"
#include "tools/zebhost/packets/yuv_pictures.h"
#include "tools/zebhost/video/video_decoder.h"
#include "tools/zebhost/video/video_encoder.h"

namespace {

// One clip's frames inside a span: decoded in the process from a cut when
// its packets are those of the stream (YUV), else by ffmpeg at the frame's
// size (RGB), or a still.
struct SpanSource {
    bool yuv = false;
    PacketDecoder packets;
    VideoDecoder video;
    Picture picture;  // the current frame in RGB
    // For a YUV source, whether picture has been converted from the current frame; each call of
    // ReadSourceFrame clears it.
    bool pictureReady = false;
    int next = 0;  // the clip's frame the next read gives
};

// What the spans encoded side by side share: the progress bar, and the
// module, which is called by one of them at a time.
struct SpanShared {
    // Held for the module call and for the progress count, not while decoding or encoding, so that
    // the spans really run in parallel.
    std::mutex lock;
    ProgressBar bar;
    int encoded = 0;
};

// One span's work in progress.
struct SpanState {
    // Indexed by clip number, with an entry for each clip of the plan even if the span reaches few
    // of them.
    std::vector<SpanSource> sources;
    SpanEncoder encoder;
    YuvConverter converter;
    // The YUV frame that EncodePicture fills again for each picture; frames of a YUV source bypass
    // it.
    AVFrame* scratch = nullptr;
    DibFrame outgoing, incoming, destination;
    Picture joined;
    SpanShared* shared = nullptr;
};

bool Interrupted(const std::string& out, std::string* error) {
    int signal = StopSignalReceived();
    if (signal == 0) return false;
    *error = std::string("interrupted by ") + StopSignalName(signal) + ": nothing written to " + out;
    return true;
}

bool OpenSource(const JoinPlan& plan, const SmartPlan& smart, int clip, int from, SpanState* state,
                std::string* error) {
    SpanSource& source = state->sources[clip];
    const ClipSource& clipSource = plan.clips[clip];
    // Drops what was here without closing it. EncodeSpan closes the sources at the end of a span,
    // before the worker takes another.
    source = SpanSource{};
    source.next = from;
    if (smart.clips[clip].sameStream) {
        source.yuv = true;
        return OpenPacketDecoder(clipSource.name, smart.clips[clip].index, from, &source.packets, error);
    }
    if (clipSource.kind != ClipKind::Video) return true;
    // This decoder is counted from frame 0 whatever from says; ReadSourceFrame reads the frames
    // before the wanted one and lets them go.
    source.next = 0;
    return OpenVideoDecoder(clipSource.ffmpeg, clipSource.name, 0, JoinFrameFormat(plan, clipSource), &source.video,
                            error);
}

void CloseSource(SpanSource* source) {
    ClosePacketDecoder(&source->packets);
    CloseVideoDecoder(&source->video);
    *source = SpanSource{};
}

// Reads the clip up to its frame `frame`: the YUV frame stays in the
// decoder, an RGB one in picture.
bool ReadSourceFrame(const JoinPlan& plan, int clip, int frame, SpanState* state, std::string* error) {
    SpanSource& source = state->sources[clip];
    const ClipSource& clipSource = plan.clips[clip];
    source.pictureReady = false;
    if (clipSource.kind != ClipKind::Video) {
        // A still is read once and kept while its source is open; an empty rgb says that this has
        // not happened yet.
        if (source.picture.rgb.empty() &&
            !ReadClipFrame(clipSource, 0, 1, plan.width, plan.height, plan.fit, &source.picture, error)) {
            return false;
        }
        source.pictureReady = true;
        return true;
    }
    // Goes forward only. A YUV source opened at frame 240 and asked for 240 reads once and leaves
    // next at 241, while an ffmpeg one reads 241 frames to get there. Asking again for the frame
    // just read reads nothing.
    while (source.next <= frame) {
        bool read = false;
        if (source.yuv) {
            int shown = -1;
            std::string reason;
            read = DecodeNextFrame(&source.packets, &shown, &reason);
            // The decoder's own frame number is compared, because a decoder that started elsewhere
            // or skipped a frame would shift the span against the copied packets.
            if (read && shown != source.next) {
                *error = ClipName(clipSource) + ": decoded frame " + std::to_string(shown) + " where frame " +
                         std::to_string(source.next) + " was due";
                return false;
            }
        } else {
            read = ReadVideoFrame(&source.video, &source.picture);
            source.pictureReady = read;
        }
        if (!read) {
            *error = ClipName(clipSource) + " gave " + std::to_string(source.next) + " frames where the join needs " +
                     std::to_string(frame + 1);
            return false;
        }
        ++source.next;
    }
    return true;
}

// OpenSpanEncoder tags the spans from the same reference, so the pixels are converted by the
// matrix and range the stream declares.
YuvColour OutputColour(const SmartPlan& smart) {
    const PacketIndex& reference = smart.clips[smart.reference].index;
    return {reference.colourSpace, reference.colourRange};
}

// The clip's current frame as a picture.
const Picture& SourcePicture(const SmartPlan& smart, int clip, SpanState* state) {
    SpanSource& source = state->sources[clip];
    // Converted on demand, since a YUV frame outside a transition goes to the encoder without RGB.
    // Other sources have their picture from the read. The reference returned holds until the
    // clip's next read.
    if (source.yuv && !source.pictureReady) {
        const PacketIndex& index = smart.clips[clip].index;
        YuvToPicture(*source.packets.frame, {index.colourSpace, index.colourRange}, &state->converter, &source.picture);
        source.pictureReady = true;
    }
    return source.picture;
}

bool EncodePicture(const SmartPlan& smart, const Picture& picture, SpanState* state, std::string* error) {
    if (!PictureToYuv(picture, OutputColour(smart), &state->converter, state->scratch)) {
        *error = "out of memory for a frame";
        return false;
    }
    return EncodeSpanFrame(&state->encoder, state->scratch, error);
}

bool EncodeClipFrame(const JoinPlan& plan, const SmartPlan& smart, int clip, int frame, SpanState* state,
                     std::string* error) {
    if (!ReadSourceFrame(plan, clip, frame, state, error)) return false;
    SpanSource& source = state->sources[clip];
    // Such a clip is already in the stream's format, so its frame skips the trip through RGB and
    // the rounding that brings.
    if (source.yuv) return EncodeSpanFrame(&state->encoder, source.packets.frame, error);
    return EncodePicture(smart, source.picture, state, error);
}

bool EncodeTransitionFrame(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module, int transition,
                           int index, SpanState* state, std::string* error) {
    const JoinTransition& step = plan.transitions[transition];
    // The transition's frame 0 pairs the outgoing clip's outgoingStartFrame with the incoming
    // clip's frame 0, and both advance together.
    if (!ReadSourceFrame(plan, transition, step.outgoingStartFrame + index, state, error) ||
        !ReadSourceFrame(plan, transition + 1, index, state, error)) {
        return false;
    }
    PictureToDib(SourcePicture(smart, transition, state), &state->outgoing);
    PictureToDib(SourcePicture(smart, transition + 1, state), &state->incoming);
    bool rendered = false;
    {
        // The DIBs are the worker's own, so the lock need cover nothing but the call into the
        // module.
        std::lock_guard<std::mutex> hold(state->shared->lock);
        rendered = RenderTransitionFrame(module, step.record, FrameProgress(index, step.frameCount), state->outgoing,
                                         state->incoming, &state->destination,
                                         "transition frame " + std::to_string(index), error);
    }
    if (!rendered) {
        // With more than two clips there are several transitions, and the message has to tell
        // which one failed.
        if (plan.clips.size() > 2) *error = step.title + ": " + *error;
        return false;
    }
    DibToPicture(state->destination, &state->joined);
    return EncodePicture(smart, state->joined, state, error);
}

// The clip holding frame `at` of the join, and whether it is a transition's.
void Locate(const JoinPlan& plan, int at, int* clip, bool* inTransition, int* index) {
    // Inside a transition, clip is the outgoing one and clip + 1 the incoming. Say clip 0 has its
    // own frames 0 to 99, a transition of 20 frames follows, and clip 1's own frames begin with
    // its frame 20. Then 99 gives clip 0 at index 99, 105 the transition at index 5, and 120 clip
    // 1 at index 120 - 120 + 20 = 20.
    const int count = static_cast<int>(plan.clips.size());
    for (int k = 0; k < count; ++k) {
        const int ownStart = ClipStartInJoin(plan, k);
        const int ownEnd = ownStart + OwnEnd(plan, k) - ClipFirstFrame(plan, k);
        // The last clip takes whatever is left, which also keeps transitions[k] within its bounds.
        if (at < ownEnd || k + 1 == count) {
            *clip = k;
            *inTransition = false;
            *index = at - ownStart + ClipFirstFrame(plan, k);
            return;
        }
        if (at < ownEnd + plan.transitions[k].frameCount) {
            *clip = k;
            *inTransition = true;
            *index = at - ownEnd;
            return;
        }
    }
}

// Frames [first, end) of the join through the encoder. Each clip the span
// reaches is opened at the frame it is first needed from: a cut for the
// first one, the start for the others.
bool EncodeSpan(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module, std::pair<int, int> span,
                const std::string& out, SpanState* state, std::string* error) {
    if (!OpenSpanEncoder(smart.clips[smart.reference].index, span.second - span.first, &state->encoder, error)) {
        return false;
    }
    // A clip is opened once per span: one that came in through a transition goes on with the same
    // decoder when its own frames follow.
    std::vector<bool> opened(plan.clips.size(), false);
    for (int at = span.first; at < span.second; ++at) {
        if (Interrupted(out, error)) return false;
        int clip = 0, index = 0;
        bool inTransition = false;
        Locate(plan, at, &clip, &inTransition, &index);
        // In the outgoing clip's own numbering, as index counts from the transition's start there.
        const int first = inTransition ? plan.transitions[clip].outgoingStartFrame + index : index;
        if (!opened[clip]) {
            opened[clip] = true;
            if (!OpenSource(plan, smart, clip, first, state, error)) return false;
        }
        if (inTransition && !opened[clip + 1]) {
            opened[clip + 1] = true;
            if (!OpenSource(plan, smart, clip + 1, 0, state, error)) return false;
        }
        if (inTransition ? !EncodeTransitionFrame(plan, smart, module, clip, index, state, error)
                         : !EncodeClipFrame(plan, smart, clip, index, state, error)) {
            return false;
        }
        std::lock_guard<std::mutex> hold(state->shared->lock);
        UpdateProgressBar(&state->shared->bar, ++state->shared->encoded);
    }
    // Closed here because the worker's next span opens its sources anew. After an early return
    // they stay open until CleanUp closes them through CloseSpanState.
    for (SpanSource& source : state->sources) CloseSource(&source);
    return FinishSpanEncoder(&state->encoder, error);
}

bool CopyClip(const JoinPlan& plan, const SmartPlan& smart, int clip, PacketWriter* writer, const std::string& out,
              std::string* error) {
    const SmartClip& entry = smart.clips[clip];
    // The text of an interruption is kept apart and set after the copy, so that it replaces
    // whatever CopyClipPackets reports for being stopped.
    std::string stopped;
    const bool ok = CopyClipPackets(
        writer, entry.index, entry.from, entry.to, JoinFrameOf(plan, clip, entry.from),
        [&] { return Interrupted(out, &stopped); }, error);
    if (!stopped.empty()) *error = stopped;
    return ok;
}

bool HasSound(const JoinPlan& plan) {
    for (const ClipSource& clip : plan.clips) {
        if (clip.kind == ClipKind::Video && clip.video.hasAudio) return true;
    }
    return false;
}

// The first clip that names an ffmpeg decides; without one the bare command name is used.
std::string FfmpegOf(const JoinPlan& plan) {
    for (const ClipSource& clip : plan.clips) {
        if (!clip.ffmpeg.empty()) return clip.ffmpeg;
    }
    return "ffmpeg";
}

struct SmartState {
    SpanShared shared;
    std::vector<SpanState> workers;
    // By span number, whichever worker encoded it.
    std::vector<SpanEncoder> encoded;
    VideoEncoder sound;
    std::string soundPath;
    PacketWriter writer;
};

// Takes a worker in any state: after a whole span its encoder is empty, after a failed one it may
// still hold packets and open decoders.
void CloseSpanState(SpanState* span) {
    for (SpanSource& source : span->sources) CloseSource(&source);
    CloseSpanEncoder(&span->encoder);
    CloseYuvConverter(&span->converter);
    if (span->scratch != nullptr) av_frame_free(&span->scratch);
}

// The spans, two side by side: each encoder and decoder uses every core,
// but not all the time, and two keep the memory below ffmpeg's own chain.
bool EncodeSpans(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module, const std::string& out,
                 SmartState* state, std::string* error) {
    constexpr std::size_t kSideBySide = 2;
    const std::size_t count = smart.spans.size();
    // Both vectors get their final size before a thread starts, as the threads keep pointers and
    // references to their elements.
    state->encoded.assign(count, SpanEncoder{});
    state->workers.resize(std::min(kSideBySide, count));
    std::vector<std::string> errors(count);
    // char and not bool: vector<bool> packs its flags into shared words, so workers setting
    // neighbouring ones would race.
    std::vector<char> done(count, 0);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (SpanState& worker : state->workers) {
        worker.sources.resize(plan.clips.size());
        worker.scratch = av_frame_alloc();
        worker.shared = &state->shared;
        // Captures a pointer to this worker by value; the rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, worker = &worker] {
            // next gives each span number to one worker. Once failed is set no further number is
            // worked on, but the other worker carries its current span to the end.
            for (std::size_t span = next++; span < count && !failed; span = next++) {
                if (!EncodeSpan(plan, smart, module, smart.spans[span], out, worker, &errors[span])) {
                    failed = true;
                    return;
                }
                // Hands the packets over. The struct is copied pointers and all, so the worker's
                // own must be emptied, or CleanUp would free the same packets twice.
                state->encoded[span] = worker->encoder;
                worker->encoder = SpanEncoder{};
                done[span] = 1;
            }
        });
    }
    // After the joins the plain writes to encoded, errors and done can be read here without a
    // lock.
    for (std::thread& thread : threads) thread.join();
    // The first span's error is the one to tell.
    for (std::size_t span = 0; span < count; ++span) {
        // A span that was not begun has no message and is passed over: if span 1 fails and 3 was
        // not started, span 1's message is the one returned.
        if (done[span]) continue;
        if (!errors[span].empty()) {
            *error = errors[span];
            return false;
        }
    }
    return !failed;
}

// Runs after a success too, so these calls also meet parts that were never opened or are already
// finished. The sound file goes last, when the encoder that fills it and the writer that was given
// its path have been closed.
void CleanUp(SmartState* state) {
    for (SpanState& worker : state->workers) CloseSpanState(&worker);
    for (SpanEncoder& span : state->encoded) CloseSpanEncoder(&span);
    EndProgressBar(&state->shared.bar);
    AbandonVideoEncoder(&state->sound);
    ClosePacketWriter(&state->writer);
    if (!state->soundPath.empty()) RemoveIfPresent(state->soundPath);
}

bool MakeSoundFile(SmartState* state, std::string* error) {
    // A writable array, because mkstemps replaces the six X in place; 4 is the length of the .m4a
    // ending, which it leaves alone.
    char name[] = "/tmp/zebhost-sound-XXXXXX.m4a";
    const int file = mkstemps(name, 4);
    if (file < 0) {
        *error = "cannot make a temporary file for the sound";
        return false;
    }
    // Making the file reserves the name; the sound is written later through the path.
    close(file);
    // From here on CleanUp removes the file.
    state->soundPath = name;
    return true;
}

bool SmartFrames(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module, const std::string& out,
                 const std::string& temporary, SmartState* state, std::string* error) {
    // The sound comes in one of two ways: encoded by ffmpeg while the spans are, or spliced from
    // the clips' packets after them. Either way the file is complete before OpenPacketWriter gets
    // its path; without sound that path is empty.
    const std::string container = ContainerForOutput(out);
    // The sound, whole, while the spans are encoded.
    if (HasSound(plan) && !smart.soundCopied) {
        if (!MakeSoundFile(state, error)) return false;
        EncoderSettings settings = JoinEncoderSettings(plan, out);
        settings.withVideo = false;
        settings.container = "mp4";
        if (!OpenVideoEncoder(FfmpegOf(plan), settings, state->soundPath, &state->sound, error)) {
            return false;
        }
    }
    int spanFrames = 0;
    for (const std::pair<int, int>& span : smart.spans) spanFrames += span.second - span.first;
    StartProgressBar(&state->shared.bar, spanFrames);
    if (!EncodeSpans(plan, smart, module, out, state, error)) return false;
    EndProgressBar(&state->shared.bar);
    // The encoder was started before the spans to run beside them, so it is waited for only now.
    if (HasSound(plan) && !smart.soundCopied && !FinishVideoEncoder(&state->sound, out + "'s sound", error)) {
        return false;
    }
    if (smart.soundCopied && !MakeSoundFile(state, error)) return false;
    if (smart.soundCopied && !SpliceSound(SoundParts(plan), state->soundPath, error)) return false;

    // The pieces in order: copies and spans.
    if (!OpenPacketWriter(temporary, container, smart.clips[smart.reference].index, smart.delay, state->soundPath,
                          &state->writer, error)) {
        return false;
    }
    std::size_t span = 0;
    // One turn more than there are clips; the last has no copy and writes the spans still left.
    for (int clip = 0; clip <= static_cast<int>(plan.clips.size()); ++clip) {
        // A clip without a copy gets -1. No span starts before that, so pending spans wait for the
        // next copied clip or the end.
        const int copyStart = clip < static_cast<int>(plan.clips.size()) && smart.clips[clip].copied
                                  ? JoinFrameOf(plan, clip, smart.clips[clip].from)
                                  : -1;
        const bool end = clip == static_cast<int>(plan.clips.size());
        // With copies starting at 0, 150 and 350 and spans [90, 150) and [290, 350), clip 0 goes
        // first, span 0 before clip 1 since 90 < 150, and span 1 before clip 2 since 290 < 350.
        // This counts on the spans being in ascending order.
        while (span < smart.spans.size() && (end || smart.spans[span].first < copyStart)) {
            const SpanEncoder& encoded = state->encoded[span];
            for (std::size_t packet = 0; packet < encoded.packets.size(); ++packet) {
                // Packet n is the span's frame n, since FinishSpanEncoder has compared the counts.
                // Nothing is reordered, so the same number serves for both time stamps.
                const std::int64_t at = smart.spans[span].first + static_cast<std::int64_t>(packet);
                if (!WriteVideoPacket(&state->writer, encoded.packets[packet], at, at, error)) return false;
            }
            ++span;
        }
        if (copyStart >= 0 && !CopyClip(plan, smart, clip, &state->writer, out, error)) return false;
    }
    return FinishPacketWriter(&state->writer, error);
}

}  // namespace

bool RunSmartJoin(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module, const std::string& out,
                  const std::string& temporary, int* frames, std::string* error) {
    // Declared outside the try, so that CleanUp still has it after an exception.
    SmartState state;
    bool ok = false;
    try {
        ok = SmartFrames(plan, smart, module, out, temporary, &state, error);
    } catch (const std::bad_alloc&) {
        *error = "out of memory for frames of " + std::to_string(plan.width) + "x" + std::to_string(plan.height);
    }
    CleanUp(&state);
    *frames = JoinFrameCount(plan);
    // frames is filled in from the plan after a failure as well, so this result alone tells
    // whether the join was written.
    return ok;
}
