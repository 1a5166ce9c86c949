#include "preview/atari_preview.h"

#include "color/atari_palette.h"
#include "color/color_table.h"
#include "files/errors.h"
#include "support/test_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::TTempDir;
using test::WriteBytes;
using TBytes = std::vector<unsigned char>;

// A register value for every table and line that no other table holds on the same line, so a
// pixel's colour tells which table it was taken from.
std::uint8_t Register(int Table, int Line) {
  return std::uint8_t(0x10 * (Table + 1) + (Line & 0x0F));
}

TScreenData DistinctRegisters(int Lines) {
  TScreenData Data;
  Data.Lines = Lines;
  for (int Table = 0; Table < 5; ++Table)
    for (int Line = 0; Line < 256; ++Line)
      Data.Registers[std::size_t(Table) * 256 + std::size_t(Line)] = Register(Table, Line);
  return Data;
}

// Which table each Atari pixel of a line was drawn from, -1 for black; both screen pixels of
// the pair must agree.
std::vector<int> TablesOfLine(const TAtariPreview& Preview, int Line, int FirstPixel, int Count) {
  std::vector<int> Tables;
  for (int X = FirstPixel; X < FirstPixel + Count; ++X) {
    const TColor Left = Preview.Screen.Pixel(2 * X, Line);
    EXPECT_EQ(Preview.Screen.Pixel(2 * X + 1, Line), Left) << "pixel " << X << " line " << Line;
    int Found = Left == clBlack ? -1 : -2;
    for (int Table = 0; Table < 5; ++Table)
      if (Left == AtariPalette[Register(Table, Line)])
        Found = Table;
    Tables.push_back(Found);
  }
  return Tables;
}

TEST(AtariPreview, IsTheInputPictureSizeWithEveryAtariPixelTwoScreenPixelsWide) {
  const TAtariPreview Preview = RenderAtariPreview(DistinctRegisters(240));
  EXPECT_EQ(Preview.Screen.Width(), 384);
  EXPECT_EQ(Preview.Screen.Height(), 240);
  EXPECT_EQ(Preview.Lines, 240);
  EXPECT_EQ(TablesOfLine(Preview, 0, 0, 192), std::vector<int>(192, 0));
}

TEST(AtariPreview, ReadsTheLeftmostPixelFromTheHighestBits) {
  TScreenData Data = DistinctRegisters(16);
  // Line 11, byte 5: bit pairs 00 01 10 11 and then 11 10 01 00.
  Data.Bitmap[11 * 48 + 5] = 0x1B;
  Data.Bitmap[11 * 48 + 6] = 0xE4;
  const TAtariPreview Preview = RenderAtariPreview(Data);
  EXPECT_EQ(TablesOfLine(Preview, 11, 19, 10), (std::vector<int>{0, 0, 1, 2, 3, 3, 2, 1, 0, 0}));
  EXPECT_EQ(TablesOfLine(Preview, 10, 20, 8), std::vector<int>(8, 0));
  EXPECT_EQ(TablesOfLine(Preview, 12, 20, 8), std::vector<int>(8, 0));
}

TEST(AtariPreview, ShowsBitPair11InTable4OnlyInInverseCells) {
  TScreenData Data = DistinctRegisters(24);
  // Cells 2 and 3 of row 1 hold every bit pair on line 9; cell 3 is inverse. So is cell 2 of
  // row 0, which must not reach row 1, and cell 2 of row 2, which must not reach back.
  for (int Byte : {2, 3})
    Data.Bitmap[9 * 48 + Byte] = 0x1B;
  Data.Inverse[1 * 48 + 3] = 0x80;
  Data.Inverse[0 * 48 + 2] = 0x80;
  Data.Inverse[2 * 48 + 2] = 0x80;
  // Only bit 7 marks an inverse character.
  Data.Inverse[1 * 48 + 4] = 0x7F;
  Data.Bitmap[9 * 48 + 4] = 0xFF;
  const TAtariPreview Preview = RenderAtariPreview(Data);
  EXPECT_EQ(TablesOfLine(Preview, 9, 8, 12),
            (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 4, 3, 3, 3, 3}));
}

TEST(AtariPreview, TakesEachLinesOwnRegisterValues) {
  TScreenData Data = DistinctRegisters(16);
  for (int Line : {0, 7, 8, 15})
    Data.Bitmap[std::size_t(Line) * 48] = 0x1B;
  const TAtariPreview Preview = RenderAtariPreview(Data);
  for (int Line : {0, 7, 8, 15})
    for (int Table = 0; Table < 4; ++Table)
      EXPECT_EQ(Preview.Screen.Pixel(2 * Table, Line), AtariPalette[Register(Table, Line)])
          << "line " << Line << " table " << Table;
}

