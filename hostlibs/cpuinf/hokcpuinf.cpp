// hokcpuinf.dll: the host's CPU-information library.
#include "host/host_api.h"
#include "hostlibs/cpuinf/sse_query.h"

extern "C" std::int32_t ZEB_HOST_CALL CpuSupportsSse(void) { return SseSupportAnswer(); }
