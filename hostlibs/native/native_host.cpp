// The stand-in host libraries linked into native builds: the same blend,
// feather and CPU answer as the DLLs, and a record of every call. The plug-in
// may render from several threads at once, so all shared state sits behind
// one mutex; the host work itself runs outside it.
#include "hostlibs/native/native_host.h"

#include <cstddef>
#include <mutex>
#include <optional>

#include "hostlibs/cpuinf/sse_query.h"
#include "hostlibs/zeb32/blend_by_mask.h"
#include "hostlibs/zeb32/feather_mask.h"

namespace {

// lock guards every other field. The initial values here are the ones NativeHostReset restores, so
// a field added here needs a line there too.
struct NativeHostState {
    std::mutex lock;
    NativeHostLog log;
    bool recording = true;
    std::optional<std::int32_t> cpuAnswer;
    std::int32_t failTransformResult = 0;
    HINSTANCE resourceModule = NativeHostDefaultResourceModule();
};

// Built on the first call, which C++ makes safe between threads, so a host function may run before
// or during other static initialisation.
NativeHostState& State() {
    static NativeHostState state;
    return state;
}

// A null mask or an empty size gives an empty copy. The product is taken in 64 bits because 65536
// x 65536 would overflow 32; anything above INT32_MAX bytes is also left empty.
std::vector<std::uint8_t> CopyMask(const std::uint8_t* mask, std::int32_t width, std::int32_t height) {
    if (mask == nullptr || width <= 0 || height <= 0) return {};
    const std::int64_t bytes = static_cast<std::int64_t>(width) * height;
    if (bytes > INT32_MAX) return {};
    return std::vector<std::uint8_t>(mask, mask + bytes);
}

}  // namespace

extern "C" HINSTANCE ZEB_HOST_CALL GetZEBRCInstance(void) {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.recording) ++state.log.resourceInstanceCalls;
    return state.resourceModule;
}

extern "C" std::int32_t ZEB_HOST_CALL CpuSupportsSse(void) {
    NativeHostState& state = State();
    std::optional<std::int32_t> forced;
    {
        // The forced answer is copied out so that the lock is released before SseSupportAnswer
        // runs.
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.recording) ++state.log.cpuQueryCalls;
        forced = state.cpuAnswer;
    }
    // Tests whether an answer is present, not its value, so a forced 0 still counts as an answer.
    return forced ? *forced : SseSupportAnswer();
}

extern "C" std::int32_t ZEB_HOST_CALL TransformMask(const std::uint8_t* sourceMask, std::uint8_t* targetMask,
                                                    std::int32_t width, std::int32_t height, std::int32_t maskParam,
                                                    std::uint32_t options, std::uint32_t hostValue) {
    NativeHostState& state = State();
    bool recording = false;
    std::int32_t failResult = 0;
    {
        // The settings are read once, so a change made while this call runs affects only later
        // calls.
        std::lock_guard<std::mutex> guard(state.lock);
        recording = state.recording;
        failResult = state.failTransformResult;
    }
    // The record keeps the raw pointers beside copies of the bytes. The pointers serve only to
    // tell buffers apart, since the caller may have freed them when the log is read.
    TransformMaskCall call{sourceMask, targetMask, width, height, maskParam, options, hostValue, {}, {}, 0};
    if (recording) {
        call.sourceBytes = CopyMask(sourceMask, width, height);
        // Taken before the feather runs, so targetBytes shows what the target held on entry, not
        // the result.
        call.targetBytes = CopyMask(targetMask, width, height);
    }
    // A forced failure skips the feather and leaves the target as it was. hostValue goes into the
    // record only.
    const std::int32_t result = failResult < 0
                                    ? failResult
                                    : FeatherMaskOutline(sourceMask, targetMask, width, height, maskParam, options);
    if (recording) {
        call.result = result;
        // The lock is taken again just for the append, so overlapping calls are logged in the
        // order they finish. A call already under way during NativeHostReset still adds its record
        // to the new log.
        std::lock_guard<std::mutex> guard(state.lock);
        state.log.transformCalls.push_back(std::move(call));
    }
    return result;
}

extern "C" std::int32_t ZEB_HOST_CALL BlendByMask(std::uint8_t* destination, const std::uint8_t* outgoing,
                                                  const std::uint8_t* incoming, const std::uint8_t* weightMask,
                                                  std::int32_t blendParam, std::int32_t width, std::int32_t height,
                                                  std::int32_t rowStride, std::int32_t optionTransformFlag,
                                                  std::int32_t paramTransformFlag) {
    NativeHostState& state = State();
    bool recording = false;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        recording = state.recording;
    }
    if (recording) {
        // The mask is copied before the second lock, which keeps a large copy from holding up
        // other threads. blendParam and the two flags are recorded but do not reach the blend.
        BlendByMaskCall call{destination,
                             outgoing,
                             incoming,
                             weightMask,
                             blendParam,
                             width,
                             height,
                             rowStride,
                             optionTransformFlag,
                             paramTransformFlag,
                             CopyMask(weightMask, width, height)};
        std::lock_guard<std::mutex> guard(state.lock);
        // Logged before the blend runs, unlike a transform, which is logged afterwards with its
        // result.
        state.log.blendCalls.push_back(std::move(call));
    }
    BlendRegionUnderMask(destination, outgoing, incoming, weightMask, width, height, rowStride);
    return 1;
}

// Returns a full copy made under the lock, mask bytes included, so the caller can read it while
// other threads go on recording.
NativeHostLog NativeHostCalls() {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.log;
}

void NativeHostReset() {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.log = NativeHostLog{};
    state.recording = true;
    state.cpuAnswer.reset();
    state.failTransformResult = 0;
    state.resourceModule = NativeHostDefaultResourceModule();
}

// Stops or resumes logging only: records already made stay, and forced answers and failures still
// apply.
void NativeHostRecord(bool on) {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.recording = on;
}

void NativeHostSetCpuAnswer(std::int32_t answer) {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.cpuAnswer = answer;
}

void NativeHostClearCpuAnswer() {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.cpuAnswer.reset();
}

void NativeHostFailTransform(std::int32_t negativeResult) {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Zero means no forced failure, so passing 0 or a positive number such as 5 turns it off.
    state.failTransformResult = negativeResult < 0 ? negativeResult : 0;
}

void NativeHostSetResourceModule(HINSTANCE module) {
    NativeHostState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Stored as given and handed out by GetZEBRCInstance until the next set or reset; the handle
    // it replaces is not released here.
    state.resourceModule = module;
}
