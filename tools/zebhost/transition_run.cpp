/*
 * Renders a transition frame by frame and, when the plan asks for files, writes the frames, the
 * masks, a contact sheet and an MP4. RunTransition owns a RunState and hands it to RunFrames,
 * which prepares the folders and the clip readers and then calls RenderOneFrame for index 0 up to
 * frameCount - 1. For an index, both clips are brought up to date as DibFrames, which the module
 * blends into the destination. The order of the indexes matters, because a video is read only
 * forwards. RunState outlives a failure or a throw inside RunFrames, so RunTransition can still
 * clean up.
 */
#include "tools/zebhost/transition_run.h"

#include <chrono>
#include <cstdio>

#include "tools/zebhost/out_of_memory.h"
#include "tools/zebhost/output/contact_sheet.h"
#include "tools/zebhost/module/dib_frame.h"
#include "tools/zebhost/images/image_file.h"
#include "tools/zebhost/output/output_files.h"
#include "tools/zebhost/cli/progress_bar.h"
#include "tools/zebhost/video/program_path.h"
#include "tools/zebhost/video/video_decoder.h"
#include "tools/zebhost/video/video_preview.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// With stem "frame" and index 7 this gives "frame_0007.png". MakeVideo hands ffmpeg the same
// pattern, so the two must change together.
std::string FrameName(const char* stem, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%04d.png", stem, index);
    return name;
}

struct Folders {
    std::string out, frames, masks, contactSheet, video;
};

// Trailing slashes are dropped so that "out/" gives "out/frames" and not "out//frames". The last
// character is kept, so "/" does not become an empty path.
Folders FolderNames(const std::string& out) {
    std::string base = out;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    return {base, base + "/frames", base + "/masks", base + "/contact-sheet.png", base + "/transition.mp4"};
}

// A clip as the run reads it: picture is kept from frame to frame to save
// reallocating; a video is read in order from its decoder.
struct ClipReader {
    Picture picture;
    // Bits that are not empty also mark a still as converted already; see FetchClipFrame.
    DibFrame frame;
    VideoDecoder video;
};

// Generated clips, stills and sequences need no decoder, so for them this succeeds without
// touching reader.
bool OpenClipReader(const ClipSource& clip, const TransitionPlan& plan, ClipReader* reader, std::string* error) {
    if (clip.kind != ClipKind::Video) return true;
    VideoFrameFormat format = ClipFrameFormat(plan, clip);
    for (const std::string& line : ClipConversions(format)) {
        std::printf("%s %s: %s\n", clip.title.c_str(), clip.name.c_str(), line.c_str());
    }
    // The outgoing clip is entered where the transition begins: start frame 50 at 25 frames/s is
    // 2.0 s. Any other role starts at 0.
    double start = clip.role == ClipRole::Outgoing ? plan.outgoingStartFrame / plan.fps : 0;
    return OpenVideoDecoder(clip.ffmpeg, clip.name, start, format, &reader->video, error);
}

// Called for readers that never opened a decoder, and again after a good run, so CloseVideoDecoder
// has to accept both.
void CloseClipReader(ClipReader* reader) { CloseVideoDecoder(&reader->video); }

// A clip frame converted for the module; a still is converted only once.
bool FetchClipFrame(const ClipSource& clip, const TransitionPlan& plan, int index, ClipReader* reader,
                    std::string* error) {
    // Reusing the converted still depends on nothing changing reader->frame between two frames.
    if (clip.kind == ClipKind::Still && !reader->frame.bits.empty()) return true;
    // index plays no part here: the decoder hands out its next frame, so the caller must fetch
    // each index once and in order.
    if (clip.kind == ClipKind::Video) {
        if (!ReadVideoFrame(&reader->video, &reader->picture)) {
            *error = clip.title + " " + clip.name + " ended after " + std::to_string(reader->video.framesRead) +
                     " frames of the transition";
            return false;
        }
        PictureToDib(reader->picture, &reader->frame);
        return true;
    }
    if (!ReadClipFrame(clip, index, plan.frameCount, plan.width, plan.height, plan.fit, &reader->picture, error)) {
        return false;
    }
    PictureToDib(reader->picture, &reader->frame);
    return true;
}