TEST(AtariPreview, LeavesTheLinesBelowTheBitmapFileBlack) {
  // Registers and bitmap bytes below the covered lines must not show.
  TScreenData Data = DistinctRegisters(8);
  Data.Bitmap[8 * 48] = 0x55;
  const TAtariPreview Preview = RenderAtariPreview(Data);
  EXPECT_EQ(TablesOfLine(Preview, 7, 0, 192), std::vector<int>(192, 0));
  for (int Line : {8, 9, 100, 239})
    EXPECT_EQ(TablesOfLine(Preview, Line, 0, 192), std::vector<int>(192, -1)) << "line " << Line;

  const TAtariPreview Empty = RenderAtariPreview(DistinctRegisters(0));
  EXPECT_EQ(TablesOfLine(Empty, 0, 0, 192), std::vector<int>(192, -1));
}

// The data files of one screen, written by hand.
class ScreenFiles : public ::testing::Test {
protected:
  TTempDir Dir;
  std::string Mic = Dir.File("screen.mic");
  std::string Inv = Dir.File("screen.inv");
  std::string Col = Dir.File("screen.col");

  void Write(const TBytes& Bitmap, const TBytes& Inverse = TBytes(1440),
             const TBytes& Registers = TBytes(1280)) {
    WriteBytes(Mic, Bitmap);
    WriteBytes(Inv, Inverse);
    WriteBytes(Col, Registers);
  }

  // The message of the error that reading the files ends with; empty when they are read.
  std::string ReadError() {
    try {
      ReadScreenFiles(Mic);
    } catch (const EInOutError& Error) {
      return Error.what();
    }
    return "";
  }
};

TEST_F(ScreenFiles, ShowTheWorkedExampleOfTheDataFiles) {
  // A 16 x 8 picture, every line A B C D | A E A A, with Atari colour values a to e.
  const TColor Colors[5] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
  std::uint8_t Values[5];
  for (int I = 0; I < 5; ++I)
    Values[I] = AtariColorOf(RgbToAtari(Colors[I]));
  TBytes Bitmap(388, 0);
  for (int Line = 0; Line < 8; ++Line) {
    Bitmap[std::size_t(Line) * 48] = 0x1B;
    Bitmap[std::size_t(Line) * 48 + 1] = 0x30;
  }
  for (int I = 0; I < 4; ++I)
    Bitmap[384 + std::size_t(I)] = Values[I];
  TBytes Inverse(1440, 0);
  Inverse[1] = 0x80;
  TBytes Registers(1280, 0);
  for (int Table = 0; Table < 5; ++Table)
    for (int Line = 0; Line < 8; ++Line)
      Registers[std::size_t(Table) * 256 + std::size_t(Line)] = Values[Table];
  Write(Bitmap, Inverse, Registers);

  const TAtariPreview Preview = RenderAtariPreview(Mic);
  EXPECT_EQ(Preview.Lines, 8);
  const int Cells[8] = {0, 1, 2, 3, 0, 4, 0, 0};
  for (int Line = 0; Line < 240; ++Line)
    for (int X = 0; X < 384; ++X) {
      const TColor Expected = Line >= 8 ? clBlack : AtariPalette[Values[X < 16 ? Cells[X / 2] : 0]];
      ASSERT_EQ(Preview.Screen.Pixel(X, Line), Expected) << "x " << X << " line " << Line;
    }

  // The picture itself fits entirely.
  TBitmap Picture(16, 8);
  for (int Line = 0; Line < 8; ++Line)
    for (int X = 0; X < 16; ++X)
      Picture.SetPixel(X, Line, Colors[Cells[X / 2]]);
  const TPreviewMatch Match = MatchPreview(Preview, Picture);
  EXPECT_EQ(Match.Matching, 64u);
  EXPECT_EQ(Match.Total, 64u);
  EXPECT_EQ(DescribeMatch(Match), "64 of 64 Atari pixels in their own colour (100.0%)");
}

