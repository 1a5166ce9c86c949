// Which colours of a row get its colour registers: slots by whole-picture count, two or more.

#include "convert/conversion.h"
#include "support/cell_pictures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TColor Numbered(int I) {
  return TColor(0x102030 + 0x010305 * I);
}

struct TSlotCase {
  const char* Name;
  std::vector<std::uint32_t> Counts;
  std::vector<int> Slots; // -1: no slot
};

TEST(RowSlots, GoByDecreasingCountFromTwoUp) {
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
TEST(RowSlots, WholePictureCountsDecideEveryRow) {
  const TColor A = 0x0000FF, B = 0x00FF00;
  TBitmap Picture = test::MakePicture(16, 16, [&](int, int Y) { return Y < 8 ? A : B; });
  test::PaintPair(Picture, 0, 8, A);
  const TConversion S = Convert(Picture, {});
  EXPECT_EQ(S.RowSlots[1][0].Slot, 0); // A: 65 pixels, 1 in this row
  EXPECT_EQ(S.RowSlots[1][1].Slot, 1); // B: 63 pixels, all in this row
  EXPECT_EQ(S.RowSlots[1][1].Color, B);
}

} // namespace
} // namespace quorvel
