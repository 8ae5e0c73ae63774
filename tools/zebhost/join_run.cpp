#include "tools/zebhost/join_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/zebhost/module/dib_frame.h"
#include "tools/zebhost/smart_join.h"
#include "tools/zebhost/out_of_memory.h"
#include "tools/zebhost/module/frame_call.h"
#include "tools/zebhost/output/output_files.h"
#include "tools/zebhost/output/output_lock.h"
#include "tools/zebhost/cli/progress_bar.h"
#include "tools/zebhost/cli/stop_signals.h"
#include "tools/zebhost/video/video_decoder.h"
#include "tools/zebhost/video/video_encoder.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Where the time goes: waiting for the decoders' frames, the module call,
// turning pictures into the host's frames and back, waiting for the encoder
// to take a frame.
struct JoinTimes {
    double decoding = 0, module = 0, conversion = 0, encoding = 0;
};

// A clip as the join reads it: a video in order from its decoder, a still
// fitted to the frame once.
struct JoinReader {
    VideoDecoder video;
    Picture picture;
    DibFrame frame;
    bool stillReady = false;
};

struct JoinState {
    std::vector<JoinReader> readers;
    VideoEncoder encoder;
    Picture joined;
    DibFrame destination;
    ProgressBar bar;
    JoinTimes times;
    std::vector<std::string> warnings;  // damage the decoders went past
    int written = 0;
};

bool OpenReader(const JoinPlan& plan, int clip, JoinState* state, std::string* error) {
    const ClipSource& source = plan.clips[clip];
    if (source.kind != ClipKind::Video) return true;
    return OpenVideoDecoder(source.ffmpeg, source.name, 0, JoinFrameFormat(plan, source), &state->readers[clip].video,
                            error);
}

// Frees a reader's pictures too: only two clips are open at a time. Damage
// its decoder went past is kept for the warnings after the join.
void CloseReader(const JoinPlan& plan, int clip, JoinState* state) {
    JoinReader& reader = state->readers[clip];
    // What the decoder said is read as it closes.
    CloseVideoDecoder(&reader.video);
    const std::string damage = DamageWarning(reader.video);
    if (!damage.empty()) {
        const ClipSource& source = plan.clips[clip];
        state->warnings.push_back(source.title + " " + source.name + ": " + damage);
    }
    reader = JoinReader{};
}

// The clip's next frame. A clip that gives fewer frames than its header
// promised (cut short, or its decoder gave up) fails the join rather than
// leave it short.
bool ReadFrame(const JoinPlan& plan, int clip, JoinState* state, std::string* error) {
    const ClipSource& source = plan.clips[clip];
    JoinReader& reader = state->readers[clip];
    Clock::time_point start = Clock::now();
    if (source.kind != ClipKind::Video) {
        if (reader.stillReady) return true;
        if (!ReadClipFrame(source, 0, 1, plan.width, plan.height, plan.fit, &reader.picture, error)) {
            return false;
        }
        reader.stillReady = true;
        state->times.decoding += SecondsSince(start);
        return true;
    }
    bool read = ReadVideoFrame(&reader.video, &reader.picture);
    state->times.decoding += SecondsSince(start);
    if (!read) {
        *error = source.title + " " + source.name + " gave " + std::to_string(reader.video.framesRead) +
                 " frames where the join needs " + std::to_string(ClipEndFrame(plan, clip)) +
                 ": it ends early or ffmpeg cannot decode the rest; " + DecoderStopReason(&reader.video);
    }
    return read;
}

// A stop signal ends the join as an error, so that the usual clean-up runs.
bool Interrupted(const std::string& out, std::string* error) {
    int signal = StopSignalReceived();
    if (signal == 0) return false;
    *error = std::string("interrupted by ") + StopSignalName(signal) + ": nothing written to " + out;
    return true;
}

bool WriteFrame(const Picture& picture, const std::string& out, JoinState* state, std::string* error) {
    if (Interrupted(out, error)) return false;
    Clock::time_point start = Clock::now();
    bool written = WriteVideoFrame(&state->encoder, picture);
    state->times.encoding += SecondsSince(start);
    if (!written) {
        *error = "ffmpeg stopped taking frames for " + out + EncoderFailure(&state->encoder);
        return false;
    }
    UpdateProgressBar(&state->bar, ++state->written);
    return true;
}

