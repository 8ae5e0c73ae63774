/*
 * Redraws one terminal line in place by starting each write with a carriage return.
 * StartProgressBar decides once whether anything is drawn, and the other calls follow that flag.
 */
#include "tools/zebhost/progress_bar.h"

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
    UpdateProgressBar(bar, 0);
}

void UpdateProgressBar(ProgressBar* bar, int done) {
    if (!bar->shown || bar->total <= 0) return;
    // 30 of 120 frames fill 30 * 40 / 120 = 10 cells.
    int filled = done * kBarWidth / bar->total;
    char line[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) line[i] = i < filled ? '#' : '.';
    line[kBarWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %d/%d frames", line, done, bar->total);
    std::fflush(stderr);
}

void EndProgressBar(ProgressBar* bar) {
    if (!bar->shown) return;
    // Overwrites the line with 64 blanks. The bar and its fixed text take 51 columns, which leaves
    // room for 13 digits in the two counts.
    std::fprintf(stderr, "\r%*s\r", kBarWidth + 24, "");
    std::fflush(stderr);
    // Later updates now draw nothing until the bar is started again.
    bar->shown = false;
}
