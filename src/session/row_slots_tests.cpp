// Which colours of a row get its colour registers, as the report and the unused colours show
// them and as a later analysis leaves them (the slots themselves are tested beside the
// conversion).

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
