// One fuzzed zbDLLGetEffInfo call: fuzzed texts in the host's resource
// module, a marked record with guards, and the bytes it may write checked.
#pragma once

#include "tests/fuzz/fuzz_case.h"

void CheckDescriptorCall(const DescriptorCase& input);
