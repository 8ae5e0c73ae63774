/*
 * Draws a frame counter over itself on one line of stderr. StartProgressBar decides once whether
 * to draw, and the other calls do nothing when it decided against it.
 */
#include "tools/zebhost/cli/progress_bar.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define ZEBHOST_ISATTY _isatty
#define ZEBHOST_FILENO _fileno
#else
#include <unistd.h>
#define ZEBHOST_ISATTY isatty
#define ZEBHOST_FILENO fileno
#endif

namespace {
constexpr int kBarWidth = 40;
}

void StartProgressBar(ProgressBar* bar, int total) {
    bar->total = total;
    bar->shown = ZEBHOST_ISATTY(ZEBHOST_FILENO(stderr)) != 0;
    bar->start = std::chrono::steady_clock::now();
    UpdateProgressBar(bar, 0);
}

void UpdateProgressBar(ProgressBar* bar, int done) {
    if (!bar->shown || bar->total <= 0) return;
    int filled = done * kBarWidth / bar->total;
    char line[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) line[i] = i < filled ? '#' : '.';
    line[kBarWidth] = '\0';
    char left[32] = "";
    if (done > 0 && done < bar->total) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - bar->start).count();
        // The average pace so far times the frames left: 10 of 25 done in 20 s leaves 30 s. The
        // test above keeps done from being zero here.
        long seconds = static_cast<long>(elapsed / done * (bar->total - done) + 0.5);
        std::snprintf(left, sizeof left, ", %ld:%02ld left", seconds / 60, seconds % 60);
    }
    std::fprintf(stderr, "\r[%s] %d/%d frames%s   ", line, done, bar->total, left);
    std::fflush(stderr);
}

void EndProgressBar(ProgressBar* bar) {
    if (!bar->shown) return;
    // Overwrites the line with spaces, then returns the cursor to its start.
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 48, "");
    std::fflush(stderr);
    bar->shown = false;
}
