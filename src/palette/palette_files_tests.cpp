// The palette files: the bytes of each format for a small palette, the format a file name asks
// for, and a file written whole or not at all.

#include "palette/palette_files.h"

#include "files/errors.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quorvel {
namespace {

// Entry I: red I, green 2I, blue 255 - I, so that every entry and channel tells itself apart.
TDrawingPalette Ramp() {
  TDrawingPalette Palette{};
  for (int I = 0; I < DrawingColors; ++I)
    Palette[std::size_t(I)] = TColor(I) | TColor(2 * I) << 8 | TColor(255 - I) << 16;
  return Palette;
}

std::string Text(const std::vector<std::uint8_t>& Bytes) {
  return std::string(Bytes.begin(), Bytes.end());
}

TEST(PaletteFile, GimpNamesEachColourByItsValue) {
  const std::string File = Text(PaletteFileBytes(Ramp(), TPaletteFormat::Gpl, "Atari PAL"));
  const std::string Head = "GIMP Palette\nName: Atari PAL\nColumns: 16\n#\n"
                           "  0   0 255\t$00\n"
                           "  1   2 254\t$02\n";
  // Checks only the header and the first two entries, each named by the value 2 * I.
  EXPECT_EQ(File.substr(0, Head.size()), Head);
  const std::string Tail = "127 254 128\t$FE\n";
  ASSERT_GE(File.size(), Tail.size());
  EXPECT_EQ(File.substr(File.size() - Tail.size()), Tail);
  // Four header lines plus one line per colour: 132 line feeds.
  EXPECT_EQ(std::count(File.begin(), File.end(), '\n'), 4 + DrawingColors);
}

TEST(PaletteFile, PhotoshopTableHoldsTheColoursAndTheirNumber) {
  const std::vector<std::uint8_t> Bytes = PaletteFileBytes(Ramp(), TPaletteFormat::Act, "");
  ASSERT_EQ(Bytes.size(), 772u);
  // The triples at offsets 0 and 3 hold entries 0 and 1.
  EXPECT_EQ(std::vector<std::uint8_t>(Bytes.begin(), Bytes.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 255, 1, 2, 254}));
  // Entry 127's triple starts at 3 * 127 = 381.
  EXPECT_EQ(std::vector<std::uint8_t>(Bytes.begin() + 381, Bytes.begin() + 384),
            (std::vector<std::uint8_t>{127, 254, 128}));
  // The 128 entries behind the colours are black; then 128 colours, none transparent.
  EXPECT_EQ(std::vector<std::uint8_t>(Bytes.begin() + 384, Bytes.begin() + 768),
            std::vector<std::uint8_t>(384, 0));
  // 128 as the big-endian word 0, $80, then $FFFF for no transparent colour.
  EXPECT_EQ(std::vector<std::uint8_t>(Bytes.begin() + 768, Bytes.end()),
            (std::vector<std::uint8_t>{0x00, 0x80, 0xFF, 0xFF}));
}

TEST(PaletteFile, JascAndHexListTheColoursInOrder) {
  const std::string Jasc = Text(PaletteFileBytes(Ramp(), TPaletteFormat::Pal, "x"));
  const std::string JascHead = "JASC-PAL\r\n0100\r\n128\r\n0 0 255\r\n1 2 254\r\n";
  EXPECT_EQ(Jasc.substr(0, JascHead.size()), JascHead);
  // The last 13 bytes are entry 127's line with its CR LF.
  EXPECT_EQ(Jasc.substr(Jasc.size() - 13), "127 254 128\r\n");
  // Three header lines plus one per colour, counted by the line feeds of the CR LF pairs.
  EXPECT_EQ(std::count(Jasc.begin(), Jasc.end(), '\n'), 3 + DrawingColors);

  const std::string Hex = Text(PaletteFileBytes(Ramp(), TPaletteFormat::Hex, "x"));
  // Each colour takes six hex digits and a line feed, seven bytes in all.
  EXPECT_EQ(Hex.size(), 7u * DrawingColors);
  EXPECT_EQ(Hex.substr(0, 14), "0000ff\n0102fe\n");
  EXPECT_EQ(Hex.substr(Hex.size() - 7), "7ffe80\n");
}

TEST(PaletteFile, FormatFollowsTheExtension) {
  // Dotted folder names and both separators check that only the last component's extension counts,
  // in any letter case.
  const std::pair<const char*, std::optional<TPaletteFormat>> Cases[] = {
      {"atari.gpl", TPaletteFormat::Gpl}, {"a/b.c/ATARI.ACT", TPaletteFormat::Act},
      {"atari.Pal", TPaletteFormat::Pal}, {"atari.hex", TPaletteFormat::Hex},
      {"atari.txt", std::nullopt},        {"atari", std::nullopt},
      {"folder.gpl/atari", std::nullopt}, {"folder.gpl\\atari", std::nullopt},
  };
  for (const auto& [Name, Format] : Cases)
    EXPECT_EQ(PaletteFormatOf(Name), Format) << Name;
}

TEST(PaletteFile, IsWrittenWholeOrNotAtAll) {
  test::TTempDir Folder;
  const std::string File = Folder.File("atari.act");
  SavePaletteFile(File, TPaletteChoice::Ntsc, TPaletteFormat::Act);
  // A colour table holds no title, so an empty title gives the same bytes as the one
  // SavePaletteFile used.
  const std::vector<std::uint8_t> Expected =
      PaletteFileBytes(MakeDrawingPalette(TPaletteChoice::Ntsc), TPaletteFormat::Act, "");
  const std::vector<unsigned char> Written = test::ReadBytes(File);
  EXPECT_EQ(std::vector<std::uint8_t>(Written.begin(), Written.end()), Expected);

  const std::string Missing = Folder.File("no such folder/atari.gpl");
  try {
    SavePaletteFile(Missing, TPaletteChoice::Pal, TPaletteFormat::Gpl);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.FileName(), Missing);
  }
  // The failed save must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "no such folder"));
}

TEST(PaletteFile, IsDescribedByTelevisionAndFormat) {
  EXPECT_EQ(DescribePalette(TPaletteChoice::Pal, TPaletteFormat::Gpl),
            "the 128 Atari colours as a PAL television shows them, GIMP palette");
  EXPECT_EQ(DescribePalette(TPaletteChoice::Program, TPaletteFormat::Act),
            "the 128 Atari colours as the program shows them, Photoshop colour table");
}

} // namespace
} // namespace quorvel