struct FrameTimes {
    double moduleMilliseconds = 0;
    double frameMilliseconds = 0;
};

struct RunState {
    ClipReader outgoing, incoming;
    DibFrame destination;
    // For the masks: with an all-white outgoing and an all-black incoming
    // frame, the blended frame is the mask as the host applied it.
    DibFrame white, black, maskFrame;
    ContactSheet sheet;
    // Tracks the files and folders made, which DiscardOutputs needs to remove them after a
    // failure.
    OutputFiles outputs;
    FrameTimes total;
    ProgressBar bar;
};

// Adds to the totals only once all steps have worked. A false return ends the run, and files
// already written are left for RunTransition to discard.
bool RenderOneFrame(const HostOptions& options, const TransitionPlan& plan, const EffectModule& module,
                    const Folders& folders, int index, RunState* state, std::string* error) {
    Clock::time_point frameStart = Clock::now();
    if (!FetchClipFrame(plan.outgoing, plan, index, &state->outgoing, error) ||
        !FetchClipFrame(plan.incoming, plan, index, &state->incoming, error)) {
        return false;
    }
    const float progress = FrameProgress(index, plan.frameCount);
    // The clock is read right around the module call, so conversion, PNG encoding and the mask
    // count towards the whole-frame time only.
    Clock::time_point callStart = Clock::now();
    if (!RenderTransitionFrame(
            module, plan.record, progress, state->outgoing.frame, state->incoming.frame, &state->destination,
            "frame " + std::to_string(index) + " (progress " + std::to_string(progress) + ")", error)) {
        return false;
    }
    Clock::time_point callEnd = Clock::now();

    if (plan.writeFiles) {
        Picture picture;
        DibToPicture(state->destination, &picture);
        if (!WriteFileAtomically(&state->outputs, folders.frames + "/" + FrameName("frame", index), EncodePng(picture),
                                 error)) {
            return false;
        }
        AddToContactSheet(&state->sheet, index, progress, picture);
    }
    if (plan.writeFiles && options.masks) {
        // Same record and progress as the frame above, so the mask belongs to exactly that blend;
        // the sources are the white and black frames RunFrames filled.
        if (!RenderTransitionFrame(module, plan.record, progress, state->white, state->black, &state->maskFrame,
                                   "the mask of frame " + std::to_string(index), error)) {
            return false;
        }
        GreyPicture mask;
        DibToGrey(state->maskFrame, &mask);
        if (!WriteFileAtomically(&state->outputs, folders.masks + "/" + FrameName("mask", index), EncodePng(mask),
                                 error)) {
            return false;
        }
    }
    Clock::time_point frameEnd = Clock::now();
    state->total.moduleMilliseconds += Milliseconds(callEnd - callStart);
    state->total.frameMilliseconds += Milliseconds(frameEnd - frameStart);
    return true;
}

// The MP4 is optional: when it cannot be made, say why and carry on.
std::string MakeVideo(const TransitionPlan& plan, const Folders& folders, OutputFiles* outputs) {
    std::string ffmpeg;
    if (!FindOnPath("ffmpeg", &ffmpeg)) {
        std::printf("no MP4 preview: ffmpeg is not on PATH\n");
        return "";
    }
    // ffmpeg writes under a temporary name, so an encode that breaks off does not put a partial
    // file at the final path.
    std::string temporary = TemporaryName(folders.video);
    std::string error;
    // The || stops after a failed encode, so only a finished file is moved; either failure removes
    // the temporary one.
    if (!EncodeVideo(ffmpeg, folders.frames + "/frame_%04d.png", plan.frameCount, plan.fps, temporary, &error) ||
        !MoveIntoPlace(outputs, temporary, folders.video, &error)) {
        RemoveIfPresent(temporary);
        std::printf("%s\n", error.c_str());
        return "";
    }
    return folders.video;
}

