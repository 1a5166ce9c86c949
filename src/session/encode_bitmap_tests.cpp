// The bitmap: fill patterns cut to each pixel, pixels without a register under both "COLORS"
// choices, the unused-colour picture, the colour bytes and the register tables.

#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::CellPicture;
using test::MakePicture;
using test::SingleColourCells;

class EncodeBitmapTest : public test::TConversionTest {};

constexpr TColor A = 0xFF00FF, B = 0x0000FF, C = 0x00FF00, D = 0xFF0000, E = 0xFFFFFF, F = 0x00FFFF,
                 G = 0xFFFF00, H = 0x000000, Single = 0x808080;

TEST_F(EncodeBitmapTest, PixelsBeyondSlotFourUseSlotModThreeWithColors0To15) {
  // Slots A 0 ... H 7 by count; the cell at column 0 reads F, G, H, A on every line but line 0,
  // whose last pixel is a colour seen once, its right screen pixel A.
  std::vector<std::vector<TColor>> Row = {{F, G, H, A}};
  const auto Fillers = SingleColourCells({{A, 7}, {B, 6}, {C, 5}, {D, 4}, {E, 3}, {F, 2}, {G, 1}});
  Row.insert(Row.end(), Fillers.begin(), Fillers.end());
  TBitmap Picture = CellPicture({Row});
  test::PaintPair(Picture, 3, 0, Single);
  Picture.SetPixel(7, 0, A);

  for (const TUnslottedWords& Colors : UnslottedWords) {
    SCOPED_TRACE(Colors.Label);
    const std::string File = Convert(Picture, {TInverseRows::MoreThanFourColors, Colors.Choice});
    ASSERT_EQ(S.RowSlots[0][S.ColorTable.FindColor(H)].Slot, 7);
    ASSERT_EQ(S.RowSlots[0][S.ColorTable.FindColor(Single)].Slot, -1);
    // Slot 5 as slot 2 (10), 6 as slot 0 (00), 7 as slot 1 (01), no slot as slot 0 (00).
    const std::vector<unsigned char> Mic = Output(File, ".mic");
    for (int Y = 0; Y < 8; ++Y)
      EXPECT_EQ(Mic.at(48 * Y), Colors.Choice ? 0x84 : 0x00) << "line " << Y;

    // Both screen pixels of a pixel that does not fit show its left one's colour.
    const TBitmap& Unused = Session.Unused;
    for (int Y = 0; Y < 8; ++Y) {
      const TColor Want[8] = {
          F, F, G, G, H, H, Y == 0 ? Single : clBlack, Y == 0 ? Single : clBlack};
      for (int X = 0; X < 8; ++X)
        EXPECT_EQ(Unused.Pixel(X, Y), Want[X]) << X << ", " << Y;
    }
    // The F cells (columns 26, 27) and the G cell (28) do not fit either; the rest does.
    for (int X = 8; X < 384; ++X)
      ASSERT_EQ(Unused.Pixel(X, 0), X >= 208 && X < 224   ? F
                                    : X >= 224 && X < 232 ? G
                                                          : clBlack)
          << X;
  }
}

// In a row whose patterns were given anew slot 0 draws with $55, and so does a pixel without a
// slot under "0..15".
TEST_F(EncodeBitmapTest, PixelWithoutSlotTakesTheRowsNewPatternOfSlotZero) {
  std::vector<std::vector<TColor>> Row = {{D, E}};
  const auto Fillers = SingleColourCells({{A, 5}, {B, 4}, {C, 3}, {D, 2}, {E, 1}});
  Row.insert(Row.end(), Fillers.begin(), Fillers.end());
  TBitmap Picture = CellPicture({Row});
  test::PaintPair(Picture, 4 * 10, 0, Single); // pixel 0 of a C cell, column 10

  for (const TUnslottedWords& Colors : UnslottedWords) {
    SCOPED_TRACE(Colors.Label);
    const std::string File = Convert(Picture, {TInverseRows::MoreThanFourColors, Colors.Choice});
    ASSERT_EQ(S.RowPatterns[0], (std::array<std::uint8_t, 5>{0x55, 0xAA, 0xFF, 0x00, 0xFF}));
    const std::vector<unsigned char> Mic = Output(File, ".mic");
    EXPECT_EQ(Mic.at(10), Colors.Choice ? 0x7F : 0x3F);
    EXPECT_EQ(Mic.at(48 + 10), 0xFF);
    EXPECT_EQ(Mic.at(1), 0x55); // an A cell
  }
}

