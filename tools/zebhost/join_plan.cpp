/*
 * Turns the host's options into a complete JoinPlan, or an error text. PlanJoin opens the clips,
 * then settles size, rate, each clip's length in frames and last the transitions; the order is
 * needed because each transition is measured in frames at the settled rate and checked against the
 * clip lengths. The remaining functions only read a finished plan and work out where each clip's
 * frames fall in its own count and in the joined video.
 */
#include "tools/zebhost/join_plan.h"

#include <cmath>

#include "tools/zebhost/transition_plan.h"

namespace {

// Two clips are the outgoing and the incoming one, as the transition
// command calls them; more are counted.
bool OpenClips(const HostOptions& options, JoinPlan* plan, std::string* error) {
    const std::size_t count = options.clips.size();
    plan->clips.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        ClipRole role = ClipRole::Joined;
        std::string title = "clip " + std::to_string(index + 1);
        if (count == 2) {
            role = index == 0 ? ClipRole::Outgoing : ClipRole::Incoming;
            title = index == 0 ? "outgoing clip" : "incoming clip";
        }
        if (!OpenClip(options.clips[index], role, title, true, &plan->clips[index], error)) {
            return false;
        }
    }
    return true;
}

// --size, else the first video's size, else the first still's.
bool SettleSize(const HostOptions& options, JoinPlan* plan, std::string* error) {
    plan->width = kGeneratedWidth;
    plan->height = kGeneratedHeight;
    if (options.size) {
        plan->width = options.size->width;
        plan->height = options.size->height;
        return true;
    }
    // A video ends the search, while a still is only remembered, so a later video wins over an
    // earlier still: a still of 800x600 followed by a video of 1920x1080 gives 1920x1080. With
    // neither, the generated size set above stays.
    const ClipSource* chosen = nullptr;
    for (const ClipSource& clip : plan->clips) {
        if (clip.kind == ClipKind::Video) {
            chosen = &clip;
            break;
        }
        if (chosen == nullptr && clip.kind == ClipKind::Still) chosen = &clip;
    }
    if (chosen != nullptr) {
        plan->width = chosen->width;
        plan->height = chosen->height;
    }
    return CheckFrameSize(plan->width, plan->height, error);
}

// --fps, else the first video's rate, else 25.
void SettleRate(const HostOptions& options, JoinPlan* plan) {
    // The number and its text are set together so that both name the same rate. With no option and
    // no video, the plan keeps the 25 it was created with.
    if (options.fps) {
        plan->fps = FramesPerSecond(*options.fps);
        plan->rateText = RateText(*options.fps);
        return;
    }
    for (const ClipSource& clip : plan->clips) {
        if (clip.kind != ClipKind::Video) continue;
        plan->fps = clip.video.fps;
        plan->rateText = clip.video.rateText;
        return;
    }
}

// index counts from 0 and the title from 1: index 1 is "transition 2", between clips[1] and
// clips[2].
std::string TransitionTitle(const JoinPlan& plan, int index) {
    if (plan.clips.size() == 2) return "the transition";
    return "transition " + std::to_string(index + 1) + " (" + plan.clips[index].name + " to " +
           plan.clips[index + 1].name + ")";
}

// A video reports its own length; other clips have theirs worked back from clipFrames, which must
// be filled by then: 60 frames at 25 are 2.4 s.
double ClipSeconds(const JoinPlan& plan, int clip) {
    const ClipSource& source = plan.clips[clip];
    return source.kind == ClipKind::Video ? source.video.seconds : plan.clipFrames[clip] / plan.fps;
}

