// The native stand-ins for zebrc.dll's string table: the effect's real texts
// and the over-long test variant, from the same header as the resource scripts.
#include "hostlibs/native/native_host.h"
#include "hostlibs/zebrc/effect_texts.h"

namespace {

const char* EffectText(UINT id) {
    switch (id) {
    case REVEAL_STRING_EFFECT_NAME:
        return REVEAL_TEXT_EFFECT_NAME;
    case REVEAL_STRING_GROUP_NAME:
        return REVEAL_TEXT_GROUP_NAME;
    case REVEAL_STRING_DESCRIPTION:
        return REVEAL_TEXT_DESCRIPTION;
    default:
        return nullptr;
    }
}

const char* LongEffectText(UINT id) {
    switch (id) {
    case REVEAL_STRING_EFFECT_NAME:
        return REVEAL_LONG_TEXT_EFFECT_NAME;
    case REVEAL_STRING_GROUP_NAME:
        return REVEAL_LONG_TEXT_GROUP_NAME;
    case REVEAL_STRING_DESCRIPTION:
        return REVEAL_LONG_TEXT_DESCRIPTION;
    default:
        return nullptr;
    }
}

NativeModule effectTexts{EffectText};
NativeModule longEffectTexts{LongEffectText};

}  // namespace

HINSTANCE NativeHostDefaultResourceModule() { return &effectTexts; }
HINSTANCE NativeHostLongTextResourceModule() { return &longEffectTexts; }
