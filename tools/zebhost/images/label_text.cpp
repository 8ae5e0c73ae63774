/*
 * Draws text into a picture with stb_easy_font, which yields rectangles rather than glyph bitmaps.
 * Each string becomes a list of quads at scale 1, whose edges are scaled, rounded, moved to the
 * text's position and filled as solid pixels. Outlined text is the same drawing repeated at
 * shifted positions. Measuring uses the font's own width, multiplied by the same scale.
 */
#include "tools/zebhost/images/label_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Must match the 16-byte vertex stb_easy_font writes: three floats, then four colour bytes.
struct FontVertex {
    float x, y, z;
    unsigned char colour[4];
};

void FillRectangle(Picture* picture, int left, int top, int right, int bottom, TextColour colour) {
    // Clipping to the picture lets text start or run outside it; a rectangle wholly outside leaves
    // the loops empty.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture->width);
    bottom = std::min(bottom, picture->height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            std::uint8_t* pixel = PixelAt(picture, x, y);
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
}

// Runs onQuad(left, top, right, bottom) for every quad of the text at scale 1.
template <typename QuadFunction>
void ForEachQuad(const std::string& text, QuadFunction onQuad) {
    // The font functions take a mutable, zero-terminated char pointer, hence the copy.
    std::vector<char> characters(text.begin(), text.end());
    characters.push_back('\0');
    // The font makes at most about 30 quads of 4 vertices per character.
    std::vector<FontVertex> vertices(characters.size() * 30 * 4 + 64);
    int quads = stb_easy_font_print(0, 0, characters.data(), nullptr, vertices.data(),
                                    static_cast<int>(vertices.size() * sizeof(FontVertex)));
    for (int q = 0; q < quads; ++q) {
        const FontVertex* corner = &vertices[static_cast<std::size_t>(q) * 4];
        // Taking the extremes of the four corners avoids relying on their order.
        float left = corner[0].x, right = corner[0].x, top = corner[0].y, bottom = corner[0].y;
        for (int v = 1; v < 4; ++v) {
            left = std::min(left, corner[v].x);
            right = std::max(right, corner[v].x);
            top = std::min(top, corner[v].y);
            bottom = std::max(bottom, corner[v].y);
        }
        onQuad(left, top, right, bottom);
    }
}

}  // namespace

int TextWidth(const std::string& text, int scale) {
    std::vector<char> characters(text.begin(), text.end());
    characters.push_back('\0');
    return stb_easy_font_width(characters.data()) * scale;
}

void DrawText(Picture* picture, int x, int y, const std::string& text, int scale, TextColour colour) {
    ForEachQuad(text, [&](float left, float top, float right, float bottom) {
        // Edges are rounded, not widths, so quads that share an edge still meet without a gap.
        FillRectangle(picture, x + static_cast<int>(std::lround(left * scale)),
                      y + static_cast<int>(std::lround(top * scale)), x + static_cast<int>(std::lround(right * scale)),
                      y + static_cast<int>(std::lround(bottom * scale)), colour);
    });
}

void DrawOutlinedText(Picture* picture, int x, int y, const std::string& text, int scale, TextColour colour,
                      TextColour outline) {
    // The step equals the border, so each loop visits -border, 0 and border: eight shifted copies
    // around the skipped centre. Scale 4 gives a border of 2; scale 1 still gets 1, which also
    // keeps the step above zero.
    int border = std::max(1, scale / 2);
    for (int dy = -border; dy <= border; dy += border) {
        for (int dx = -border; dx <= border; dx += border) {
            if (dx != 0 || dy != 0) DrawText(picture, x + dx, y + dy, text, scale, outline);
        }
    }
    // Drawn last, so the text covers the outline copies overlapping it.
    DrawText(picture, x, y, text, scale, colour);
}
