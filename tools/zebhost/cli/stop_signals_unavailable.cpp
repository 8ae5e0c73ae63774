// Windows: nothing runs that a stop must clean up (no join, no ffmpeg
// children), so Ctrl-C keeps its default and no signal is ever recorded.
#include "tools/zebhost/cli/stop_signals.h"

void CatchStopSignals() {}
void ReleaseStopSignals() {}
int StopSignalReceived() { return 0; }
