// The fuzzer's entry: each input is one call of one export, checked.
// Every mask that reaches the host's blend is compared, over the whole
// region and not sampled rows, with the per-pixel evaluation: the regions are
// kept to 4096 pixels, which holds a worker at about 1,000 inputs a second
// (twice that without the comparison).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/descriptor_check.h"
#include "tests/fuzz/frame_call_check.h"
#include "tests/fuzz/fuzz_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzCase input = DecodeFuzzCase(data, size);
    if (input.kind == CallKind::Descriptor) {
        CheckDescriptorCall(input.descriptor);
    } else {
        CheckFrameCall(input.frameCall);
    }
    return 0;
}
