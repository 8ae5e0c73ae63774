// The module MLT loads: it registers the transition "reveal" and the
// metadata that melt -query and the editors read.
#include <cstdio>

#include <framework/mlt.h>

#include "mlt/reveal_transition.h"

namespace {

mlt_properties RevealMetadata(mlt_service_type type, const char* id, void* data) {
    (void)type;
    (void)id;
    char file[4096];
    std::snprintf(file, sizeof file, "%s/reveal/%s", mlt_environment("MLT_DATA"), static_cast<const char*>(data));
    return mlt_properties_parse_yaml(file);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) MLT_REPOSITORY {
    MLT_REGISTER(mlt_service_transition_type, "reveal", RevealTransitionInit);
    MLT_REGISTER_METADATA(mlt_service_transition_type, "reveal", RevealMetadata,
                          const_cast<char*>("transition_reveal.yml"));
}
