// A progress bar on standard error, drawn only when it is a terminal: frames
// done out of the total and, once there is a pace to go by, the time left.
#pragma once

#include <chrono>

struct ProgressBar {
    bool shown = false;
    int total = 0;
    std::chrono::steady_clock::time_point start;
};

void StartProgressBar(ProgressBar* bar, int total);
void UpdateProgressBar(ProgressBar* bar, int done);
// Clears the bar's line.
void EndProgressBar(ProgressBar* bar);
