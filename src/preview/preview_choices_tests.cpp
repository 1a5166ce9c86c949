// The preview's choices: the palette it draws in, and the screen the viewer program shows next to
// the data files as decoded, with both figures.

#include "preview/atari_preview.h"

#include "color/atari_palette.h"
#include "color/tv_palettes.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

// One line of background in colour Value, the lines below uncovered.
TScreenData Background(std::uint8_t Value) {
  TScreenData Data;
  Data.Lines = 8;
  for (int Line = 0; Line < 8; ++Line)
    Data.Registers[std::size_t(Line)] = Value;
  return Data;
}

TEST(PreviewPalette, DrawsTheColourATelevisionShowsForTheRegistersValue) {
  using enum TPaletteChoice;
  struct TCase {
    std::uint8_t Value;
    TPaletteChoice Palette;
    TColor Shown;
  };
  // The emulator's own colours, red in the low byte; a register ignores bit 0 of its value,
  // and the program's palette goes on showing a value as it is.
  const TCase Cases[] = {
      {0x46, Pal, 0x6F3080},
      {0x46, Ntsc, 0x3F3784},
      {0x94, Pal, 0x534603},
      {0x94, Ntsc, 0x823314},
      {0xC6, Pal, 0x006C39},
      {0xC6, Ntsc, 0x27701E},
      {0x0E, Pal, 0xD3D3D3},
      {0x47, Pal, 0x6F3080},
      {0x95, Ntsc, 0x823314},
      {0x47, Program, AtariPalette[0x47]},
      {0x46, Program, AtariPalette[0x46]},
  };
  for (const TCase& Case : Cases) {
    const TAtariPreview Preview =
        RenderAtariPreview(Background(Case.Value), {TPreviewRender::DataFiles, Case.Palette});
    EXPECT_EQ(Preview.Screen.Pixel(0, 0), Case.Shown)
        << int(Case.Value) << " in palette " << int(Case.Palette);
    EXPECT_EQ(Preview.Screen.Pixel(383, 7), Case.Shown);
  }
  // Below the picture the screen is black, as each palette draws colour 0.
  EXPECT_EQ(RenderAtariPreview(Background(0x46), {}).Screen.Pixel(0, 8), clBlack);
  EXPECT_EQ(
      RenderAtariPreview(Background(0x46), {TPreviewRender::DataFiles, Pal}).Screen.Pixel(0, 8),
      PalPalette[0]);
  EXPECT_EQ(PalPalette[0], 0x040404u);
}

// As a television shows it: character columns 0-2 and 45-47 (screen pixels 0-23 and 360-383)
// dimmed, the rest as it is.
TEST(PreviewPalette, DimsTheColumnsATelevisionHides) {
  TPreviewChoice Choice{TPreviewRender::DataFiles, TPaletteChoice::Pal};
  const TBitmap Plain = RenderAtariPreview(Background(0x0E), Choice).Screen;
  Choice.Television = true;
  const TBitmap Television = RenderAtariPreview(Background(0x0E), Choice).Screen;
  for (const int X : {0, 23, 360, 383})
    EXPECT_LT(Television.Pixel(X, 0) & 0xFF, Plain.Pixel(X, 0) & 0xFF) << X;
  for (const int X : {24, 200, 359})
    EXPECT_EQ(Television.Pixel(X, 0), Plain.Pixel(X, 0)) << X;
}

// Sixteen lines in which every cell shows all four bit pairs, every other cell an inverse
// character, so each line shows all five registers to its right end; every register changes
// between lines 7 and 8, the first line of a character row, where there is no time to write
// all five before the first pixel.
TScreenData AllRegistersChange() {
  TScreenData Data;
  Data.Lines = 16;
  for (int Line = 0; Line < 16; ++Line)
    for (int Byte = 0; Byte < 48; ++Byte)
      Data.Bitmap[std::size_t(Line * 48 + Byte)] = 0x1B;
  for (int Row = 0; Row < 2; ++Row)
    for (int Column = 1; Column < 48; Column += 2)
      Data.Inverse[std::size_t(Row * 48 + Column)] = 0x80;
  const std::uint8_t Before[5] = {0x00, 0x26, 0x46, 0x86, 0xC6};
  const std::uint8_t After[5] = {0x0E, 0x2A, 0x4A, 0x8A, 0xCA};
  for (std::size_t Table = 0; Table < 5; ++Table)
    for (std::size_t Line = 0; Line < 16; ++Line)
      Data.Registers[Table * 256 + Line] = Line < 8 ? Before[Table] : After[Table];
  return Data;
}

TEST(PreviewViews, CountWhatTheViewerShowsAgainstWhatTheDataFilesSay) {
  const TScreenData Data = AllRegistersChange();
  std::map<TColor, std::size_t> Values;
  for (std::size_t Value = 0; Value < 256; ++Value)
    Values[AtariPalette[Value]] = Value;
  // The picture is what the data files say, so every pixel fits as they say: a colour that
  // the conversion gives the even value below its own.
  const TBitmap Screen = RenderAtariPreview(Data).Screen;
  TBitmap Picture(384, 16);
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 384; ++X) {
      Picture.SetPixel(X, Y, AtariPalette[Values.at(Screen.Pixel(X, Y)) + 1]);
      ASSERT_EQ(AtariShownColor(Picture.Pixel(X, Y)), Screen.Pixel(X, Y)) << X << ", " << Y;
    }

  const TPreviewViews Views = MakePreviewViews(Data, Picture, "/x/pic_atari.png");
  EXPECT_EQ(Views.Figure, "3072 of 3072 Atari pixels in their own colour (100.0%)");
  EXPECT_EQ(Views.SaveName, "/x/pic_atari.png");
  const TBitmap Decoded = Views.Draw({});
  EXPECT_TRUE(Decoded == RenderAtariPreview(Data).Screen);

  // On the Atari some change of line 8 comes late, and the figure counts exactly the pixels
  // the viewer's screen shows as the data files do.
  const TBitmap Viewer = Views.Draw({TPreviewRender::Viewer, TPaletteChoice::Program});
  std::uint64_t Same = 0;
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 384; X += 2)
      Same += Viewer.Pixel(X, Y) == Decoded.Pixel(X, Y);
  EXPECT_LT(Same, 3072u);
  EXPECT_EQ(Views.AtariFigure, DescribeMatch({Same, 3072, {}}));
  EXPECT_TRUE(Viewer == RenderAtariPreview(Data, {TPreviewRender::Viewer, {}}).Screen);

  // A palette only colours the same screen.
  const TBitmap ViewerPal = Views.Draw({TPreviewRender::Viewer, TPaletteChoice::Pal});
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      ASSERT_EQ(ViewerPal.Pixel(X, Y), PalPalette[Values.at(Viewer.Pixel(X, Y)) & 0xFE])
          << X << ", " << Y;
}

} // namespace
} // namespace quorvel
