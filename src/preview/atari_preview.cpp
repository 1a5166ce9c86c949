#include "preview/atari_preview.h"

#include "color/atari_palette.h"
#include "color/color_table.h"
#include "platform/file_services.h"

#include <algorithm>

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

} // namespace

TAtariPreview RenderAtariPreview(const TScreenData& Data) {
  TAtariPreview Preview;
  Preview.Lines = std::clamp(Data.Lines, 0, screen::BufferLines);
  Preview.Screen = TBitmap(2 * AtariPixels, screen::BufferLines);
  Preview.Screen.PixelFormat = TPixelFormat::pf24bit;
  for (int Y = 0; Y < Preview.Lines; ++Y)
    for (int X = 0; X < AtariPixels; ++X) {
      const int Table = RegisterTable(Data, X, Y);
      const std::uint8_t Value =
          Data.Registers[std::size_t(Table) * screen::RegisterTableSize + std::size_t(Y)];
      Preview.Screen.SetPixel(2 * X, Y, AtariPalette[Value]);
      Preview.Screen.SetPixel(2 * X + 1, Y, AtariPalette[Value]);
    }
  return Preview;
}

TAtariPreview RenderAtariPreview(const std::string& BitmapFileName) {
  return RenderAtariPreview(ReadScreenFiles(BitmapFileName));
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
