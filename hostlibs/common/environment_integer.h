// Reads an environment variable that holds a decimal integer. The stand-in
// host libraries use it for their test and diagnostic overrides.
#pragma once

#include <cstdint>

// True, with *value set, when the variable exists and its whole text is a
// decimal integer (optional sign, no spaces) that fits 32 bits. Anything else
// leaves *value alone and returns false, so a malformed override is ignored.
bool ReadEnvironmentInteger(const char* name, std::int32_t* value);
