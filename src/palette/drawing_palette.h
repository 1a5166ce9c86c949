#pragma once

#include "color/palette_choice.h"
#include "image/types.h"

#include <array>
#include <cstdint>

namespace quorvel {

// The colours an artist draws with: one PC colour for each of the 128 colours a register
// shows (the even Atari values $00 ... $FE), entry I for value 2 * I.
constexpr int DrawingColors = 128;
using TDrawingPalette = std::array<TColor, DrawingColors>;

// Every colour converts (RgbToAtari, then the colour table's rule) to exactly its entry's value,
// so a picture drawn in them within the machine's rules converts with those values. Of all PC
// colours that do, each is the one nearest (CIELAB) to how Shown shows the value: a PAL or an
// NTSC television, or the program's own palette (whose colour is taken itself where it
// converts to its value).
TDrawingPalette MakeDrawingPalette(TPaletteChoice Shown);

inline std::uint8_t DrawingValue(int Index) {
  return std::uint8_t(2 * Index);
}

} // namespace quorvel
