#pragma once

// The colours of one row, sought for the row undithered: a greedy choice, medoids among the
// nearest palette colours, each refined on the pixels it wins, with the cells' rule for five.

#include "fit/row_plan.h"

#include <vector>

namespace quorvel::fit {

// Five colours (or fewer) for a row, nearest colours first: a greedy choice over the groups of
// pixels that share their nearest palette colour, then single swaps while any lowers the sum
// of delta-E.
std::vector<int> ChooseColors(const TRowWork& W);

// The palette values a row's colours are sought among: those among the three nearest to some
// pixel of the row. Their distances to every pixel are kept, pixel by pixel.
struct TCandidates {
  std::vector<int> Value;
  std::vector<float> D; // D[P * Count + I]: delta-E of pixel P to Value[I]
  int Count = 0;
  float At(int P, int I) const { return D[std::size_t(P) * std::size_t(Count) + std::size_t(I)]; }
};

TCandidates FindCandidates(const TRowWork& W);

// K colours for the row as medoids among the candidates: built greedily, then single swaps
// while any lowers the sum, first without the cells' rule (cheap, with every pixel's nearest
// and second nearest at hand), then with it among the most used candidates.
std::vector<int> Medoids(const TCandidates& C, int K);

// Every pixel in its nearest colour of its cell's allowed ones, and the cells' allowed colours:
// with five colours, each cell leaves out one of the pair that will be the two rarest; the pair
// and each cell's choice are those of the least delta-E for which the pair does come out
// rarest. With four or fewer, every cell may use every colour.
struct TAssignment {
  TRowPlan Plan;
  TCellMasks Allowed{};
  float Cost = 0;
};

TAssignment Assign(const TRowWork& W, const std::vector<int>& Colors);

// The palette values nearest to Value (itself left out), the nearest first.
std::vector<int> NearValues(const TPaletteModel& Palette, int Value, int Count);

// How far a row in these colours and cells ends up from its target once dithered; lower is
// closer.
using TJudge = float (*)(const TRowWork& W, const TAssignment& Assigned);

// Refines the colours by single swaps: each colour in turn tries the few values nearest to
// it, the cells chosen anew, and keeps the first that Judge finds closer, for a few rounds.
// Judge sees the row as it will really be shown, which the nearest-colour error alone misses.
TAssignment Polish(const TRowWork& W, TAssignment Start, TJudge Judge, int Neighbours, int Rounds);

// The palette colour of least total delta-E for the pixels of each of the plan's colours,
// sought among the colours nearest to their mean.
std::vector<int> Refit(const TRowWork& W, const TRowPlan& Plan);

} // namespace quorvel::fit
