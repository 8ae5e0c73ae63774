// The Windows build holds no mask library of its own: the masks are inside
// reveal.zeb.
#include "tools/zebhost/luma_map_run.h"

bool RunLumaMap(const HostOptions&, std::string* error) {
    *error =
        "luma-map draws the masks with the mask library, which the Windows zebhost does not "
        "link: run the native build";
    return false;
}