bool TransitionFrame(const JoinPlan& plan, const EffectModule& module, int transition, int index, JoinState* state,
                     std::string* error) {
    const JoinTransition& step = plan.transitions[transition];
    JoinReader& outgoing = state->readers[transition];
    JoinReader& incoming = state->readers[transition + 1];
    Clock::time_point start = Clock::now();
    PictureToDib(outgoing.picture, &outgoing.frame);
    PictureToDib(incoming.picture, &incoming.frame);
    Clock::time_point call = Clock::now();
    if (!RenderTransitionFrame(module, step.record, FrameProgress(index, step.frameCount), outgoing.frame,
                               incoming.frame, &state->destination, "transition frame " + std::to_string(index),
                               error)) {
        if (plan.clips.size() > 2) *error = step.title + ": " + *error;
        return false;
    }
    Clock::time_point called = Clock::now();
    DibToPicture(state->destination, &state->joined);
    state->times.module += std::chrono::duration<double>(called - call).count();
    state->times.conversion += std::chrono::duration<double>(call - start).count() + SecondsSince(called);
    return true;
}

AudioPart AudioFor(const ClipSource& clip, int frames, double fps) {
    return {clip.name, clip.kind == ClipKind::Video && clip.video.hasAudio, clip.video.audioChannels,
            SamplesFor(frames, fps), clip.title};
}

}  // namespace

EncoderSettings JoinEncoderSettings(const JoinPlan& plan, const std::string& out) {
    EncoderSettings settings;
    settings.width = plan.width;
    settings.height = plan.height;
    settings.rateText = plan.rateText;
    settings.container = ContainerForOutput(out);
    // Each clip's sound from its start to the end of its outgoing
    // transition; the crossfades overlap the ends.
    for (int clip = 0; clip < static_cast<int>(plan.clips.size()); ++clip) {
        settings.audio.push_back(AudioFor(plan.clips[clip], ClipEndFrame(plan, clip), plan.fps));
    }
    for (const JoinTransition& transition : plan.transitions) {
        settings.crossfadeSamples.push_back(SamplesFor(transition.frameCount, plan.fps));
    }
    return settings;
}

namespace {

bool JoinFrames(const JoinPlan& plan, const EffectModule& module, const std::string& out, const std::string& temporary,
                JoinState* state, std::string* error) {
    const int clips = static_cast<int>(plan.clips.size());
    state->readers.resize(clips);
    if (!OpenReader(plan, 0, state, error) ||
        !OpenVideoEncoder(plan.clips[0].ffmpeg.empty() ? plan.clips[1].ffmpeg : plan.clips[0].ffmpeg,
                          JoinEncoderSettings(plan, out), temporary, &state->encoder, error)) {
        return false;
    }
    // Every frame written is counted here; the sound is cut to the same.
    StartProgressBar(&state->bar, JoinFrameCount(plan));
    for (int clip = 0; clip < clips; ++clip) {
        // The clip's own frames, after its incoming transition (whose frames
        // it has given already) and up to its outgoing one.
        const bool last = clip + 1 == clips;
        const int ownEnd = last ? plan.clipFrames[clip] : plan.transitions[clip].outgoingStartFrame;
        for (int index = ClipFirstFrame(plan, clip); index < ownEnd; ++index) {
            if (!ReadFrame(plan, clip, state, error) || !WriteFrame(state->readers[clip].picture, out, state, error)) {
                return false;
            }
        }
        if (last) break;
        if (!OpenReader(plan, clip + 1, state, error)) return false;
        for (int index = 0; index < plan.transitions[clip].frameCount; ++index) {
            if (!ReadFrame(plan, clip, state, error) || !ReadFrame(plan, clip + 1, state, error) ||
                !TransitionFrame(plan, module, clip, index, state, error) ||
                !WriteFrame(state->joined, out, state, error)) {
                return false;
            }
        }
        CloseReader(plan, clip, state);
    }
    CloseReader(plan, clips - 1, state);
    EndProgressBar(&state->bar);
    Clock::time_point start = Clock::now();
    bool finished = FinishVideoEncoder(&state->encoder, out, error);
    state->times.encoding += SecondsSince(start);
    return finished;
}

// "12 of the outgoing clip, 5 of the transition, 20 of the incoming clip";
// with more clips, "3 clips, 2 transitions".
std::string JoinParts(const JoinPlan& plan) {
    if (plan.clips.size() == 2) {
        const JoinTransition& transition = plan.transitions[0];
        return std::to_string(transition.outgoingStartFrame) + " of the outgoing clip, " +
               std::to_string(transition.frameCount) + " of the transition, " +
               std::to_string(plan.clipFrames[1] - transition.frameCount) + " of the incoming clip";
    }
    return std::to_string(plan.clips.size()) + " clips, " + std::to_string(plan.transitions.size()) + " transitions";
}

void PrintJoinTiming(const JoinTimes& times, double total) {
    std::printf(
        "timing: waiting for decoded frames %.2f s, module %.2f s, frame conversion "
        "%.2f s, waiting for the encoder %.2f s (the rest of %.2f s: ffmpeg's start "
        "and finish)\n",
        times.decoding, times.module, times.conversion, times.encoding, total);
}

}  // namespace

