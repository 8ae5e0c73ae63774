#include "tools/zebhost/join_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/zebhost/module/dib_frame.h"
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

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Where the time goes: waiting for the decoders' frames, the module call,
// turning pictures into the host's frames and back, waiting for the encoder
// to take a frame.
struct JoinTimes {
    double decoding = 0, module = 0, conversion = 0, encoding = 0;
};

struct JoinState {
    VideoDecoder outgoing, incoming;
    VideoEncoder encoder;
    Picture outgoingPicture, incomingPicture, joined;
    DibFrame outgoingFrame, incomingFrame, destination;
    ProgressBar bar;
    JoinTimes times;
    int written = 0;
};

// A clip that gives fewer frames than its header promised (cut short, or
// its decoder gave up) fails the join rather than leave it short.
bool ReadFrame(VideoDecoder* decoder, const ClipSource& clip, int needed, Picture* picture,
               JoinState* state, std::string* error) {
    Clock::time_point start = Clock::now();
    bool read = ReadVideoFrame(decoder, picture);
    state->times.decoding += SecondsSince(start);
    if (!read) {
        *error = clip.role + " clip " + clip.name + " gave " + std::to_string(decoder->framesRead) +
                 " frames where the join needs " + std::to_string(needed) +
                 ": it ends early or ffmpeg cannot decode the rest; " + DecoderStopReason(decoder);
    }
    return read;
}

// A stop signal ends the join as an error, so that the usual clean-up runs.
bool Interrupted(const std::string& out, std::string* error) {
    int signal = StopSignalReceived();
    if (signal == 0) return false;
    *error = std::string("interrupted by ") + StopSignalName(signal) +
             ": nothing written to " + out;
    return true;
}

bool WriteFrame(const Picture& picture, const std::string& out, JoinState* state,
                std::string* error) {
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

bool TransitionFrame(const TransitionPlan& plan, const EffectModule& module, int index,
                     JoinState* state, std::string* error) {
    Clock::time_point start = Clock::now();
    PictureToDib(state->outgoingPicture, &state->outgoingFrame);
    PictureToDib(state->incomingPicture, &state->incomingFrame);
    state->destination = state->outgoingFrame;
    Clock::time_point call = Clock::now();
    float progress = FrameProgress(index, plan.frameCount);
    std::int32_t result = CallModule(module, plan.record, progress, state->outgoingFrame,
                                     state->incomingFrame, &state->destination);
    Clock::time_point called = Clock::now();
    if (result != 1) {
        *error = "the module returned " + std::to_string(result) + " for transition frame " +
                 std::to_string(index);
        return false;
    }
    DibToPicture(state->destination, &state->joined);
    state->times.module += std::chrono::duration<double>(called - call).count();
    state->times.conversion += std::chrono::duration<double>(call - start).count() + SecondsSince(called);
    return true;
}

AudioPart AudioFor(const ClipSource& clip, int frames, double fps) {
    return {clip.name, clip.video.hasAudio, clip.video.audioChannels, SamplesFor(frames, fps),
            clip.role};
}

EncoderSettings SettingsFor(const TransitionPlan& plan, const std::string& out) {
    EncoderSettings settings;
    settings.width = plan.width;
    settings.height = plan.height;
    settings.rateText = plan.rateText;
    settings.container = ContainerForOutput(out);
    settings.outgoing =
        AudioFor(plan.outgoing, plan.outgoingStartFrame + plan.frameCount, plan.fps);
    settings.incoming = AudioFor(plan.incoming, plan.incomingFrames, plan.fps);
    settings.crossfadeSamples = SamplesFor(plan.frameCount, plan.fps);
    return settings;
}

bool JoinFrames(const TransitionPlan& plan, const EffectModule& module, const std::string& out,
                const std::string& temporary, JoinState* state, std::string* error) {
    if (!OpenVideoDecoder(plan.outgoing.ffmpeg, plan.outgoing.name, 0,
                          ClipFrameFormat(plan, plan.outgoing), &state->outgoing, error) ||
        !OpenVideoDecoder(plan.incoming.ffmpeg, plan.incoming.name, 0,
                          ClipFrameFormat(plan, plan.incoming), &state->incoming, error) ||
        !OpenVideoEncoder(plan.outgoing.ffmpeg, SettingsFor(plan, out), temporary, &state->encoder,
                          error)) {
        return false;
    }
    // Every frame written is counted here; the sound is cut to the same.
    const int outgoingNeeded = plan.outgoingStartFrame + plan.frameCount;
    StartProgressBar(&state->bar, plan.outgoingStartFrame + plan.incomingFrames);
    for (int index = 0; index < plan.outgoingStartFrame; ++index) {
        if (!ReadFrame(&state->outgoing, plan.outgoing, outgoingNeeded, &state->outgoingPicture,
                       state, error) ||
            !WriteFrame(state->outgoingPicture, out, state, error)) {
            return false;
        }
    }
    for (int index = 0; index < plan.frameCount; ++index) {
        if (!ReadFrame(&state->outgoing, plan.outgoing, outgoingNeeded, &state->outgoingPicture,
                       state, error) ||
            !ReadFrame(&state->incoming, plan.incoming, plan.incomingFrames,
                       &state->incomingPicture, state, error) ||
            !TransitionFrame(plan, module, index, state, error) ||
            !WriteFrame(state->joined, out, state, error)) {
            return false;
        }
    }
    CloseVideoDecoder(&state->outgoing);
    // The rest of the incoming clip, to the end its length gives.
    for (int index = plan.frameCount; index < plan.incomingFrames; ++index) {
        if (!ReadFrame(&state->incoming, plan.incoming, plan.incomingFrames,
                       &state->incomingPicture, state, error) ||
            !WriteFrame(state->incomingPicture, out, state, error)) {
            return false;
        }
    }
    CloseVideoDecoder(&state->incoming);
    EndProgressBar(&state->bar);
    Clock::time_point start = Clock::now();
    bool finished = FinishVideoEncoder(&state->encoder, out, error);
    state->times.encoding += SecondsSince(start);
    return finished;
}

void PrintJoinTiming(const JoinTimes& times, double total) {
    std::printf("timing: waiting for decoded frames %.2f s, module %.2f s, frame conversion "
                "%.2f s, waiting for the encoder %.2f s (the rest of %.2f s: ffmpeg's start "
                "and finish)\n",
                times.decoding, times.module, times.conversion, times.encoding, total);
}

}  // namespace

