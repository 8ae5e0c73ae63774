/*
 * Parses strictly: the whole text must be one decimal number.
 */
#include "hostlibs/common/environment_integer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

bool ReadEnvironmentInteger(const char* name, std::int32_t* value) {
    const char* text = std::getenv(name);
    if (text == nullptr || text[0] == '\0' || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtol never clears errno, so a stale ERANGE would reject a good value.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno == ERANGE || end == text || *end != '\0') return false;
    // Matters where long has 64 bits.
    if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = static_cast<std::int32_t>(parsed);
    return true;
}
