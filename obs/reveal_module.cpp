// The OBS module: it registers the one transition it holds.
#include <obs-module.h>

OBS_DECLARE_MODULE()

extern const obs_source_info kRevealTransition;

MODULE_EXPORT const char* obs_module_description(void) {
    return "Reveal: a scene transition that opens the outgoing scene in an irregular shape around a centre";
}

bool obs_module_load(void) {
    obs_register_source(&kRevealTransition);
    return true;
}