TEST_F(EncodeBitmapTest, ColourBytesHoldRanksZeroToThree) {
  struct TCase {
    const char* Name;
    TBitmap Picture;
    std::vector<unsigned char> Bytes;
  };
  const TCase Cases[] = {
      // B 48, D 16: two ranks, the rest 0.
      {"two colours", CellPicture({{{B, B, B, D}, {B, B, D, B}}}), {0x22, 0x70, 0, 0}},
      // C only at odd x: count 0, rank 0 shared with B, and its higher index wins the byte.
      {"unsampled colour shares rank 0",
       MakePicture(16, 8, [](int X, int) { return X % 2 == 1 && X > 8 ? C
                                                  : X < 4             ? D
                                                                      : B; }),
       {0xB6, 0x70, 0, 0}},
      {"five colours", CellPicture({{{A, B, C, D, E}}}), {0x44, 0x22, 0xB6, 0x70}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Convert(Case.Picture);
    const std::vector<unsigned char> Mic = Output(File, ".mic");
    ASSERT_EQ(Mic.size(), 388u);
    EXPECT_EQ(std::vector<unsigned char>(Mic.end() - 4, Mic.end()), Case.Bytes);
  }
}

TEST_F(EncodeBitmapTest, ColumnsBeyondThePictureStayZero) {
  // 100 pixels: 12 columns. Every fourth Atari pixel is B (slot 1), the others D (slot 0).
  const std::string File =
      Convert(MakePicture(100, 50, [](int X, int) { return (X / 2) % 4 == 3 ? B : D; }));
  ASSERT_EQ(S.Columns, 12);
  const std::vector<unsigned char> Mic = Output(File, ".mic");
  ASSERT_EQ(Mic.size(), 6u * 384 + 4);
  for (int Y = 0; Y < 48; ++Y)
    for (int Byte = 0; Byte < 48; ++Byte)
      ASSERT_EQ(Mic[48 * Y + Byte], Byte < 12 ? 0x01 : 0x00) << "line " << Y << " byte " << Byte;
}

TEST_F(EncodeBitmapTest, RegistersKeepColoursOfSlotsARowDoesNotUse) {
  // Row 0: B, C, D only; row 1: A-E; row 2: A, B, C only. By count A, B, C, D, E over the
  // picture, so each row's slots follow that order.
  const std::string File = Convert(CellPicture({
      SingleColourCells({{B, 5}, {C, 4}, {D, 6}}),
      SingleColourCells({{A, 5}, {B, 4}, {C, 3}, {D, 2}, {E, 1}}),
      SingleColourCells({{A, 9}, {B, 3}, {C, 3}}),
  }));
  ASSERT_EQ(S.Rows, 3);
  const std::vector<unsigned char> Col = Output(File, ".col");
  ASSERT_EQ(Col.size(), 1280u);
  struct TLine {
    int Row;
    unsigned char Tables[5];
  };
  const TLine Rows[] = {
      // B 0, C 1, D 2; nothing earlier for slots 3 and 4.
      {0, {0x22, 0xB6, 0x70, 0x00, 0x00}},
      {1, {0x44, 0x22, 0xB6, 0x70, 0x0E}},
      // A 0, B 1, C 2; slots 3 and 4 keep D and E from row 1.
      {2, {0x44, 0x22, 0xB6, 0x70, 0x0E}},
  };
  for (const TLine& Line : Rows)
    for (int T = 0; T < 5; ++T)
      EXPECT_EQ(RegisterRow(Col, Line.Row, T), std::vector<unsigned char>(8, Line.Tables[T]))
          << "row " << Line.Row << " table " << T;
  for (int T = 0; T < 5; ++T)
    for (int N = 24; N < 256; ++N)
      ASSERT_EQ(Col[256 * T + N], 0) << "table " << T << " line " << N;
}

} // namespace
} // namespace quorvel
