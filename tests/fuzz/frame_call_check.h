// One fuzzed zbDLLApplyEffect call on guarded frames, with every invariant
// checked afterwards.
#pragma once

#include "tests/fuzz/fuzz_case.h"

// What the module must make of the record, decided before the call.
enum class RecordClass {
    Disabled,      // enabled zero: nothing read, nothing written, result 1
    NegativeSize,  // outside the contract, refused: -1, nothing written
    Empty,         // no pixels: 1, nothing written
    Oversized,     // mask beyond 2^31 - 1 bytes, refused: -1, nothing allocated
    InContract,    // frames large enough for the region
};

struct FramePlan {
    RecordClass recordClass;
    FrameCallCase record;     // the fuzzed record, folded where the contract needs it
    std::int32_t frameWidth;  // pixels of the frames actually allocated
    std::int32_t frameRows;
};

// Folds the fuzzed values into a record the module may be handed: records
// it must refuse keep their sizes and get small real frames; records inside
// the contract get frames that hold the region, with sizes kept small.
FramePlan PlanFrameCall(const FrameCallCase& input);

void CheckFrameCall(const FrameCallCase& input);
