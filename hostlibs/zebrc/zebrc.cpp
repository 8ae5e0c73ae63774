// zebrc.dll: the host's resource library. Its only code hands out its own
// module handle, under which the string table of zebrc.rc is found.
#include "host/host_api.h"

extern "C" HINSTANCE ZEB_HOST_CALL GetZEBRCInstance(void) {
    HMODULE self = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExA(flags, reinterpret_cast<LPCSTR>(&GetZEBRCInstance), &self)) return nullptr;
    return self;
}
