// Overlapping frame calls against the built module under Wine: threads of
// the process render through reveal.zeb at once. The renderer is chosen by
// the CPU-information library's environment override, which is process-wide,
// so each renderer gets a run of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/loaded_module.h"
#include "tests/threads/overlap_render.h"

namespace {

// CreateThread hands its start routine a single pointer, so the body, its context and the thread's
// index travel together in one of these, which must stay in place until that thread has read it.
struct ThreadStart {
    ThreadBody body;
    void* context;
    int thread;
};

DWORD WINAPI StartThread(LPVOID argument) {
    const ThreadStart& start = *static_cast<const ThreadStart*>(argument);
    start.body(start.thread, start.context);
    return 0;
}

}  // namespace

void RunOnThreads(int threads, ThreadBody body, void* context) {
    // Sized in full before the first thread starts: growing the vector inside the loop could move
    // entries that running threads still read through their pointers.
    std::vector<ThreadStart> starts(threads);
    std::vector<HANDLE> handles;
    for (int thread = 0; thread < threads; ++thread) {
        starts[thread] = {body, context, thread};
        HANDLE handle = CreateThread(nullptr, 0, StartThread, &starts[thread], 0, nullptr);
        ASSERT_NE(handle, nullptr) << "CreateThread failed: " << GetLastError();
        handles.push_back(handle);
    }
    // Waits for all the threads, since they use starts and the caller's context. One such wait
    // takes at most 64 handles, which bounds the thread count.
    WaitForMultipleObjects(DWORD(handles.size()), handles.data(), TRUE, INFINITE);
    for (HANDLE handle : handles) CloseHandle(handle);
}

namespace {

constexpr int kThreads = 8;
constexpr std::uint32_t kSeed = 20240607;

// The override spans the whole of RenderOverlapping, so the frames rendered alone and the
// overlapping ones use the same renderer.
OverlapOutcome RenderOnRenderer(Renderer renderer) {
    const int framesPerThread = OverlapFramesPerThread();
    ForceRenderer(renderer);
    const OverlapOutcome outcome = RenderOverlapping({kThreads, framesPerThread, kSeed, {RevealModule().applyEffect}});
    ReleaseRenderer();
    EXPECT_EQ(outcome.framesRendered, kThreads * framesPerThread);
    EXPECT_EQ(outcome.framesDifferent, 0) << RendererName(renderer) << ", first: " << outcome.firstDifference;
    return outcome;
}

TEST(OverlapDllTest, ThroughTheModuleOnEachRenderer) {
    ASSERT_NE(RevealModule().handle, nullptr) << "LoadLibrary failed: " << RevealModule().loadError;
    ASSERT_NE(RevealModule().applyEffect, nullptr);
    ASSERT_GT(OverlapFramesPerThread(), 0) << "REVEAL_OVERLAP_FRAMES must be a positive integer";
    const OverlapOutcome sse = RenderOnRenderer(Renderer::Sse);
    const OverlapOutcome fpu = RenderOnRenderer(Renderer::Fpu);
    // Both runs draw the same frames from kSeed, so a difference between their lone renders comes
    // from the renderer; without this check, one renderer tested twice would pass.
    EXPECT_GT(FramesThatDiffer(sse, fpu), 0) << "the override did not switch renderers";
}

}  // namespace