bool CheckJoinOutput(const std::string& path, const TransitionPlan& plan, std::string* error) {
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
    for (const ClipSource* clip : {&plan.outgoing, &plan.incoming}) {
        if (fs::equivalent(path, clip->name, code)) {
            *error = "cannot write " + path + ": it is the " + clip->role + " clip";
            return false;
        }
    }
    return true;
}

bool JoinAvailable(std::string*) { return true; }

bool RunJoin(const HostOptions& options, const TransitionPlan& plan, const EffectModule& module,
             std::string* error) {
    Clock::time_point start = Clock::now();
    const std::string& out = options.outputFile;
    const std::string temporary = TemporaryName(out);
    JoinState state;
    OutputLock lock;
    // Another job's temporary file is its own: refuse, and leave it be.
    if (!LockTemporaryFile(temporary, out, &lock, error)) return false;
    for (const ClipSource* clip : {&plan.outgoing, &plan.incoming}) {
        if (clip->kind != ClipKind::Video) continue;
        for (const std::string& line : ClipConversions(ClipFrameFormat(plan, *clip))) {
            std::printf("%s clip %s: %s\n", clip->role.c_str(), clip->name.c_str(), line.c_str());
        }
    }
    std::fflush(stdout);
    CatchStopSignals();
    bool ok = CatchOutOfMemory(plan.width, plan.height, error, [&] {
        return JoinFrames(plan, module, out, temporary, &state, error);
    });
    EndProgressBar(&state.bar);
    CloseVideoDecoder(&state.outgoing);
    CloseVideoDecoder(&state.incoming);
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
    for (const VideoDecoder* decoder : {&state.outgoing, &state.incoming}) {
        const ClipSource& clip = decoder == &state.outgoing ? plan.outgoing : plan.incoming;
        std::string damage = DamageWarning(*decoder);
        if (!damage.empty()) warnings.push_back(clip.role + " clip " + clip.name + ": " + damage);
    }
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "zebhost: warning: %s\n", warning.c_str());
    }
    double seconds = SecondsSince(start);
    std::printf("joined %d frames of %dx%d at %s frames/s (%d of the outgoing clip, %d of the "
                "transition, %d of the incoming clip) in %.2f s into %s\n",
                state.written, plan.width, plan.height, plan.rateText.c_str(),
                plan.outgoingStartFrame, plan.frameCount,
                state.written - plan.outgoingStartFrame - plan.frameCount, seconds, out.c_str());
    if (options.timing) PrintJoinTiming(state.times, seconds);
    return true;
}
