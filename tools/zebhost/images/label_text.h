// Short labels drawn into pictures with a small built-in vector font.
#pragma once

#include <cstdint>
#include <string>

#include "tools/zebhost/images/picture.h"

struct TextColour {
    std::uint8_t red, green, blue;
};

// Width of text drawn at the given scale (1 = a font about 7 pixels tall).
int TextWidth(const std::string& text, int scale);

// Draws text with its top-left corner at (x, y); pixels outside the picture
// are skipped.
void DrawText(Picture* picture, int x, int y, const std::string& text, int scale, TextColour colour);

// The same text with a one-pixel-per-scale dark outline, readable on any
// background.
void DrawOutlinedText(Picture* picture, int x, int y, const std::string& text, int scale, TextColour colour,
                      TextColour outline);