TEST_F(ScreenFiles, FromARowByRowConversionFillTheWholeScreen) {
  TBytes Bitmap(11520, 0);
  Bitmap[239 * 48 + 47] = 0x03;
  TBytes Inverse(1440, 0);
  Inverse[29 * 48 + 47] = 0x80;
  TBytes Registers(1280, 0);
  Registers[4 * 256 + 239] = 0x46;
  Write(Bitmap, Inverse, Registers);

  const TAtariPreview Preview = RenderAtariPreview(Mic);
  EXPECT_EQ(Preview.Lines, 240);
  EXPECT_EQ(Preview.Screen.Pixel(382, 239), AtariPalette[0x46]);
  EXPECT_EQ(Preview.Screen.Pixel(383, 239), AtariPalette[0x46]);
  EXPECT_EQ(Preview.Screen.Pixel(380, 239), AtariPalette[0]);
}

TEST_F(ScreenFiles, OfTheSizesConversionsWriteAreRead) {
  struct TCase {
    std::size_t Size;
    int Lines;
  };
  const TCase Cases[] = {{4, 0}, {388, 8}, {772, 16}, {11140, 232}, {11520, 240}};
  for (const TCase& Case : Cases) {
    Write(TBytes(Case.Size, 0));
    EXPECT_EQ(ReadError(), "") << Case.Size;
    EXPECT_EQ(ReadScreenFiles(Mic).Lines, Case.Lines) << Case.Size;
  }
}

TEST_F(ScreenFiles, OfAnyOtherSizeAreRefusedNamingFileAndSizes) {
  const std::string AnyBitmap =
      " bytes, expected 4 + 384 x Rows bytes (Rows 0 to 29) or 11520 bytes";
  struct TCase {
    std::size_t Bitmap, Inverse, Registers;
    std::string Message;
  };
  const TCase Cases[] = {
      {0, 1440, 1280, "Wrong size: 0" + AnyBitmap + ": \"" + Mic + "\""},
      {5, 1440, 1280, "Wrong size: 5" + AnyBitmap + ": \"" + Mic + "\""},
      {384, 1440, 1280, "Wrong size: 384" + AnyBitmap + ": \"" + Mic + "\""},
      {11524, 1440, 1280, "Wrong size: 11524" + AnyBitmap + ": \"" + Mic + "\""},
      {11519, 1440, 1280, "Wrong size: 11519" + AnyBitmap + ": \"" + Mic + "\""},
      {388, 1439, 1280, "Wrong size: 1439 bytes, expected 1440 bytes: \"" + Inv + "\""},
      {388, 1441, 1280, "Wrong size: 1441 bytes, expected 1440 bytes: \"" + Inv + "\""},
      {388, 1440, 0, "Wrong size: 0 bytes, expected 1280 bytes: \"" + Col + "\""},
      {388, 1440, 1536, "Wrong size: 1536 bytes, expected 1280 bytes: \"" + Col + "\""},
  };
  for (const TCase& Case : Cases) {
    Write(TBytes(Case.Bitmap), TBytes(Case.Inverse), TBytes(Case.Registers));
    EXPECT_EQ(ReadError(), Case.Message);
  }
}

TEST_F(ScreenFiles, ThatAreMissingAreReportedAsMissing) {
  for (const std::string* Missing : {&Mic, &Inv, &Col}) {
    Write(TBytes(388));
    std::filesystem::remove(*Missing);
    EXPECT_EQ(ReadError(), "File not found: \"" + *Missing + "\"");
  }
}

TEST(PreviewMatch, CountsTheCoveredAtariPixelsWithinThePicture) {
  // Every preview pixel shows the Atari colour of the picture's black; the picture is black
  // but for one Atari pixel per line.
  TScreenData Data;
  Data.Lines = 16;
  TAtariPreview Preview = RenderAtariPreview(Data);
  ASSERT_EQ(Preview.Screen.Pixel(0, 0), AtariShownColor(clBlack));
  struct TCase {
    int Width, Height;
    std::uint64_t Total;
  };
  // Lines beyond the bitmap file and screen pixels beyond the picture take no part; an Atari
  // pixel counts when its left screen pixel lies within the picture.
  const TCase Cases[] = {{16, 8, 8 * 8},      {16, 40, 8 * 16},     {15, 8, 8 * 8}, {14, 8, 7 * 8},
                         {500, 16, 192 * 16}, {384, 240, 192 * 16}, {1, 1, 1},      {0, 0, 0}};
  for (const TCase& Case : Cases) {
    TBitmap Picture(Case.Width, Case.Height);
    for (int Line = 0; Line < Case.Height; ++Line)
      Picture.SetPixel(0, Line, 0x0000FF);
    const TPreviewMatch Match = MatchPreview(Preview, Picture);
    const std::uint64_t Odd = std::uint64_t(std::min(Case.Height, 16));
    EXPECT_EQ(Match.Total, Case.Total) << Case.Width << " x " << Case.Height;
    EXPECT_EQ(Match.Matching, Case.Total - Odd) << Case.Width << " x " << Case.Height;
  }
}

