// Which colours of a row get its colour registers: slots by whole-picture count, two or more.

#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::CellPicture;
using test::MakePicture;

class RowSlotsTest : public test::TConversionTest {};

const std::string Slots = "Used colors (index) in row:";

TColor Numbered(int I) {
  return TColor(0x102030 + 0x010305 * I);
}

struct TSlotCase {
  const char* Name;
  std::vector<std::uint32_t> Counts;
  std::vector<int> Slots; // -1: no slot
};

TEST_F(RowSlotsTest, SlotsGoByDecreasingCountFromTwoUp) {
  const TSlotCase Cases[] = {
      {"count 1 and 0 get none", {5, 1, 3, 2, 0}, {0, -1, 1, 2, -1}},
      {"nothing above 1", {1, 1, 0}, {-1, -1, -1}},
      {"seven colours", {2, 3, 4, 5, 6, 7, 8}, {6, 5, 4, 3, 2, 1, 0}},
      {"equal counts by index", {4, 9, 4, 4}, {1, 0, 2, 3}},
      {"largest unsigned count", {0xFFFFFFFFu, 2, 0x80000000u}, {0, 2, 1}},
  };
  const TRowSlot None{0xFFFFFFFF, -1};
  for (const TSlotCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TConversion C;
    C.Rows = 5;
    C.ColorTable.Reset();
    for (std::size_t K = 0; K < Case.Counts.size(); ++K) {
      C.ColorTable.AddColor(Numbered(int(K)));
      C.ColorTable[int(K)].Count = Case.Counts[K];
      C.RowColorUsed[3][K] = 1;
    }

    AssignRowSlots(C);
    for (int K = 0; K < ColorSlots; ++K) {
      const int Want = std::size_t(K) < Case.Slots.size() ? Case.Slots[std::size_t(K)] : -1;
      const TRowSlot Got = C.RowSlots[3][std::size_t(K)];
      if (Want < 0) {
        EXPECT_EQ(Got.Slot, None.Slot) << "colour " << K;
        EXPECT_EQ(Got.Color, None.Color) << "colour " << K;
      } else {
        EXPECT_EQ(Got.Slot, Want) << "colour " << K;
        EXPECT_EQ(Got.Color, Numbered(K)) << "colour " << K;
      }
    }
    for (int Row : {2, 4})
      EXPECT_EQ(C.RowSlots[std::size_t(Row)][0].Slot, None.Slot);
  }
}

// The count that decides is the whole picture's: a colour with one pixel in row 1 still comes
// first there when it fills row 0.
TEST_F(RowSlotsTest, WholePictureCountsDecideEveryRow) {
  const TColor A = 0x0000FF, B = 0x00FF00;
  TBitmap Picture = MakePicture(16, 16, [&](int, int Y) { return Y < 8 ? A : B; });
  test::PaintPair(Picture, 0, 8, A);
  Convert(Picture);
  EXPECT_EQ(S.RowSlots[1][0].Slot, 0); // A: 65 pixels, 1 in this row
  EXPECT_EQ(S.RowSlots[1][1].Slot, 1); // B: 63 pixels, all in this row
  EXPECT_EQ(S.RowSlots[1][1].Color, B);
}

TEST_F(RowSlotsTest, ColourSeenOnceHasNoSlotAndDoesNotFit) {
  // Atari pixels cycle A, B, D; line 0 has the single C as its fourth pixel.
  const TColor A = 0x0000FF, B = 0x00FF00, C = 0xFF00FF, D = 0xFF0000;
  TBitmap Picture = MakePicture(16, 8, [&](int X, int) {
    const TColor Cycle[3] = {A, B, D};
    return Cycle[(X / 2) % 3];
  });
  test::PaintPair(Picture, 3, 0, C);
  const std::string File = Convert(Picture);
  ASSERT_EQ(S.ColorTable.Count(), 4);
  EXPECT_EQ(S.ColorTable[3].Color, C);
  EXPECT_EQ(S.ColorTable[3].Count, 1u);
  // A 23, B 24, D 16: B first although A was met first.
  EXPECT_EQ(LineAfter(File, Slots, 1), "00> 1,0,2,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,");
  EXPECT_EQ(S.RowSlots[0][3].Color, 0xFFFFFFFFu);
  const TBitmap& Unused = Session.Unused;
  for (int X = 0; X < 16; ++X)
    for (int Y = 0; Y < 8; ++Y)
      EXPECT_EQ(Unused.Pixel(X, Y), (Y == 0 && (X == 6 || X == 7)) ? C : clBlack) << X << "," << Y;
}

TEST_F(RowSlotsTest, ReportShowsTheSlotsOfColourIndices0To15) {
  // Seven colours of equal count get slots 0-6 in index order; in a picture of twenty colours
  // the report lists the first sixteen.
  std::vector<std::vector<TColor>> Seven, Twenty;
  for (int K = 0; K < 20; ++K)
    (K < 7 ? Seven : Twenty).push_back({Numbered(K)});
  Twenty.insert(Twenty.begin(), Seven.begin(), Seven.end());

  std::string File = Convert(CellPicture({Seven}));
  EXPECT_EQ(LineAfter(File, Slots, 1), "00> 0,1,2,3,4,5,6,-1,-1,-1,-1,-1,-1,-1,-1,-1,");
  File = Convert(CellPicture({Twenty}));
  EXPECT_EQ(LineAfter(File, Slots, 1), "00> 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,");
  EXPECT_EQ(S.RowSlots[0][19].Slot, 19);
}

TEST_F(RowSlotsTest, RowsBelowTheAnalysedOnesLoseTheSlotsOfAnEarlierAnalysis) {
  const std::vector<std::vector<TColor>> Row = {{Numbered(0)}, {Numbered(1)}};
  Convert(CellPicture({Row, Row, Row}));
  EXPECT_EQ(S.RowSlots[2][1].Slot, 1);
  Convert(CellPicture({Row}));
  for (int R = 1; R < 31; ++R)
    for (int K = 0; K < ColorSlots; ++K) {
      EXPECT_EQ(S.RowSlots[R][K].Slot, -1);
      EXPECT_EQ(S.RowSlots[R][K].Color, 0xFFFFFFFFu);
    }
}

} // namespace
} // namespace quorvel
