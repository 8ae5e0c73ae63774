#include "tools/zebhost/transition_plan.h"

namespace {

std::string SizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

bool IsGenerated(const ClipSource& clip) {
    return clip.kind == ClipKind::GeneratedA || clip.kind == ClipKind::GeneratedB;
}

bool SettleSize(const HostOptions& options, TransitionPlan* plan, std::string* error) {
    const ClipSource* clips[] = {&plan->outgoing, &plan->incoming};
    if (options.sizeGiven) {
        plan->width = options.width;
        plan->height = options.height;
        for (const ClipSource* clip : clips) {
            if (IsGenerated(*clip) || (clip->width == plan->width && clip->height == plan->height)) {
                continue;
            }
            *error = clip->role + " clip " + clip->name + " is " + SizeText(clip->width, clip->height) +
                     " but --size asks for " + SizeText(plan->width, plan->height) +
                     " (zebhost does not resize)";
            return false;
        }
        return true;
    }
    plan->width = kGeneratedWidth;
    plan->height = kGeneratedHeight;
    const ClipSource* sized = nullptr;
    for (const ClipSource* clip : clips) {
        if (IsGenerated(*clip)) continue;
        if (sized != nullptr && (clip->width != sized->width || clip->height != sized->height)) {
            *error = "clip sizes differ: outgoing " + sized->name + " is " +
                     SizeText(sized->width, sized->height) + ", incoming " + clip->name + " is " +
                     SizeText(clip->width, clip->height) + " (zebhost does not resize)";
            return false;
        }
        sized = clip;
    }
    if (sized != nullptr) {
        if (sized->width > kMaxFrameSide || sized->height > kMaxFrameSide) {
            *error = sized->role + " clip " + sized->name + " is " +
                     SizeText(sized->width, sized->height) + ", larger than " +
                     SizeText(kMaxFrameSide, kMaxFrameSide);
            return false;
        }
        plan->width = sized->width;
        plan->height = sized->height;
    }
    return true;
}

bool CheckSequenceLengths(const TransitionPlan& plan, std::string* error) {
    for (const ClipSource* clip : {&plan.outgoing, &plan.incoming}) {
        if (clip->kind == ClipKind::Sequence && clip->imageCount < plan.frameCount) {
            *error = clip->role + " sequence " + clip->name + " stops at " +
                     SequenceImagePath(*clip, clip->imageCount) + " (missing), the transition needs " +
                     ImageCountText(plan.frameCount);
            return false;
        }
    }
    return true;
}

// The command line gives the region as a person sees the picture; the
// record counts rows from the bottom edge, the first row in memory.
bool SettleRegion(const HostOptions& options, TransitionPlan* plan, std::string* error) {
    TransitionRecord& record = plan->record;
    if (!options.regionGiven) {
        record.regionX = 0;
        record.regionY = 0;
        record.regionWidth = plan->width;
        record.regionHeight = plan->height;
        return true;
    }
    if (options.regionX + options.regionWidth > plan->width ||
        options.regionY + options.regionHeight > plan->height) {
        *error = "--region " + std::to_string(options.regionX) + "," +
                 std::to_string(options.regionY) + "," + std::to_string(options.regionWidth) + "," +
                 std::to_string(options.regionHeight) + " reaches past the " +
                 SizeText(plan->width, plan->height) + " frame";
        return false;
    }
    record.regionX = options.regionX;
    record.regionY = plan->height - (options.regionY + options.regionHeight);
    record.regionWidth = options.regionWidth;
    record.regionHeight = options.regionHeight;
    return true;
}

}  // namespace

bool PlanTransition(const HostOptions& options, TransitionPlan* plan, std::string* error) {
    if (!OpenClip(options.outgoing, "outgoing", &plan->outgoing, error) ||
        !OpenClip(options.incoming, "incoming", &plan->incoming, error) ||
        !SettleSize(options, plan, error)) {
        return false;
    }
    plan->frameCount = options.frameCount;
    if (!CheckSequenceLengths(*plan, error) || !SettleRegion(options, plan, error)) return false;

    TransitionRecord& record = plan->record;
    record.options = (options.reverse ? kOptionReverse : 0u) |
                     (static_cast<std::uint32_t>(options.edgeProfile) << 4);
    record.maskParam = options.softEdge;
    record.centerX = options.centreX;
    record.centerY = options.centreY;
    plan->writeFiles = !options.timing || options.outDirGiven;
    return true;
}
