#pragma once

#include "image/bitmap.h"

#include <array>
#include <cstdint>

namespace quorvel {

// The machine's own 8 x 8 glyphs, in its internal character order, from glyph 16 (the digit 0)
// to glyph 32 (the at sign): byte 0 is the top line, bit $80 the leftmost pixel.
constexpr int FirstGlyph = 16;
extern const std::array<std::array<std::uint8_t, 8>, 17> GlyphFont;
constexpr std::array<std::uint8_t, 8> BitMasks{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Draws glyph Glyph (16-32) in black at (X, Y); its clear bits leave the picture alone.
void DrawGlyph(TBitmap& Picture, int Glyph, int X, int Y);

} // namespace quorvel
