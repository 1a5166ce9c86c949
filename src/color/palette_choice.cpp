/*
 * Looks up a palette choice's 256 colours and its words, falling back to the program's own
 * palette.
 */
#include "color/palette_choice.h"

#include "color/atari_palette.h"
#include "color/tv_palettes.h"

namespace quorvel {

const std::array<TColor, 256>& PaletteColors(TPaletteChoice Choice) {
  switch (Choice) {
  case TPaletteChoice::Pal:
    return PalPalette;
  case TPaletteChoice::Ntsc:
    return NtscPalette;
  case TPaletteChoice::Program:
    break;
  }
  return AtariPalette;
}

const TPaletteWords& PaletteWordsOf(TPaletteChoice Choice) {
  for (const TPaletteWords& Words : PaletteWords)
    if (Words.Choice == Choice)
      return Words;
  // Only reached for a value outside the table; the front entry is the program's own.
  return PaletteWords.front();
}

} // namespace quorvel
