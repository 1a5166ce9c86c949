/*
 * Checks the row palettes that ShowSession paints into Image4: a session is converted from a
 * two-row cell picture, then pixels are read back from the grid of swatches, 8 pixels apart, to
 * find each row's colours and their order.
 */
#include "window/paint.h"

#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::CellPicture;

// Distinct colours, one per index: for I = 2, 0x102030 + 0x02060A gives 0x12263A.
TColor Numbered(int I) {
  return TColor(0x102030 + 0x010305 * I);
}

TEST(PaintTest, RowPalettesShowAtMost16SwatchesInColourIndexOrder) {
  // Row 0 meets colours 0-17; row 1 uses only colours 2, 5 and 9.
  std::vector<std::vector<TColor>> Row0, Row1;
  for (int C = 0; C < 6; ++C)
    Row0.push_back({Numbered(3 * C), Numbered(3 * C + 1), Numbered(3 * C + 2)});
  Row1 = {{Numbered(9)}, {Numbered(5), Numbered(2)}, {Numbered(9)}, {Numbered(9)}, {Numbered(9)},
          {Numbered(9)}};
  TSession Session;
  ResetForAnalysis(Session);
  Session.Last = Convert(CellPicture({Row0, Row1}), {});
  ASSERT_EQ(Session.Last.ColorTable.Count(), 18);
  EXPECT_EQ(Session.Last.RowColorCount[0], 16);
  EXPECT_EQ(Session.Last.RowColorCount[1], 3);
  TState Window;
  ShowSession(Window, Session);
  const TBitmap& Palettes = Window.Image4.Picture();
  // Row 0 holds 18 colours but counts 16, and its swatches are Numbered(0) to Numbered(15), the
  // first 16 by index.
  for (int Swatch = 0; Swatch < 16; ++Swatch) {
    SCOPED_TRACE("swatch " + std::to_string(Swatch));
    for (int Y = 0; Y < 7; ++Y)
      for (int X = 8 * Swatch; X < 8 * Swatch + 7; ++X)
        ASSERT_EQ(Palettes.Pixel(X, Y), Numbered(Swatch));
    // The eighth column and line of a swatch keep the button face.
    EXPECT_EQ(Palettes.Pixel(8 * Swatch + 7, 3), clBtnFace);
    EXPECT_EQ(Palettes.Pixel(8 * Swatch + 3, 7), clBtnFace);
  }
  // Row 1's cells list 9 before 5 and 2, yet its swatches run 2, 5, 9.
  const TColor Row1Swatches[] = {Numbered(2), Numbered(5), Numbered(9)};
  for (int Swatch = 0; Swatch < 3; ++Swatch)
    EXPECT_EQ(Palettes.Pixel(8 * Swatch + 6, 14), Row1Swatches[Swatch]);
  // X 24 would be a fourth swatch, which row 1 lacks; Y 16 is row 2, beyond the picture's two
  // rows.
  EXPECT_EQ(Palettes.Pixel(24, 8), clBtnFace);
  EXPECT_EQ(Palettes.Pixel(0, 16), clBtnFace);
}

} // namespace
} // namespace quorvel
