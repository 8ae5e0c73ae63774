// The module's exports, in the order a host calls them: the descriptor, then
// one frame call per output frame.
#include "plugin/exports.h"

#include "host/host_api.h"
#include "plugin/apply_effect.h"

namespace {

// LoadStringA can fail without terminating the field; the host then still
// finds an empty text rather than whatever bytes it left there.
void LoadDescriptorText(unsigned id, char* field, int capacity) {
    if (LoadStringA(GetZEBRCInstance(), id, field, capacity) == 0) field[0] = '\0';
}

}  // namespace

extern "C" std::int32_t ZEB_EXPORT_ENTRY zbDLLGetEffInfo(EffInfo* info) {
    if (info == nullptr) return 1;
    // The module handle is asked for afresh before each text.
    LoadDescriptorText(kEffectNameStringId, info->effectName, sizeof info->effectName);
    LoadDescriptorText(kGroupNameStringId, info->groupName, sizeof info->groupName);
    LoadDescriptorText(kDescriptionStringId, info->description, sizeof info->description);
    info->value196 = 0;
    info->value200 = 0;
    info->value204 = 0;
    info->value208 = 0;
    info->value212 = 0xF3;
    info->value216 = 0;
    info->value220 = 1;
    info->value248 = 0;
    info->value264 = 0x28;
    return 1;
}

extern "C" std::int32_t ZEB_EXPORT_ENTRY zbDLLApplyEffect(std::int32_t enabled, const EffFrameParams* params,
                                                          std::uint32_t hostValue) {
    // Asked on every call, before anything else: the host may move the
    // effect between processors or force a renderer.
    if (CpuSupportsSse() != 0) return ApplyEffectSse(enabled, params, hostValue);
    return ApplyEffectFpu(enabled, params, hostValue);
}
