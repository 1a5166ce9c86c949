#include "preview/atari_preview.h"

#include "atari/register_schedule.h"
#include "color/atari_palette.h"
#include "color/color_table.h"
#include "color/tv_palettes.h"
#include "platform/file_services.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

constexpr int AtariPixels = screen::BytesPerLine * 4;

// Bit pairs 00, 01 and 10 always take tables 0-2. Pair 11 takes table 3 (COLPF2), except in an
// inverse character, where the hardware shows it in COLPF3, table 4.
int RegisterTable(const TScreenData& Data, int X, int Y) {
  const std::uint8_t Byte = Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + X / 4];
  const int Pair = (Byte >> (6 - 2 * (X % 4))) & 3;
  if (Pair != 3)
    return Pair;
  const std::uint8_t Cell =
      Data.Inverse[std::size_t(Y / screen::LinesPerRow) * screen::BytesPerLine + X / 4];
  return (Cell & screen::InverseCell) != 0 ? 4 : 3;
}

// The colour value of every Atari pixel, 192 a line, as the data files give it. Lines the bitmap
// file does not cover are black.
std::vector<std::uint8_t> DecodedCodes(const TScreenData& Data) {
  std::vector<std::uint8_t> Codes(std::size_t(AtariPixels) * screen::BufferLines, 0);
  const int Lines = std::clamp(Data.Lines, 0, screen::BufferLines);
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < AtariPixels; ++X)
      Codes[std::size_t(Y) * AtariPixels + std::size_t(X)] =
          Data.Registers[std::size_t(RegisterTable(Data, X, Y)) * screen::RegisterTableSize +
                         std::size_t(Y)];
  return Codes;
}

// The same as the viewer program shows it, with the colour changes it puts off.
std::vector<std::uint8_t> ViewerCodes(const TScreenData& Data) {
  const TAtariScreen Screen = BuildAtariScreen(Data);
  std::vector<std::uint8_t> Codes = RenderViewerCodes(Screen, ScheduleRegisters(Screen));
  Codes.resize(std::size_t(AtariPixels) * screen::BufferLines);
  return Codes;
}

const std::array<TColor, 256>& PaletteOf(TPreviewPalette Palette) {
  switch (Palette) {
  case TPreviewPalette::Pal:
    return PalPalette;
  case TPreviewPalette::Ntsc:
    return NtscPalette;
  case TPreviewPalette::Program:
    break;
  }
  return AtariPalette;
}

TAtariPreview DrawCodes(const std::vector<std::uint8_t>& Codes, int Lines,
                        TPreviewPalette Palette) {
  TAtariPreview Preview;
  Preview.Lines = std::clamp(Lines, 0, screen::BufferLines);
  Preview.Screen = TBitmap(2 * AtariPixels, screen::BufferLines);
  Preview.Screen.PixelFormat = TPixelFormat::pf24bit;
  const std::array<TColor, 256>& Colors = PaletteOf(Palette);
  // A colour register ignores bit 0 of its value; the program's own palette has always shown
  // the value as it is, and the conversion only ever stores even values.
  const std::uint8_t Mask = Palette == TPreviewPalette::Program ? 0xFF : 0xFE;
  for (int Y = 0; Y < screen::BufferLines; ++Y)
    for (int X = 0; X < AtariPixels; ++X) {
      const TColor Color = Colors[Codes[std::size_t(Y) * AtariPixels + std::size_t(X)] & Mask];
      Preview.Screen.SetPixel(2 * X, Y, Color);
      Preview.Screen.SetPixel(2 * X + 1, Y, Color);
    }
  return Preview;
}

} // namespace

TAtariPreview RenderAtariPreview(const TScreenData& Data, TPreviewChoice Choice) {
  const std::vector<std::uint8_t> Codes =
      Choice.Render == TPreviewRender::Viewer ? ViewerCodes(Data) : DecodedCodes(Data);
  return DrawCodes(Codes, Data.Lines, Choice.Palette);
}

TAtariPreview RenderAtariPreview(const std::string& BitmapFileName, TPreviewChoice Choice) {
  return RenderAtariPreview(ReadScreenFiles(BitmapFileName), Choice);
}

TPreviewViews MakePreviewViews(const TScreenData& Data, const TBitmap& Picture,
                               const std::string& SaveName) {
  struct TScreens {
    std::vector<std::uint8_t> Decoded, Viewer;
    int Lines;
  };
  const auto Screens =
      std::make_shared<const TScreens>(TScreens{DecodedCodes(Data), ViewerCodes(Data), Data.Lines});
  TPreviewViews Views;
  Views.Draw = [Screens](TPreviewChoice Choice) {
    const bool Viewer = Choice.Render == TPreviewRender::Viewer;
    return DrawCodes(Viewer ? Screens->Viewer : Screens->Decoded, Screens->Lines, Choice.Palette)
        .Screen;
  };
  // Both figures compare colour values, so they do not depend on the palette.
  Views.Figure = DescribeMatch(
      MatchPreview(DrawCodes(Screens->Decoded, Data.Lines, TPreviewPalette::Program), Picture));
  Views.AtariFigure = DescribeMatch(
      MatchPreview(DrawCodes(Screens->Viewer, Data.Lines, TPreviewPalette::Program), Picture));
  Views.SaveName = SaveName;
  return Views;
}

TColor AtariShownColor(TColor Color) {
  return AtariPalette[AtariColorOf(RgbToAtari(Color))];
}

TPreviewMatch MatchPreview(const TAtariPreview& Preview, const TBitmap& Picture) {
  TPreviewMatch Match;
  const int Lines = std::min({Preview.Lines, Picture.Height(), Preview.Screen.Height()});
  const int Width = std::min(Picture.Width(), Preview.Screen.Width());
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < Width; X += 2) {
      ++Match.Total;
      if (Preview.Screen.Pixel(X, Y) == AtariShownColor(Picture.Pixel(X, Y)))
        ++Match.Matching;
    }
  return Match;
}

std::string DescribeMatch(const TPreviewMatch& Match) {
  if (Match.Total == 0)
    return "No Atari pixels to compare";
  const std::uint64_t Tenths = Match.Matching * 1000 / Match.Total;
  return std::to_string(Match.Matching) + " of " + std::to_string(Match.Total) +
         " Atari pixels in their own colour (" + std::to_string(Tenths / 10) + "." +
         std::to_string(Tenths % 10) + "%)";
}

std::string PreviewFileName(const std::string& FileName) {
  return ChangeFileExt(FileName, "_atari.png");
}

} // namespace quorvel
