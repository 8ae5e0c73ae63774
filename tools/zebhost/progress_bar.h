// A progress bar on standard error, drawn only when it is a terminal.
#pragma once

struct ProgressBar {
    bool shown = false;
    int total = 0;
};

void StartProgressBar(ProgressBar* bar, int total);
void UpdateProgressBar(ProgressBar* bar, int done);
// Clears the bar's line.
void EndProgressBar(ProgressBar* bar);