// Each transition fits in both its clips, and a clip's incoming transition
// ends before its outgoing one starts.
bool SettleTransitions(const HostOptions& options, JoinPlan* plan, std::string* error) {
    // Needs at least one clip, since there is one transition fewer than clips.
    const int count = static_cast<int>(plan->clips.size());
    plan->transitions.resize(count - 1);
    for (int index = 0; index + 1 < count; ++index) {
        const HostOptions own = OptionsForTransition(options, index + 1);
        JoinTransition& transition = plan->transitions[index];
        transition.title = TransitionTitle(*plan, index);
        if (!TransitionFrameCount(own, plan->fps, &transition.frameCount, error) ||
            !SettleRecord(own, plan->width, plan->height, &transition.record, error)) {
            // With two clips the title is just "the transition", so a prefix would tell the user
            // nothing.
            if (count > 2) *error = transition.title + ": " + *error;
            return false;
        }
        const std::string length = TransitionLengthText(transition.frameCount, plan->fps) +
                                   (count > 2 ? ", " + transition.title : "");
        const ClipSource& outgoing = plan->clips[index];
        const ClipSource& incoming = plan->clips[index + 1];
        // The transition uses up the incoming clip's first frameCount frames, so the clip must
        // have at least that many.
        if (plan->clipFrames[index + 1] < transition.frameCount) {
            *error = incoming.title + " " + incoming.name + " lasts " + SecondsText(ClipSeconds(*plan, index + 1)) +
                     ", shorter than " + length;
            return false;
        }
        const int frames = plan->clipFrames[index];
        // Without a start of its own, the transition takes the clip's last frames: 100 frames and
        // a transition of 25 start it at 75. A start of 2 s at 25 frames/s gives 50 instead, and
        // the frames from 75 on are not used.
        transition.outgoingStartFrame = own.outgoingStart
                                            ? static_cast<int>(std::lround(*own.outgoingStart * plan->fps))
                                            : frames - transition.frameCount;
        // The start is negative when the clip is shorter than a transition placed at its end: 20
        // frames less 25 is -5. The second test catches a given start that leaves too few frames.
        if (transition.outgoingStartFrame < 0 || transition.outgoingStartFrame + transition.frameCount > frames) {
            *error = outgoing.title + " " + outgoing.name + " lasts " + SecondsText(ClipSeconds(*plan, index)) +
                     (own.outgoingStart
                          ? ", too short for " + length + " from --outgoing-start " + SecondsText(*own.outgoingStart)
                          : ", shorter than " + length);
            return false;
        }
        // The previous transition was settled in the last round, and its frames are the first ones
        // of this clip. In a clip of 40 frames with transitions of 25 and 20, the second would
        // start at 20, before frame 25, and is refused. A start equal to incomingEnd passes: the
        // clip then has no frames of its own between the two.
        const int incomingEnd = index == 0 ? 0 : plan->transitions[index - 1].frameCount;
        if (transition.outgoingStartFrame < incomingEnd) {
            *error = outgoing.title + " " + outgoing.name + " lasts " + SecondsText(ClipSeconds(*plan, index)) + ": " +
                     transition.title + " would start at " + SecondsText(transition.outgoingStartFrame / plan->fps) +
                     ", before " + plan->transitions[index - 1].title + " ends at " +
                     SecondsText(incomingEnd / plan->fps) + "; give shorter transitions or a " + "longer clip";
            return false;
        }
    }
    return true;
}

}  // namespace

bool PlanJoin(const HostOptions& options, JoinPlan* plan, std::string* error) {
    if (!OpenClips(options, plan, error) || !SettleSize(options, plan, error)) return false;
    SettleRate(options, plan);
    plan->fit = options.fit;
    plan->smart = options.smart;
    // Lengths are appended, so plan must arrive with clipFrames empty for the indexes to match
    // those of clips. SettleTransitions reads them, which is why this comes before it.
    for (const ClipSource& clip : plan->clips) {
        plan->clipFrames.push_back(clip.kind == ClipKind::Video
                                       ? FramesAtRate(clip.video.seconds, plan->fps)
                                       : static_cast<int>(std::lround(options.stillSeconds * plan->fps)));
    }
    return SettleTransitions(options, plan, error);
}

// A transition of 25 frames has used frames 0 to 24, so the clip goes on at 25.
int ClipFirstFrame(const JoinPlan& plan, int clip) { return clip == 0 ? 0 : plan.transitions[clip - 1].frameCount; }

int ClipEndFrame(const JoinPlan& plan, int clip) {
    if (clip + 1 == static_cast<int>(plan.clips.size())) return plan.clipFrames[clip];
    const JoinTransition& next = plan.transitions[clip];
    return next.outgoingStartFrame + next.frameCount;
}

// Each earlier clip adds its own frames and those of the transition after it. Take clips of 100,
// 80 and 50 frames, with transitions of 25 starting at 75 and of 20 starting at 60: clip 1 starts
// at 75 + 25 = 100, clip 2 at 100 + (60 - 25) + 20 = 155.
int ClipStartInJoin(const JoinPlan& plan, int clip) {
    int start = 0;
    for (int index = 0; index < clip; ++index) {
        start += plan.transitions[index].outgoingStartFrame - ClipFirstFrame(plan, index) +
                 plan.transitions[index].frameCount;
    }
    return start;
}

// The last clip has no outgoing transition, so it plays to its end: in the same example 155 + 50 -
// 20 = 185 frames.
int JoinFrameCount(const JoinPlan& plan) {
    const int last = static_cast<int>(plan.clips.size()) - 1;
    return ClipStartInJoin(plan, last) + plan.clipFrames[last] - ClipFirstFrame(plan, last);
}

VideoFrameFormat JoinFrameFormat(const JoinPlan& plan, const ClipSource& clip) {
    return FrameFormatFor(clip, plan.width, plan.height, plan.rateText, plan.fit);
}
