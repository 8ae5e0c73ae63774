// The fuzzer's entry: each input is one call of one export, checked.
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
