/*
 * Turns the command line's options into the full plan of one transition between an outgoing and an
 * incoming clip. PlanTransition opens both clips, then settles size, rate, length and effect
 * record in that order, since each step reads what earlier ones wrote into the plan. The first
 * step that fails ends the planning with its message in error. The size check, record and text
 * helpers stand outside the anonymous namespace, so other code can apply the same rules and
 * wording. Once the plan is filled, ClipFrameFormat derives from it how a clip's frames are to be
 * delivered.
 */
#include "tools/zebhost/transition_plan.h"

#include <cmath>
#include <cstdio>

namespace {

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Generated clips have no say in the frame size; they are skipped when SettleSize looks for one.
bool IsGenerated(const ClipSource& clip) {
    return clip.kind == ClipKind::GeneratedA || clip.kind == ClipKind::GeneratedB;
}

// The outgoing clip's size, else the incoming one's, else the generated
// clips' size; --size overrides. Clips of other sizes are scaled to it.
bool SettleSize(const HostOptions& options, TransitionPlan* plan, std::string* error) {
    plan->width = kGeneratedWidth;
    plan->height = kGeneratedHeight;
    if (options.size) {
        plan->width = options.size->width;
        plan->height = options.size->height;
        return true;
    }
    // The outgoing clip comes last so that its size overwrites the incoming one's. An outgoing
    // 1280x720 clip beats an incoming 1920x1080 one, but a generated outgoing clip leaves
    // 1920x1080 standing.
    for (const ClipSource* clip : {&plan->incoming, &plan->outgoing}) {
        if (IsGenerated(*clip)) continue;
        plan->width = clip->width;
        plan->height = clip->height;
    }
    return CheckFrameSize(plan->width, plan->height, error);
}

// --fps, else the outgoing video's rate, else the incoming one's, else 25.
void SettleRate(const HostOptions& options, TransitionPlan* plan) {
    if (options.fps) {
        plan->fps = FramesPerSecond(*options.fps);
        plan->rateText = RateText(*options.fps);
        return;
    }
    // Again the outgoing clip comes last and wins. When neither clip is a video, fps and rateText
    // keep the values the plan came in with.
    for (const ClipSource* clip : {&plan->incoming, &plan->outgoing}) {
        if (clip->kind != ClipKind::Video) continue;
        plan->fps = clip->video.fps;
        plan->rateText = clip->video.rateText;
    }
}

// Each video must hold the transition: the outgoing one from its start
// frame on, the incoming one from its first frame.
bool SettleVideoFrames(const HostOptions& options, TransitionPlan* plan, std::string* error) {
    const std::string transition = TransitionLengthText(plan->frameCount, plan->fps);
    const ClipSource& incoming = plan->incoming;
    if (incoming.kind == ClipKind::Video) {
        // Counted at the transition's rate, not the clip's own, so that it can be compared with
        // frameCount.
        plan->incomingFrames = FramesAtRate(incoming.video.seconds, plan->fps);
        if (plan->incomingFrames < plan->frameCount) {
            *error = "incoming clip " + incoming.name + " lasts " + SecondsText(incoming.video.seconds) +
                     ", shorter than " + transition;
            return false;
        }
    }
    const ClipSource& outgoing = plan->outgoing;
    if (outgoing.kind != ClipKind::Video) return true;
    plan->outgoingFrames = FramesAtRate(outgoing.video.seconds, plan->fps);
    // Without --outgoing-start the transition takes the clip's last frames: 250 frames and a
    // transition of 50 start it at 200. With a start of 7.5 s at 25 fps, 187.5 rounds to 188.
    plan->outgoingStartFrame = options.outgoingStart ? static_cast<int>(std::lround(*options.outgoingStart * plan->fps))
                                                     : plan->outgoingFrames - plan->frameCount;
    // With the default start the sum always equals outgoingFrames, so a clip that is too short
    // shows up as a negative start. The second test matters for a start given by the user, where
    // ending exactly on the last frame is still allowed.
    if (plan->outgoingStartFrame < 0 || plan->outgoingStartFrame + plan->frameCount > plan->outgoingFrames) {
        *error = "outgoing clip " + outgoing.name + " lasts " + SecondsText(outgoing.video.seconds) +
                 (options.outgoingStart ? ", too short for " + transition + " from --outgoing-start " +
                                              SecondsText(*options.outgoingStart)
                                        : ", shorter than " + transition);
        return false;
    }
    return true;
}

// Needs frameCount to be settled. The image number imageCount is used as the first one that wasn't
// found, so the message can name the file where the sequence stops.
bool CheckSequenceLengths(const TransitionPlan& plan, std::string* error) {
    for (const ClipSource* clip : {&plan.outgoing, &plan.incoming}) {
        if (clip->kind == ClipKind::Sequence && clip->imageCount < plan.frameCount) {
            *error = std::string(RoleWord(clip->role)) + " sequence " + clip->name + " stops at " +
                     SequenceImagePath(*clip, clip->imageCount) + " (missing), the transition needs " +
                     ImageCountText(plan.frameCount);
            return false;
        }
    }
    return true;
}

// The command line gives the region as a person sees the picture; the
// record counts rows from the bottom edge, the first row in memory.
bool SettleRegion(const HostOptions& options, int width, int height, TransitionRecord* record, std::string* error) {
    if (!options.region) {
        record->regionX = 0;
        record->regionY = 0;
        record->regionWidth = width;
        record->regionHeight = height;
        return true;
    }
    const PictureRegion& region = *options.region;
    // A region may touch the right or bottom edge exactly; only reaching beyond it is refused.
    if (region.x + region.width > width || region.y + region.height > height) {
        *error = "--region " + std::to_string(region.x) + "," + std::to_string(region.y) + "," +
                 std::to_string(region.width) + "," + std::to_string(region.height) + " reaches past the " +
                 SizeText(width, height) + " frame";
        return false;
    }
    record->regionX = region.x;
    // Flips the row count: in a frame 1080 high, a region 200 high that starts 100 rows from the
    // top gets regionY 780.
    record->regionY = height - (region.y + region.height);
    record->regionWidth = region.width;
    record->regionHeight = region.height;
    return true;
}

}  // namespace

