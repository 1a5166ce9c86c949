// A row's colours refined for the error its dithering really leaves, and the colours a row's
// first line must give up for its register budget.

#include "fit/dithering.h"
#include "fit/row_colors.h"
#include "fit/row_legality.h"
#include "image/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace quorvel::fit {
namespace {

// Character row Row of a real picture as the fit works on it, no part of it exact.
TRowWork RealRow(const TPaletteModel& Palette, const std::string& Name, int Row) {
  const std::vector<TRgbF> Target =
      AtariPixels(ToScreenSize(LoadPictureFile(std::string(QUORVEL_PICTURES) + "/" + Name)));
  TRowWork W{Palette};
  for (int P = 0; P < RowPixels; ++P) {
    const TRgbF& C = Target[std::size_t(Row) * RowPixels + std::size_t(P)];
    W.Rgb[std::size_t(P)] = W.Smooth[std::size_t(P)] = C;
    W.Lab[std::size_t(P)] = RgbToLab(C);
    W.Floor[std::size_t(P)] = std::uint8_t(NearestValue(Palette, W.Lab[std::size_t(P)]));
    W.Exact[std::size_t(P)] = -1;
  }
  SeeNear(W, nullptr, nullptr, 0);
  return W;
}

// Refining never leaves a row further from its target as the ordered dithering shows it, and
// what it returns is the assignment of its own colours, so the cells' rule still holds. On the
// photographs' rows it finds closer colours than the nearest-colour choice.
TEST(Polish, BringsTheOrderedRowCloserAndKeepsItsAssignment) {
  const TPaletteModel Palette = MakePalette(TPaletteChoice::Pal);
  struct TRowCase {
    const char* Picture;
    int Row;
  };
  int Closer = 0, Count = 0;
  for (const TRowCase& Case : {TRowCase{"ladybird.png", 3}, TRowCase{"ladybird.png", 20},
                               TRowCase{"storm.png", 5}, TRowCase{"storm.png", 25},
                               TRowCase{"elephants.png", 12}, TRowCase{"frozenbubble.png", 9}}) {
    SCOPED_TRACE(std::string(Case.Picture) + " row " + std::to_string(Case.Row));
    const TRowWork W = RealRow(Palette, Case.Picture, Case.Row);
    const TAssignment Start = Assign(W, ChooseColors(W));
    const TAssignment Polished = Polish(W, Start, OrderedError, 3, 2);
    const float Before = OrderedError(W, Start), After = OrderedError(W, Polished);
    EXPECT_LE(After, Before);
    Closer += After < Before ? 1 : 0;
    ++Count;
    const std::vector<int> Colors(Polished.Plan.Color.begin(),
                                  Polished.Plan.Color.begin() + Polished.Plan.Count);
    const TAssignment Again = Assign(W, Colors);
    EXPECT_EQ(Again.Plan.Pixel, Polished.Plan.Pixel);
    EXPECT_EQ(Again.Allowed, Polished.Allowed);
  }
  EXPECT_GE(2 * Closer, Count);
}

// Assign as a plain search: every pixel its nearest colour of the mask its cell keeps, tried
// for every pair that may share no cell and for every four of the five.
TAssignment PlainAssign(const TRowWork& W, const std::vector<int>& Colors) {
  TAssignment Best;
  Best.Cost = std::numeric_limits<float>::max();
  TRowPlan Base;
  Base.Count = int(Colors.size());
  std::copy(Colors.begin(), Colors.end(), Base.Color.begin());
  const int N = Base.Count;
  const unsigned All = (1u << N) - 1;
  const auto Try = [&](const TCellMasks& Masks, int X, int Y) {
    TRowPlan Plan = Base;
    float Cost = 0;
    for (int P = 0; P < RowPixels; ++P) {
      int BestK = 0;
      float BestD = std::numeric_limits<float>::max();
      for (int K = 0; K < N; ++K)
        if (((Masks[std::size_t(CellOf(P))] >> K) & 1u) &&
            DeltaE(W.Lab[std::size_t(P)], W.Palette.Lab[std::size_t(Colors[std::size_t(K)])]) <
                BestD) {
          BestD = DeltaE(W.Lab[std::size_t(P)], W.Palette.Lab[std::size_t(Colors[std::size_t(K)])]);
          BestK = K;
        }
      Plan.Pixel[std::size_t(P)] = std::uint8_t(BestK);
      Cost += BestD;
    }
    if (Cost >= Best.Cost)
      return;
    if (X >= 0) {
      const TRanking R = Rank(Plan);
      if (R.Count[std::size_t(X)] < 2 || R.Count[std::size_t(Y)] < 2 ||
          R.Rank[std::size_t(X)] < 3 || R.Rank[std::size_t(Y)] < 3)
        return;
    }
    Best = {Plan, Masks, Cost};
  };
  TCellMasks Masks;
  if (N < MaxRowColors) {
    Masks.fill(All);
    Try(Masks, -1, -1);
    return Best;
  }
  std::array<std::array<float, MaxRowColors>, Columns> Without{};
  for (int P = 0; P < RowPixels; ++P)
    for (int X = 0; X < N; ++X) {
      float BestD = std::numeric_limits<float>::max();
      for (int K = 0; K < N; ++K)
        if (K != X)
          BestD = std::min(BestD, W.Distance(P, Colors[std::size_t(K)]));
      Without[std::size_t(CellOf(P))][std::size_t(X)] += BestD;
    }
  for (int X = 0; X < N; ++X)
    for (int Y = X + 1; Y < N; ++Y) {
      for (int C = 0; C < Columns; ++C)
        Masks[std::size_t(C)] = All & ~(1u << (Without[std::size_t(C)][std::size_t(X)] <=
                                                       Without[std::size_t(C)][std::size_t(Y)]
                                                   ? X
                                                   : Y));
      Try(Masks, X, Y);
    }
  for (int X = 0; X < N; ++X) {
    Masks.fill(All & ~(1u << X));
    Try(Masks, -1, -1);
  }
  return Best;
}

// Assign answers every mask from each pixel's two nearest colours: on real rows with five,
// four and three colours, and with a colour two or three times (pixels then equally near
// several, where the first the mask keeps must win), it makes the plain search's choice to the
// last bit.
TEST(Assign, MakesThePlainSearchsChoice) {
  const TPaletteModel Palette = MakePalette(TPaletteChoice::Pal);
  struct TRowCase {
    const char* Picture;
    int Row;
  };
  for (const TRowCase& Case : {TRowCase{"ladybird.png", 3}, TRowCase{"storm.png", 25},
                               TRowCase{"garden.png", 14}, TRowCase{"twowings.png", 7}}) {
    const TRowWork W = RealRow(Palette, Case.Picture, Case.Row);
    const std::vector<int> Five = Medoids(FindCandidates(W), MaxRowColors);
    ASSERT_EQ(Five.size(), 5u) << Case.Picture << " row " << Case.Row;
    for (const std::vector<int>& Colors :
         {Five, std::vector<int>(Five.begin(), Five.begin() + 4),
          std::vector<int>(Five.begin(), Five.begin() + 3),
          std::vector<int>{Five[0], Five[1], Five[1], Five[2], Five[3]},
          std::vector<int>{Five[0], Five[1], Five[1], Five[2]},
          std::vector<int>{Five[1], Five[1], Five[1], Five[0], Five[2]}}) {
      SCOPED_TRACE(std::string(Case.Picture) + " row " + std::to_string(Case.Row) + ", " +
                   std::to_string(Colors.size()) + " colours");
      const TAssignment Got = Assign(W, Colors), Want = PlainAssign(W, Colors);
      EXPECT_EQ(Got.Plan.Count, Want.Plan.Count);
      EXPECT_EQ(Got.Plan.Pixel, Want.Plan.Pixel);
      EXPECT_EQ(Got.Allowed, Want.Allowed);
      EXPECT_EQ(Got.Cost, Want.Cost);
    }
  }
}

// A bound the cost stays under changes nothing; at or under the cost, the answer is at least
// the bound, so that a caller that keeps only what comes in under it keeps the same.
TEST(LowPassCost, StopsOnlyOnceTheBoundIsReached) {
  const TPaletteModel Palette = MakePalette(TPaletteChoice::Pal);
  const TRowWork W = RealRow(Palette, "storm.png", 5);
  const TAssignment Row = Assign(W, ChooseColors(W));
  const float Cost = LowPassCost(W, Row.Plan);
  ASSERT_GT(Cost, 0);
  for (const float Bound : {Cost * 2, std::nextafter(Cost, 2 * Cost)})
    EXPECT_EQ(LowPassCost(W, Row.Plan, Bound), Cost) << Bound;
  for (const float Bound : {Cost, Cost / 2, Cost / 100, 0.0f})
    EXPECT_GE(LowPassCost(W, Row.Plan, Bound), Bound) << Bound;
}

// Five colours on a row's first line, each in another register than the row above left: the
// budget lets three change, and the two of the fewest pixels there leave. None leaves where
// the registers already hold the colours, nor on the picture's first row.
TEST(FirstLineLeaving, TakesTheColoursOfFewestPixelsOffTheFirstLine) {
  const TPaletteModel Palette = MakePalette(TPaletteChoice::Pal);
  TRowWork W{Palette};
  TRowPlan Plan;
  Plan.Count = 5;
  Plan.Color = {10, 30, 50, 70, 90};
  for (int P = 0; P < RowPixels; ++P) {
    W.Lab[std::size_t(P)] = Palette.Lab[10];
    W.Exact[std::size_t(P)] = -1;
  }
  // The first line: colour 0 on most of it, colours 1 to 4 in ever fewer pixels, each set of
  // them in cells of its own; the lines below all colour 0 but for a few of each, so that
  // every colour has a register.
  const std::array<int, 5> OnFirst{100, 48, 28, 12, 4};
  int X = 0;
  for (int K = 0; K < 5; ++K)
    for (int I = 0; I < OnFirst[std::size_t(K)]; ++I)
      Plan.Pixel[std::size_t(X++)] = std::uint8_t(K);
  for (int K = 1; K < 5; ++K)
    for (int I = 0; I < 4; ++I)
      Plan.Pixel[std::size_t(Pixels + K * 4 + I)] = std::uint8_t(K);
  const TRanking R = Rank(Plan);

  struct TCase {
    const char* Name;
    bool FirstRow;
    bool Held;
    unsigned Leaving;
  };
  for (const TCase& Case :
       {TCase{"five changed", false, false, (1u << 3) | (1u << 4)},
        TCase{"all held", false, true, 0u}, TCase{"the picture's first row", true, false, 0u}}) {
    SCOPED_TRACE(Case.Name);
    W.FirstRow = Case.FirstRow;
    for (int K = 0; K < Plan.Count; ++K)
      W.Held[std::size_t(R.Rank[std::size_t(K)])] =
          Case.Held ? 2 * Plan.Color[std::size_t(K)] : 2 * Plan.Color[std::size_t(K)] + 2;
    const unsigned Leaving = FirstLineLeaving(W, Plan);
    EXPECT_EQ(Leaving, Case.Leaving);
    if (!Case.FirstRow && !Case.Held) {
      EXPECT_EQ(Plan.Count - std::popcount(Leaving), atari::WritesBeforePixels(0) - 1);
    }
  }
}

} // namespace
} // namespace quorvel::fit
