#pragma once

// The palettes the program shows Atari colour values in, chosen by the fit, the preview, the
// palette files and the window alike.

#include "image/types.h"

#include <array>

namespace quorvel {

// The program's own Atari palette, or what a PAL or an NTSC television shows.
enum class TPaletteChoice { Program, Pal, Ntsc };

// The colour the chosen palette shows for each of the 256 colour values.
const std::array<TColor, 256>& PaletteColors(TPaletteChoice Choice);

// Each palette's words: on the command line, in the fit's list and in the preview's.
struct TPaletteWords {
  TPaletteChoice Choice;
  const char* Word;
  const char* Label;
  const char* ShortLabel;
};
inline constexpr std::array<TPaletteWords, 3> PaletteWords{{
    {TPaletteChoice::Program, "program", "Program's colours", "Program palette"},
    {TPaletteChoice::Pal, "pal", "PAL television", "PAL"},
    {TPaletteChoice::Ntsc, "ntsc", "NTSC television", "NTSC"},
}};
const TPaletteWords& PaletteWordsOf(TPaletteChoice Choice);

} // namespace quorvel
