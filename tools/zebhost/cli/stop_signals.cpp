#include "tools/zebhost/cli/stop_signals.h"

#include <csignal>

namespace {

// Ctrl-C, kill's default, a closed terminal, Ctrl-\.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

volatile std::sig_atomic_t stopSignal = 0;
struct sigaction previousActions[kStopSignalCount];

extern "C" void RecordStopSignal(int signal) { stopSignal = signal; }

}  // namespace

// The pipe loops retry a read or write that the signal interrupts; the frame
// loop sees the flag before the next frame.
void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    for (int index = 0; index < kStopSignalCount; ++index) {
        sigaction(kStopSignals[index], &action, &previousActions[index]);
    }
}

void ReleaseStopSignals() {
    for (int index = 0; index < kStopSignalCount; ++index) {
        sigaction(kStopSignals[index], &previousActions[index], nullptr);
    }
}

int StopSignalReceived() { return stopSignal; }

const char* StopSignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    }
    return "a signal";
}
