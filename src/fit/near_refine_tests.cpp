// The pixel search on a dithered row: it brings the row closer from a little way off and
// leaves what settles the row as it was.

#include "fit/dithering.h"
#include "fit/row_legality.h"

#include <gtest/gtest.h>

namespace quorvel::fit {
namespace {

// Colour values (halved) of the PAL palette: black, a grey, white, and a blue.
constexpr int Black = 0, Grey = 4, White = 7, Blue = 0x94 / 2;

// A row whose target is a ramp from black to white across, its first cells in blue that the
// palette shows as it is; the row in four colours, every pixel in its nearest (bands, as an
// undithered row has them).
struct TRampRow {
  TPaletteModel Palette = MakePalette(TPaletteChoice::Pal);
  TRowWork W{Palette};
  TRowPlan Plan;

  explicit TRampRow(bool FirstRow) {
    W.FirstRow = FirstRow;
    W.Exact.fill(-1);
    for (int P = 0; P < RowPixels; ++P) {
      const int X = P % Pixels;
      const float Level = 255.0f * float(X) / float(Pixels - 1);
      W.Rgb[std::size_t(P)] = {Level, Level, Level};
      if (X < 2 * CellPixels) {
        W.Rgb[std::size_t(P)] = Palette.Rgb[Blue];
        W.Exact[std::size_t(P)] = Blue;
      }
      W.Lab[std::size_t(P)] = RgbToLab(W.Rgb[std::size_t(P)]);
    }
    SeeNear(W, nullptr, nullptr, 0);
    Plan.Count = 4;
    Plan.Color = {Black, Grey, White, Blue, 0};
    for (int P = 0; P < RowPixels; ++P)
      Plan.Pixel[std::size_t(P)] =
          std::uint8_t(W.Exact[std::size_t(P)] >= 0 ? 3 : W.Nearest(Plan, P, 0b0111));
  }
};

TEST(RefineNear, BringsARowCloserAndKeepsWhatSettlesIt) {
  for (const bool FirstRow : {true, false}) {
    SCOPED_TRACE(FirstRow);
    TRampRow Row(FirstRow);
    // The first line without grey: a later row's line that grey would cost a register write.
    for (int X = 0; X < Pixels; ++X)
      if (Row.Plan.Pixel[std::size_t(X)] == 1)
        Row.Plan.Pixel[std::size_t(X)] = 0;
    const TRowPlan Before = Row.Plan;
    const float CostBefore = LowPassCost(Row.W, Before);
    TCellMasks Allowed;
    Allowed.fill(0b1111);
    ASSERT_TRUE(RefineNear(Row.W, Row.Plan, Allowed));

    EXPECT_LT(LowPassCost(Row.W, Row.Plan), 0.8f * CostBefore);
    const TRanking R0 = Rank(Before), R1 = Rank(Row.Plan);
    EXPECT_EQ(R0.ByRank, R1.ByRank);
    unsigned FirstLine = 0;
    for (int P = 0; P < RowPixels; ++P) {
      if (P < Pixels)
        FirstLine |= 1u << Row.Plan.Pixel[std::size_t(P)];
      if (Row.W.Exact[std::size_t(P)] >= 0) {
        ASSERT_EQ(Row.Plan.Pixel[std::size_t(P)], 3) << P;
      }
    }
    // Grey comes onto the first line only where the row is the picture's first.
    EXPECT_EQ((FirstLine >> 1) & 1u, FirstRow ? 1u : 0u);
  }
}

TEST(RefineNear, KeepsToTheCellsColours) {
  TRampRow Row(true);
  // Five colours: the two rarest never in one cell.
  Row.Plan.Count = 5;
  Row.Plan.Color[4] = 0x26 / 2;
  for (int L = 0; L < LinesPerRow; ++L)
    Row.Plan.Pixel[std::size_t(L * Pixels + Pixels - 1)] = 4;
  Legalize(Row.W, Row.Plan);
  ASSERT_EQ(Row.Plan.Count, 5);
  const TCellMasks Masks = SettledMasks(Row.Plan);
  RefineNear(Row.W, Row.Plan, Masks);
  const TCellMasks Held = CellColors(Row.Plan);
  for (int C = 0; C < Columns; ++C)
    EXPECT_EQ(Held[std::size_t(C)] & ~Masks[std::size_t(C)], 0u) << C;
  // Settled it was, settled it stays.
  TRowPlan Settled = Row.Plan;
  Legalize(Row.W, Settled);
  EXPECT_EQ(Settled.Pixel, Row.Plan.Pixel);
}

} // namespace
} // namespace quorvel::fit