bool CheckJoinOutput(const std::string& path, const JoinPlan& plan, std::string* error) {
    // A finished video is renamed into place, which a device or a FIFO
    // cannot take.
    std::error_code code;
    fs::file_status status = fs::status(path, code);
    if (status.type() == fs::file_type::character || status.type() == fs::file_type::block) {
        *error = "cannot write " + path + ": it is a device; zebhost writes a file";
        return false;
    }
    if (status.type() == fs::file_type::fifo || status.type() == fs::file_type::socket) {
        *error = "cannot write " + path + ": it is a FIFO; zebhost writes a file";
        return false;
    }
    if (fs::is_directory(status)) {
        *error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (ContainerForOutput(path).empty()) {
        *error = "cannot write " + path + ": zebhost writes .mp4, .mov or .mkv files";
        return false;
    }
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, code)) {
        *error = "cannot write " + path + ": folder " + folder.string() + " does not exist";
        return false;
    }
    for (const ClipSource& clip : plan.clips) {
        if (fs::equivalent(path, clip.name, code)) {
            *error = "cannot write " + path + ": it is the " + clip.title;
            return false;
        }
    }
    return true;
}

// The reason is left untouched, as there is nothing to refuse.
bool JoinAvailable(std::string*) { return true; }

bool RunJoin(const HostOptions& options, const JoinPlan& plan, const EffectModule& module, std::string* error) {
    Clock::time_point start = Clock::now();
    const std::string& out = options.outputFile;
    const std::string temporary = TemporaryName(out);
    SmartPlan smart;
    std::string whole;  // why everything is encoded
    const bool copying = plan.smart != SmartMode::Off && PlanSmartJoin(plan, &smart, &whole);
    if (plan.smart == SmartMode::Require && (!copying || !SmartExceptions(plan, smart).empty())) {
        *error = "--smart require: " + (copying ? SmartExceptions(plan, smart) : whole);
        return false;
    }
    JoinState state;
    OutputLock lock;
    // Another job's temporary file is its own: refuse, and leave it be.
    if (!LockTemporaryFile(temporary, out, &lock, error)) return false;
    for (const ClipSource& clip : plan.clips) {
        if (clip.kind != ClipKind::Video) continue;
        for (const std::string& line : ClipConversions(JoinFrameFormat(plan, clip))) {
            std::printf("%s %s: %s\n", clip.title.c_str(), clip.name.c_str(), line.c_str());
        }
    }
    std::fflush(stdout);
    CatchStopSignals();
    bool ok = copying ? RunSmartJoin(plan, smart, module, out, temporary, &state.written, error)
                      : CatchOutOfMemory(plan.width, plan.height, error,
                                         [&] { return JoinFrames(plan, module, out, temporary, &state, error); });
    EndProgressBar(&state.bar);
    for (int clip = 0; clip < static_cast<int>(state.readers.size()); ++clip) CloseReader(plan, clip, &state);
    // A signal seen late (or one that stopped ffmpeg first) still wins over
    // the error it caused.
    if (Interrupted(out, error)) ok = false;
    OutputFiles outputs;
    bool moved = ok && MoveIntoPlace(&outputs, temporary, out, error);
    if (!moved) {
        AbandonVideoEncoder(&state.encoder);
        RemoveIfPresent(temporary);
    }
    UnlockTemporaryFile(&lock);
    ReleaseStopSignals();
    if (!moved) return false;
    // Damage the decoders went past: the join is made, and the user told.
    std::vector<std::string> warnings = state.encoder.warnings;
    warnings.insert(warnings.end(), state.warnings.begin(), state.warnings.end());
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "zebhost: warning: %s\n", warning.c_str());
    }
    double seconds = SecondsSince(start);
    std::printf("joined %d frames of %dx%d at %s frames/s (%s) in %.2f s into %s\n", state.written, plan.width,
                plan.height, plan.rateText.c_str(), JoinParts(plan).c_str(), seconds, out.c_str());
    if (copying) {
        int encoded = 0;
        for (const std::pair<int, int>& span : smart.spans) encoded += span.second - span.first;
        std::printf(
            "smart: copied %d of %d frames, encoded %d again in %zu %s around the "
            "transitions; %s\n",
            smart.copiedFrames, state.written, encoded, smart.spans.size(), smart.spans.size() == 1 ? "span" : "spans",
            smart.soundCopied ? "the sound copied outside the crossfades"
                              : ("the sound encoded whole, in parallel: " + smart.soundReason).c_str());
        const std::string exceptions = SmartExceptions(plan, smart);
        if (!exceptions.empty()) std::printf("smart: encoded in full: %s\n", exceptions.c_str());
    } else if (plan.smart != SmartMode::Off) {
        std::printf("smart: everything encoded: %s\n", whole.c_str());
    }
    if (options.timing && !copying) PrintJoinTiming(state.times, seconds);
    return true;
}