// Twenty-five frames with 500 ms in the module give 20 ms/frame and 1000 / 20 = 50 frames/s. A
// mean of zero prints 0.0 instead of being divided by. frameCount must not be zero.
void PrintTiming(const FrameTimes& total, int frameCount) {
    double module = total.moduleMilliseconds / frameCount;
    double frame = total.frameMilliseconds / frameCount;
    std::printf(
        "timing, mean of %d frames: module call %.3f ms/frame (%.1f frames/s), "
        "whole frame %.3f ms/frame (%.1f frames/s)\n",
        frameCount, module, module > 0 ? 1000.0 / module : 0.0, frame, frame > 0 ? 1000.0 / frame : 0.0);
}

// The whole run; state holds what the caller cleans up when it fails or
// throws.
bool RunFrames(const HostOptions& options, const TransitionPlan& plan, const EffectModule& module, RunState* state,
               std::string* error) {
    Clock::time_point runStart = Clock::now();
    Folders folders = FolderNames(options.outputFolder.value_or(kDefaultOutputFolder));
    if (options.masks) {
        FillDibFrame(&state->white, plan.width, plan.height, 255, 255, 255);
        FillDibFrame(&state->black, plan.width, plan.height, 0, 0, 0);
    }
    if (plan.writeFiles) {
        StartContactSheet(&state->sheet, plan.frameCount, plan.width, plan.height);
        if (!MakeFolder(&state->outputs, folders.frames, error) ||
            (options.masks && !MakeFolder(&state->outputs, folders.masks, error))) {
            return false;
        }
    }

    if (!OpenClipReader(plan.outgoing, plan, &state->outgoing, error) ||
        !OpenClipReader(plan.incoming, plan, &state->incoming, error)) {
        return false;
    }
    ProgressBar& bar = state->bar;
    StartProgressBar(&bar, plan.frameCount);
    for (int index = 0; index < plan.frameCount; ++index) {
        if (!RenderOneFrame(options, plan, module, folders, index, state, error)) return false;
        UpdateProgressBar(&bar, index + 1);
    }
    EndProgressBar(&bar);
    CloseClipReader(&state->outgoing);
    CloseClipReader(&state->incoming);

    std::string video;
    if (plan.writeFiles) {
        if (!WriteFileAtomically(&state->outputs, folders.contactSheet, EncodePng(state->sheet.sheet), error)) {
            return false;
        }
        // video stays empty when no MP4 was made, and the summary then leaves out ", MP4".
        if (options.video) video = MakeVideo(plan, folders, &state->outputs);
    }

    // Read after MakeVideo, so these seconds include the set-up, the contact sheet and the MP4,
    // unlike the per-frame timing.
    double seconds = Milliseconds(Clock::now() - runStart) / 1000;
    std::string written = plan.writeFiles ? " into " + folders.out + " (frames" + (options.masks ? ", masks" : "") +
                                                ", contact sheet" + (video.empty() ? "" : ", MP4") + ")"
                                          : ", no files written";
    // The starting value is not reported: when RendererOfModule returns false the summary says
    // "unknown".
    Renderer ran = Renderer::Sse;
    const char* renderer = RendererOfModule(module, &ran) ? RendererName(ran) : "unknown";
    std::printf("rendered %d frames of %dx%d, region %dx%d, renderer %s, in %.2f s%s\n", plan.frameCount, plan.width,
                plan.height, plan.record.regionWidth, plan.record.regionHeight, renderer, seconds, written.c_str());
    if (options.timing) PrintTiming(state->total, plan.frameCount);
    if (plan.writeFiles) std::printf("contact sheet: %s\n", folders.contactSheet.c_str());
    return true;
}

}  // namespace

bool RunTransition(const HostOptions& options, const TransitionPlan& plan, const EffectModule& module,
                   std::string* error) {
    RunState state;
    const bool ok = CatchOutOfMemory(plan.width, plan.height, error,
                                     [&] { return RunFrames(options, plan, module, &state, error); });
    // Whether it failed or threw, the clean-up is here, once.
    if (!ok) {
        // A failure may come before the bar was started or after RunFrames ended it, so
        // EndProgressBar has to accept both.
        EndProgressBar(&state.bar);
        DiscardOutputs(&state.outputs);
    }
    // After an error or a throw the decoders may still be running.
    CloseClipReader(&state.outgoing);
    CloseClipReader(&state.incoming);
    return ok;
}
