/*
 * Turns a drawing palette into the bytes of one of four palette file formats and saves them.
 * PaletteFileBytes picks the text or binary builder by format, and PaletteFormatOf picks the
 * format from a file name's extension. SavePaletteFile makes the palette for a television choice,
 * titles it and writes it with WriteWholeFile. Colours are read with red in the low byte, green in
 * the next and blue in the third.
 */
#include "palette/palette_files.h"

#include "files/file_writer.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace quorvel {

namespace {

int Red(TColor C) {
  return int(C & 0xFF);
}
int Green(TColor C) {
  return int((C >> 8) & 0xFF);
}
int Blue(TColor C) {
  return int((C >> 16) & 0xFF);
}

std::string Printed(const char* Format, int A, int B, int C, int D = 0) {
  char Line[64];
  const int Length = std::snprintf(Line, sizeof Line, Format, A, B, C, D);
  return std::string(Line, std::size_t(Length));
}

std::string GimpText(const TDrawingPalette& Palette, const std::string& Title) {
  std::string Text = "GIMP Palette\nName: " + Title + "\nColumns: 16\n#\n";
  for (int I = 0; I < DrawingColors; ++I) {
    const TColor C = Palette[std::size_t(I)];
    // Three right-aligned columns for the channels, a tab, then the value in two hex digits: red
    // 1, green 2, blue 254 at entry 1 gives "  1   2 254\t$02".
    Text += Printed("%3d %3d %3d\t$%02X\n", Red(C), Green(C), Blue(C), DrawingValue(I));
  }
  return Text;
}

// JASC's files end their lines with carriage return and line feed, as the programs that read
// them were written for Windows.
std::string JascText(const TDrawingPalette& Palette) {
  // The header is the magic line, the version 0100 and the colour count, 128.
  std::string Text = "JASC-PAL\r\n0100\r\n" + std::to_string(DrawingColors) + "\r\n";
  for (const TColor C : Palette)
    Text += Printed("%d %d %d\r\n", Red(C), Green(C), Blue(C));
  return Text;
}

std::string HexText(const TDrawingPalette& Palette) {
  std::string Text;
  // Six lowercase digits with no prefix per colour: red 1, green 2, blue 254 gives "0102fe".
  for (const TColor C : Palette)
    Text += Printed("%02x%02x%02x\n", Red(C), Green(C), Blue(C));
  return Text;
}

// 256 red-green-blue triples, the unused ones black, then the number of colours used and the
// index of the transparent one, both big-endian; $FFFF means none is transparent.
std::vector<std::uint8_t> PhotoshopTable(const TDrawingPalette& Palette) {
  // 772 bytes: 256 triples (768) plus two big-endian 16-bit words. The zero fill leaves entries
  // 128 to 255 black.
  std::vector<std::uint8_t> Bytes(772, 0);
  for (int I = 0; I < DrawingColors; ++I) {
    const TColor C = Palette[std::size_t(I)];
    Bytes[std::size_t(3 * I)] = std::uint8_t(Red(C));
    Bytes[std::size_t(3 * I + 1)] = std::uint8_t(Green(C));
    Bytes[std::size_t(3 * I + 2)] = std::uint8_t(Blue(C));
  }
  Bytes[768] = std::uint8_t(DrawingColors >> 8);
  Bytes[769] = std::uint8_t(DrawingColors & 0xFF);
  Bytes[770] = 0xFF;
  Bytes[771] = 0xFF;
  return Bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& Text) {
  return std::vector<std::uint8_t>(Text.begin(), Text.end());
}

} // namespace

std::vector<std::uint8_t> PaletteFileBytes(const TDrawingPalette& Palette, TPaletteFormat Format,
                                           const std::string& Title) {
  switch (Format) {
  case TPaletteFormat::Act:
    return PhotoshopTable(Palette);
  case TPaletteFormat::Pal:
    return Bytes(JascText(Palette));
  case TPaletteFormat::Hex:
    return Bytes(HexText(Palette));
  case TPaletteFormat::Gpl:
    break;
  }
  // Gpl, and any value outside the enumeration, reach the text with named colours.
  return Bytes(GimpText(Palette, Title));
}

std::optional<TPaletteFormat> PaletteFormatOf(const std::string& FileName) {
  // Finds the last dot or path separator, so a dot in a folder name is not taken for the
  // extension: "folder.gpl/atari" finds the slash and gives no format.
  const std::size_t Dot = FileName.find_last_of("./\\");
  if (Dot == std::string::npos || FileName[Dot] != '.')
    return std::nullopt;
  std::string Extension = FileName.substr(Dot + 1);
  // Passes each letter through unsigned char so bytes above 127 are valid arguments to tolower.
  for (char& Letter : Extension)
    Letter = char(std::tolower(static_cast<unsigned char>(Letter)));
  if (Extension == "gpl")
    return TPaletteFormat::Gpl;
  if (Extension == "act")
    return TPaletteFormat::Act;
  if (Extension == "pal")
    return TPaletteFormat::Pal;
  if (Extension == "hex")
    return TPaletteFormat::Hex;
  return std::nullopt;
}

std::string PaletteTitle(TPaletteChoice Shown) {
  switch (Shown) {
  case TPaletteChoice::Ntsc:
    return "Atari NTSC";
  case TPaletteChoice::Program:
    return "Atari (Quorvel Creator)";
  case TPaletteChoice::Pal:
    break;
  }
  return "Atari PAL";
}

std::string DescribePalette(TPaletteChoice Shown, TPaletteFormat Format) {
  const char* const FormatNames[] = {"GIMP palette", "Photoshop colour table", "JASC palette",
                                     "hex list"};
  // Any choice other than Pal or Ntsc is described as the program's own.
  const char* const As = Shown == TPaletteChoice::Pal    ? "as a PAL television shows them"
                         : Shown == TPaletteChoice::Ntsc ? "as an NTSC television shows them"
                                                         : "as the program shows them";
  // FormatNames follows the enumeration's order Gpl, Act, Pal, Hex, so the format's integer value
  // indexes it.
  return "the " + std::to_string(DrawingColors) + " Atari colours " + As + ", " +
         FormatNames[int(Format)];
}

void SavePaletteFile(const std::string& FileName, TPaletteChoice Shown, TPaletteFormat Format) {
  WriteWholeFile(FileName,
                 PaletteFileBytes(MakeDrawingPalette(Shown), Format, PaletteTitle(Shown)));
}

} // namespace quorvel