// Each side is held to the same limit on its own, and a side of exactly kMaxFrameSide passes.
bool CheckFrameSize(int width, int height, std::string* error) {
    if (width <= kMaxFrameSide && height <= kMaxFrameSide) return true;
    *error = "the clips' size " + SizeText(width, height) + " is larger than " +
             SizeText(kMaxFrameSide, kMaxFrameSide) + "; give a smaller --size";
    return false;
}

// Worded to stand inside a longer message: 50 frames at 25 fps give "the 2.00 s transition (50
// frames)". The rate must not be zero.
std::string TransitionLengthText(int frameCount, double fps) {
    return "the " + SecondsText(frameCount / fps) + " transition (" + std::to_string(frameCount) + " frames)";
}

// The region goes first because it alone can fail; on failure the other fields are left untouched.
bool SettleRecord(const HostOptions& options, int width, int height, TransitionRecord* record, std::string* error) {
    if (!SettleRegion(options, width, height, record, error)) return false;
    // The edge profile sits from bit 4 upwards, so profile 2 adds 32 to the options word next to
    // the reverse flag.
    record->options = (options.reverse ? kOptionReverse : 0u) | (static_cast<std::uint32_t>(options.edgeProfile) << 4);
    record->maskParam = options.softEdge;
    record->centerX = options.centreX;
    record->centerY = options.centreY;
    return true;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

bool PlanTransition(const HostOptions& options, TransitionPlan* plan, std::string* error) {
    if (!OpenClip(options.outgoing, ClipRole::Outgoing, "outgoing clip", false, &plan->outgoing, error) ||
        !OpenClip(options.incoming, ClipRole::Incoming, "incoming clip", false, &plan->incoming, error) ||
        !SettleSize(options, plan, error)) {
        return false;
    }
    SettleRate(options, plan);
    plan->fit = options.fit;
    // The frame count depends on the rate, and both length checks depend on the frame count, so
    // this order must stay. The short circuit also keeps a later step from replacing the error of
    // an earlier one.
    if (!TransitionFrameCount(options, plan->fps, &plan->frameCount, error) || !CheckSequenceLengths(*plan, error) ||
        !SettleVideoFrames(options, plan, error) ||
        !SettleRecord(options, plan->width, plan->height, &plan->record, error)) {
        return false;
    }
    // A timing run writes files only when an output folder was given; any other run always does.
    plan->writeFiles = !options.timing || options.outputFolder.has_value();
    return true;
}

// The values are filled in by position, with the clip's own size before the target size. All four
// are plain integers, so a swap would compile without complaint.
VideoFrameFormat FrameFormatFor(const ClipSource& clip, int width, int height, const std::string& rateText,
                                FitMode fit) {
    return {clip.width, clip.height, width, height, rateText, fit, clip.video.colourMatrix, clip.video.colourRange,
            clip.video};
}

VideoFrameFormat ClipFrameFormat(const TransitionPlan& plan, const ClipSource& clip) {
    return FrameFormatFor(clip, plan.width, plan.height, plan.rateText, plan.fit);
}
