// zebhost: renders the reveal transition through the effect module, as a
// video editor would, and writes the frames as pictures.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/cli/usage_text.h"
#include "tools/zebhost/cli/stop_signals.h"
#include "tools/zebhost/join_plan.h"
#include "tools/zebhost/join_run.h"
#include "tools/zebhost/luma_map_run.h"
#include "tools/zebhost/module/effect_module.h"
#include "tools/zebhost/transition_plan.h"
#include "tools/zebhost/transition_run.h"

namespace {

int Fail(const std::string& error) {
    std::fprintf(stderr, "zebhost: %s\n", error.c_str());
    return 1;
}

// A text field of the descriptor, up to its capacity even if unterminated.
std::string DescriptorText(const char* field, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && field[length] != '\0') ++length;
    return std::string(field, length);
}

void PrintDescriptor(const EffectModule& module) {
    EffInfo info;
    std::memset(&info, 0, sizeof info);
    module.getEffInfo(&info);
    std::printf("module: %s\n", module.origin.c_str());
    std::printf("effect: %s\n", DescriptorText(info.effectName, sizeof info.effectName).c_str());
    std::printf("group: %s\n", DescriptorText(info.groupName, sizeof info.groupName).c_str());
    std::printf("description: %s\n", DescriptorText(info.description, sizeof info.description).c_str());
}

// "outgoing: ..." and "incoming: ..." for two clips, "clip 3: ..." for more.
void PrintJoinClips(const JoinPlan& plan) {
    for (std::size_t index = 0; index < plan.clips.size(); ++index) {
        const ClipSource& clip = plan.clips[index];
        const std::string label = clip.role == ClipRole::Joined ? "clip " + std::to_string(index + 1)
                                                                : RoleWord(clip.role);
        std::printf("%s: %s\n", label.c_str(), DescribeClip(clip).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) return Fail(error);
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }

    if (options.lumaMap) return RunLumaMap(options, &error) ? 0 : Fail(error);

    if (options.join && !JoinAvailable(&error)) return Fail(error);
    TransitionPlan plan;
    JoinPlan joinPlan;
    if (options.join ? !PlanJoin(options, &joinPlan, &error) : !PlanTransition(options, &plan, &error)) {
        return Fail(error);
    }
    if (options.join && !CheckJoinOutput(options.outputFile, joinPlan, &error)) return Fail(error);

    // The CPU library reads the override on every call; set it before the
    // module and its imports are loaded all the same.
    SelectRenderer(options.renderer);
    EffectModule module;
    if (!LoadEffectModule(options.modulePath, &module, &error)) return Fail(error);
    PrintDescriptor(module);
    if (options.join) {
        PrintJoinClips(joinPlan);
    } else {
        std::printf("outgoing: %s\nincoming: %s\n", DescribeClip(plan.outgoing).c_str(),
                    DescribeClip(plan.incoming).c_str());
    }
    std::fflush(stdout);

    bool ok = options.join ? RunJoin(options, joinPlan, module, &error) : RunTransition(options, plan, module, &error);
    UnloadEffectModule(&module);
    if (ok) return 0;
    Fail(error);
    // As a shell reports a program that a signal ended.
    if (StopSignalReceived() != 0) return 128 + StopSignalReceived();
    return 1;
}
