// Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGQUIT during a join: the handler only records the
// signal; the frame loop sees it, stops the ffmpeg children and removes what
// it wrote. The Windows build records none (stop_signals_unavailable.cpp).
#pragma once

// Records those four signals from now on instead of dying at once.
void CatchStopSignals();
// Puts back what the four signals did before CatchStopSignals.
void ReleaseStopSignals();
// The signal that asked us to stop, or 0.
int StopSignalReceived();
// "SIGINT", "SIGTERM", "SIGHUP" or "SIGQUIT".
const char* StopSignalName(int signal);
