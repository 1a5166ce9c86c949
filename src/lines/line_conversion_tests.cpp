#include "lines/line_conversion.h"

#include "color/atari_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

TColor Atari(int Value) {
  return AtariPalette[std::size_t(Value)];
}

// A 384 x 240 picture whose Atari pixel (X, Y) is Paint(X, Y).
TBitmap AtariPicture(const std::function<TColor(int, int)>& Paint) {
  TBitmap Picture(atari::PictureWidth, atari::PictureHeight);
  for (int Y = 0; Y < atari::Lines; ++Y)
    for (int X = 0; X < atari::Pixels; ++X) {
      Picture.SetPixel(2 * X, Y, Paint(X, Y));
      Picture.SetPixel(2 * X + 1, Y, Paint(X, Y));
    }
  return Picture;
}

// Two sets of raster bars, a new shade on every line, the left half in one hue and the right
// half in another, with a white and a green pillar and black edges: five colours on every
// line, the right half's bar only in cells that hold no colour of the left half's.
TColor RasterBar(int X, int Y, int Shift) {
  const int Cell = X / 4;
  if (Cell < 2 || Cell >= 46)
    return Atari(0x00);
  if (Cell == 10 || Cell == 11)
    return Atari(0x0E);
  if (Cell == 34 || Cell == 35)
    return Atari(0xC6);
  const int Phase = (Y + (Cell < 24 ? 0 : 8)) % 16;
  const int Luminance = std::min(14, 2 + 2 * std::min(Phase, 15 - Phase));
  return Atari((Cell < 24 ? 0x40 : 0x90 + Shift) + Luminance);
}

// The same layout in five fixed colours: edges, pillars, left half, right half.
TColor Layout(int X, const std::array<int, 5>& Colors) {
  const int Cell = X / 4;
  if (Cell < 2 || Cell >= 46)
    return Atari(Colors[0]);
  if (Cell == 10 || Cell == 11)
    return Atari(Colors[1]);
  if (Cell == 34 || Cell == 35)
    return Atari(Colors[2]);
  return Atari(Colors[Cell < 24 ? 3 : 4]);
}

TEST(LineConversion, RasterBarsShowExactlyOnEveryLine) {
  const TLinesConversion L =
      ConvertLines(AtariPicture([](int X, int Y) { return RasterBar(X, Y, 0); }));
  EXPECT_EQ(L.DataExact, L.PixelCount);
  EXPECT_EQ(L.ViewerExact, L.PixelCount);
  EXPECT_EQ(L.ExactLines, atari::Lines);
  EXPECT_TRUE(L.Warnings.empty());
  // The bars' registers change on most lines, the fifth colour shows through inverse cells.
  int Changing = 0;
  for (int Y = 1; Y < atari::Lines; ++Y)
    Changing += L.Changes[std::size_t(Y)] > 0 ? 1 : 0;
  EXPECT_GT(Changing, 200);
  EXPECT_NE(std::count(L.Inverse.begin(), L.Inverse.end(), screen::InverseCell), 0);

  const std::vector<TNamedBytes> Files = LinesFiles(L, "/some/bars", "/some/bars.png");
  ASSERT_EQ(Files.size(), 4u);
  EXPECT_EQ(Files[0].Name, "/some/bars.inv");
  EXPECT_EQ(Files[0].Bytes.size(), std::size_t(screen::InverseFileSize));
  EXPECT_EQ(Files[1].Name, "/some/bars.mic");
  EXPECT_EQ(Files[1].Bytes.size(), std::size_t(atari::Lines * screen::BytesPerLine));
  EXPECT_EQ(Files[2].Name, "/some/bars.col");
  EXPECT_EQ(Files[2].Bytes.size(), std::size_t(screen::RegisterFileSize));
  EXPECT_EQ(Files[3].Name, "/some/bars.txt");
  const std::string Report(Files[3].Bytes.begin(), Files[3].Bytes.end());
  EXPECT_NE(Report.find("File name:\t\t\t/some/bars.png\r\n"), std::string::npos);
  EXPECT_NE(Report.find("\r\n239> "), std::string::npos);
  EXPECT_NE(Report.find("Lines in all their colors: 240 of 240\r\n"), std::string::npos);
}

TEST(LineConversion, ConvertingTwiceGivesTheSameFiles) {
  const TBitmap Picture = AtariPicture([](int X, int Y) { return RasterBar(X, Y, 2); });
  const TLinesConversion A = ConvertLines(Picture), B = ConvertLines(Picture);
  EXPECT_EQ(A.Bitmap, B.Bitmap);
  EXPECT_EQ(A.Inverse, B.Inverse);
  EXPECT_EQ(A.Registers, B.Registers);
}

// Pictures that break one rule each: the warning names the rule, and the figures count what is
// lost.
TEST(LineConversion, BrokenRulesAreReported) {
  struct TCase {
    const char* Rule;
    std::function<TColor(int, int)> Paint;
    const char* Warning;
    bool DataExact; // the data files still give every pixel its colour
  };
  const TCase Cases[] = {
      {"six colours on a line",
       [](int X, int Y) { return Y == 3 ? Atari(0x10 * (1 + X / 32) + 4) : Atari(0x00); },
       LineColorsWarningText, false},
      // Every cell holds four of the line's five colours, so no two of them keep out of each
      // other's cells.
      {"five colours mixed in every cell",
       [](int X, int Y) {
         return Y == 9 ? Atari(0x10 * (1 + (X / 4 + X % 4) % 5) + 6) : Atari(0x00);
       },
       LineCellsWarningText, false},
      // All five registers change from a row's last line to the next row's first, which has
      // room for four writes.
      {"five registers change at once",
       [](int X, int Y) {
         return Y < 8 ? Layout(X, {0x00, 0x0E, 0xC6, 0x44, 0x94})
                      : Layout(X, {0x22, 0x2A, 0x76, 0x58, 0xB8});
       },
       LineChangesWarningText, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Rule);
    const TLinesConversion L = ConvertLines(AtariPicture(Case.Paint));
    EXPECT_NE(std::find(L.Warnings.begin(), L.Warnings.end(), std::string(Case.Warning)),
              L.Warnings.end());
    EXPECT_LT(L.ViewerExact, L.PixelCount);
    EXPECT_EQ(L.DataExact == L.PixelCount, Case.DataExact);
  }
}

} // namespace
} // namespace quorvel
