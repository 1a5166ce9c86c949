#pragma once

#include "palette/drawing_palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The palette files paint programs load: GIMP's (.gpl, also read by Aseprite, Krita and
// Inkscape), Photoshop's colour table (.act), JASC's (.pal, Paint Shop Pro, Paint.NET's
// plug-ins, GrafX2, Aseprite) and a plain list of hexadecimal colours (.hex, Aseprite and
// palette websites).
enum class TPaletteFormat { Gpl, Act, Pal, Hex };

// The file's bytes, colours in the order of their values. Where the format has names (GIMP's)
// each colour is named by its Atari value ("$1A"); Title names the palette there.
std::vector<std::uint8_t> PaletteFileBytes(const TDrawingPalette& Palette, TPaletteFormat Format,
                                           const std::string& Title);

// The format a file name's extension asks for (any letter case), if it is one of the four.
std::optional<TPaletteFormat> PaletteFormatOf(const std::string& FileName);

// The palette's name inside the file, after the television it was matched to.
std::string PaletteTitle(TPaletteChoice Shown);

// What a palette file holds, for the message after saving it: "the 128 Atari colours as a PAL
// television shows them, GIMP palette".
std::string DescribePalette(TPaletteChoice Shown, TPaletteFormat Format);

// Writes the palette whole or not at all; errors name the file.
void SavePaletteFile(const std::string& FileName, TPaletteChoice Shown, TPaletteFormat Format);

} // namespace quorvel
