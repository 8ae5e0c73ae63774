/*
 * Builds one sheet of labelled thumbnails while the frames are being rendered, so the full frames
 * need not be kept. StartContactSheet chooses the frame indices and fixes the grid;
 * AddToContactSheet is then offered frames in any order and draws those that were chosen. Both
 * compute with the same margin, thumbnail and label sizes, so a change to the layout has to be
 * made in both.
 */
#include "tools/zebhost/output/contact_sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tools/zebhost/images/label_text.h"

namespace {

constexpr int kMargin = 8;
constexpr int kLabelScale = 2;
constexpr int kLabelHeight = 7 * kLabelScale + 8;
constexpr std::uint8_t kBackground = 40;

// Box-filtered reduction: each thumbnail pixel averages the frame pixels it covers.
void DrawThumbnail(const Picture& frame, Picture* sheet, int left, int top, int width, int height) {
    for (int y = 0; y < height; ++y) {
        // Widened to 64 bits before multiplying, so large frames do not overflow. With 1080 rows
        // reduced to 135, thumbnail row 2 covers frame rows 16 to 23.
        int y0 = static_cast<int>(static_cast<long long>(y) * frame.height / height);
        // At least one row is taken even where the division gives an empty span, so count below
        // cannot be zero; the columns follow the same rule.
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * frame.height / height));
        for (int x = 0; x < width; ++x) {
            int x0 = static_cast<int>(static_cast<long long>(x) * frame.width / width);
            int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * frame.width / width));
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* pixel = PixelAt(frame, sx, sy);
                    for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
                }
            }
            unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* target = PixelAt(sheet, left + x, top + y);
            // Adding half the count rounds to the nearest level instead of down.
            for (int c = 0; c < 3; ++c) target[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

}  // namespace

void StartContactSheet(ContactSheet* sheet, int frameCount, int frameWidth, int frameHeight, int wanted) {
    sheet->frameIndices.clear();
    int shown = std::min(frameCount, wanted);
    for (int i = 0; i < shown; ++i) {
        // Rounded even spacing that hits both ends: for 12 of 30 frames, i = 1 gives (29 + 5) / 11
        // = 3 and i = 11 gives (319 + 5) / 11 = 29. As shown is at most frameCount, no index comes
        // up twice. A single thumbnail shows frame 0, which also avoids dividing by zero.
        int index = shown > 1 ? static_cast<int>((static_cast<long long>(i) * (frameCount - 1) + (shown - 1) / 2) /
                                                 (shown - 1))
                              : 0;
        sheet->frameIndices.push_back(index);
    }
    sheet->columns = std::min(shown, 4);
    int rows = (shown + sheet->columns - 1) / sheet->columns;
    // Frames narrower than 240 keep their width. The height follows the aspect ratio, 1920x1080
    // becoming 240x135, and stays at least 1 for very flat frames.
    sheet->thumbWidth = std::min(frameWidth, 240);
    sheet->thumbHeight = std::max(
        1, static_cast<int>(static_cast<long long>(frameHeight) * sheet->thumbWidth / frameWidth));
    // Four columns of 240 give 8 + 4 * 248 = 1000 pixels; three rows of 135 give 8 + 3 * (135 + 22
    // + 8) = 503.
    int width = kMargin + sheet->columns * (sheet->thumbWidth + kMargin);
    int height = kMargin + rows * (sheet->thumbHeight + kLabelHeight + kMargin);
    ResizePicture(&sheet->sheet, width, height);
    std::fill(sheet->sheet.rgb.begin(), sheet->sheet.rgb.end(), kBackground);
}

void AddToContactSheet(ContactSheet* sheet, int frameIndex, float progress, const Picture& frame) {
    auto found = std::find(sheet->frameIndices.begin(), sheet->frameIndices.end(), frameIndex);
    if (found == sheet->frameIndices.end()) return;
    // The slot is the position in the list of chosen frames, filled row by row: slot 5 with four
    // columns lands in column 1 of row 1.
    int slot = static_cast<int>(found - sheet->frameIndices.begin());
    int left = kMargin + (slot % sheet->columns) * (sheet->thumbWidth + kMargin);
    int top = kMargin + (slot / sheet->columns) * (sheet->thumbHeight + kLabelHeight + kMargin);
    DrawThumbnail(frame, &sheet->sheet, left, top, sheet->thumbWidth, sheet->thumbHeight);
    char label[48];
    std::snprintf(label, sizeof label, "#%d  progress %.3f", frameIndex, static_cast<double>(progress));
    DrawText(&sheet->sheet, left, top + sheet->thumbHeight + 5, label, kLabelScale, {230, 230, 230});
}
