#pragma once

#include "state/working_state.h"

#include <array>
#include <cstdint>

namespace quorvel {

// The target machine's own 8 x 8 glyphs, in its internal character order, from glyph 16 (the
// digit 0) to glyph 32 (the at sign): byte 0 is the top line, bit $80 the leftmost pixel.
constexpr int FirstGlyph = 16;
extern const std::array<std::array<std::uint8_t, 8>, 17> GlyphFont;
constexpr std::array<std::uint8_t, 8> BitMasks{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Draws glyph Glyph (16-32) in black at (X, Y); its clear bits leave the canvas alone.
void DrawGlyph(TCanvas& Canvas, int Glyph, int X, int Y);

// The row colour-count strip.
void DrawRowCounts(TState& S);
void Image2MouseMove(TState& S, int X, int Y);
void Image2Click(TState& S);

// The row palettes, the replacement colour and the player/missile colour map.
void ShowReplacementColor(TState& S, TColor Color);
void Image4MouseMove(TState& S, int X, int Y);
void Image4MouseDown(TState& S, TMouseButton Button);
void Image4Click(TState& S);

} // namespace quorvel
