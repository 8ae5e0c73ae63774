#include "tools/zebhost/cli/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;
struct sigaction previousInterrupt, previousTerminate;

extern "C" void RecordStopSignal(int signal) { stopSignal = signal; }

}  // namespace

// The pipe loops retry a read or write that the signal interrupts; the frame
// loop sees the flag before the next frame.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

void ReleaseStopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

int StopSignalReceived() { return stopSignal; }