TEST(PreviewMatch, ComparesWithTheAtariColourTheColourTableGives) {
  // The shown colour is the palette colour of the even value stored for the picture colour,
  // not the picture colour itself nor the palette colour of its converted value.
  EXPECT_EQ(AtariShownColor(0x0000FF), AtariPalette[0x22]);
  EXPECT_EQ(AtariShownColor(AtariPalette[0x25]), AtariPalette[0x24]);
  EXPECT_EQ(AtariShownColor(AtariPalette[0x11]), AtariPalette[0x10]);
  EXPECT_EQ(AtariShownColor(AtariPalette[0x10]), AtariPalette[0x10]);
  EXPECT_EQ(AtariShownColor(clBlack), clBlack);
}

TEST(PreviewMatch, IsDescribedWithAPercentageThatNeverRoundsUp) {
  struct TCase {
    std::uint64_t Matching, Total;
    std::string Text;
  };
  const TCase Cases[] = {
      {46080, 46080, "46080 of 46080 Atari pixels in their own colour (100.0%)"},
      {46079, 46080, "46079 of 46080 Atari pixels in their own colour (99.9%)"},
      {2, 3, "2 of 3 Atari pixels in their own colour (66.6%)"},
      {0, 7, "0 of 7 Atari pixels in their own colour (0.0%)"},
      {0, 0, "No Atari pixels to compare"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(DescribeMatch({Case.Matching, Case.Total, {}}), Case.Text);
}

// Where the lost pixels are, in short lines: runs of columns as ranges of the picture's pixels,
// alike lines that follow each other in one line, and no more lines than asked for.
TEST(LostPixels, AreDescribedLineByLineInShortLines) {
  const auto Lost = [](std::vector<TLostLine> Lines) { return TPreviewMatch{0, 1, Lines}; };
  struct TCase {
    const char* Name;
    TPreviewMatch Match;
    std::size_t MaxLines;
    std::vector<std::string> Text;
  };
  const TCase Cases[] = {
      {"none", Lost({}), 12, {}},
      {"one pixel", Lost({{97, {5}}}), 12, {"line 97: 1 lost pixel at x 10-11"}},
      {"runs",
       Lost({{3, {0, 1, 2, 10, 191}}}),
       12,
       {"line 3: 5 lost pixels at x 0-5, 20-21, 382-383"}},
      {"a sprite over eight lines",
       Lost({{96, {80, 81}}, {97, {80, 81}}, {98, {80, 81}}, {99, {80}}}),
       12,
       {"lines 96-98: 2 lost pixels each at x 160-163", "line 99: 1 lost pixel at x 160-161"}},
      {"lines apart are not merged",
       Lost({{1, {4}}, {3, {4}}}),
       12,
       {"line 1: 1 lost pixel at x 8-9", "line 3: 1 lost pixel at x 8-9"}},
      {"long column list",
       Lost({{0, {0, 2, 4, 6, 8, 10, 12, 14}}}),
       12,
       {"line 0: 8 lost pixels at x 0-1, 4-5, 8-9, 12-13, 16-17, 20-21, ..."}},
      {"too many lines",
       Lost({{0, {1}}, {2, {1}}, {4, {1}}, {6, {1}}}),
       3,
       {"line 0: 1 lost pixel at x 2-3", "line 2: 1 lost pixel at x 2-3",
        "2 more lines with lost pixels"}},
      {"just enough lines",
       Lost({{0, {1}}, {2, {1}}}),
       2,
       {"line 0: 1 lost pixel at x 2-3", "line 2: 1 lost pixel at x 2-3"}},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(DescribeLostPixels(Case.Match, Case.MaxLines), Case.Text) << Case.Name;
}

// The lost pixels are those the figure counts, found in the same comparison, and marked on
// both screen pixels of each.
TEST(LostPixels, AreTheOnesTheFigureCountsAndAreMarkedWhereTheyAre) {
  TAtariPreview Preview{TBitmap(384, 240), 2};
  TBitmap Picture(384, 2);
  Picture.SetPixel(20, 1, 0xFFFFFF);
  Picture.SetPixel(21, 1, 0xFFFFFF);
  Picture.SetPixel(31, 0, 0xFFFFFF); // the right pixel of a pair is not compared
  const TPreviewMatch Match = MatchPreview(Preview, Picture);
  EXPECT_EQ(Match.Total - Match.Matching, 1u);
  ASSERT_EQ(Match.Lost.size(), 1u);
  EXPECT_EQ(Match.Lost[0].Line, 1);
  EXPECT_EQ(Match.Lost[0].Columns, std::vector<int>{10});
  TBitmap Expected(384, 240);
  Expected.SetPixel(20, 1, 0xFF00FF);
  Expected.SetPixel(21, 1, 0xFF00FF);
  EXPECT_TRUE(MarkLostPixels(Preview.Screen, Match, Picture) == Expected);
}

// The marks take a colour unlike any on the screen or in the picture: magenta on an ordinary
// picture, another colour where a sprite of a like colour would hide them or pass for them.
TEST(LostPixels, AreMarkedInAColourNeitherTheScreenNorThePictureShows) {
  struct TCase {
    const char* Name;
    std::vector<TColor> Shown, Drawn;
    TColor Mark;
  };
  // TColor is $00BBGGRR.
  const TCase Cases[] = {
      {"black", {0x000000}, {0x000000}, 0xFF00FF},
      {"a purple sprite shown", {0x000000, 0xE040D0}, {0x000000}, 0x00FFFF},
      {"a purple sprite lost", {0x000000}, {0x000000, 0xE040D0}, 0x00FFFF},
      {"magenta and green", {0xFF00FF, 0x00FF00, 0x000000}, {0x000000}, 0xFFFF00},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBitmap Screen(384, 240), Picture(384, 240);
    for (std::size_t I = 0; I < Case.Shown.size(); ++I)
      Screen.SetPixel(int(I), 0, Case.Shown[I]);
    for (std::size_t I = 0; I < Case.Drawn.size(); ++I)
      Picture.SetPixel(int(I), 0, Case.Drawn[I]);
    EXPECT_EQ(LostMarkColor(Screen, Picture), Case.Mark);
    TPreviewMatch Match{0, 1, {{3, {7}}}};
    const TBitmap Marked = MarkLostPixels(Screen, Match, Picture);
    EXPECT_EQ(Marked.Pixel(14, 3), Case.Mark);
    EXPECT_EQ(Marked.Pixel(15, 3), Case.Mark);
  }
}

// How many pixels are lost, and which of them in cells the picture crowds with more than four
// colours: the figure lines say so, so that the count of exact lines does not hide them.
TEST(LostPixels, AreCountedWithTheCellsOfTooManyColours) {
  // Cell 0 of row 0 holds five colours in its sampled pixels; cell 1 holds two.
  TBitmap Picture(384, 240);
  const TColor Five[] = {0x000001, 0x000002, 0x000003, 0x000004};
  for (int P = 0; P < 4; ++P)
    Picture.SetPixel(2 * P, 0, Five[P]);
  Picture.SetPixel(0, 7, 0x000005);
  // Right pixels of a pair are not sampled: they crowd no cell.
  for (int P = 0; P < 4; ++P)
    Picture.SetPixel(8 + 2 * P + 1, 0, Five[P]);
  Picture.SetPixel(8, 1, 0x123456);
  struct TCase {
    const char* Name;
    std::vector<TLostLine> Lost;
    std::uint64_t Pixels, Crowded;
    std::string Text;
  };
  const TCase Cases[] = {
      {"none", {}, 0, 0, ""},
      {"all in a crowded cell",
       {{0, {0, 1}}, {7, {0}}},
       3,
       3,
       "3 pixels lost in cells of more than four colours"},
      {"none in one", {{1, {4}}}, 1, 0, "1 pixel lost"},
      {"some",
       {{0, {3, 4}}, {100, {50}}},
       3,
       1,
       "3 pixels lost, 1 of them in cells of more than four colours"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TLostCount Count = CountLostPixels(TPreviewMatch{0, 1, Case.Lost}, Picture);
    EXPECT_EQ(Count.Pixels, Case.Pixels);
    EXPECT_EQ(Count.InCrowdedCells, Case.Crowded);
    EXPECT_EQ(DescribeLostCount(Count), Case.Text);
  }
}

TEST(PreviewFileName, ReplacesThePicturesExtension) {
  EXPECT_EQ(PreviewFileName("/pics/sunset.bmp"), "/pics/sunset_atari.png");
  EXPECT_EQ(PreviewFileName("/pics/my.title.mic"), "/pics/my.title_atari.png");
  EXPECT_EQ(PreviewFileName("/pics.d/title"), "/pics.d/title_atari.png");
}

} // namespace
} // namespace quorvel
