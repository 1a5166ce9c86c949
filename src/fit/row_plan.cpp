// A character row as the conversion ranks it.

#include "fit/row_plan.h"

#include <algorithm>
#include <numeric>

namespace quorvel::fit {

TRanking Rank(const TRowPlan& Plan) {
  TRanking R;
  std::array<int, MaxRowColors> First;
  // First holds each colour's earliest pixel; a colour no pixel shows keeps RowPixels.
  First.fill(RowPixels);
  for (int P = 0; P < RowPixels; ++P) {
    const int K = Plan.Pixel[std::size_t(P)];
    ++R.Count[std::size_t(K)];
    First[std::size_t(K)] = std::min(First[std::size_t(K)], P);
  }
  // ByRank's entries from Count on stay 0.
  std::iota(R.ByRank.begin(), R.ByRank.begin() + Plan.Count, 0);
  std::sort(R.ByRank.begin(), R.ByRank.begin() + Plan.Count, [&](int A, int B) {
    if (R.Count[std::size_t(A)] != R.Count[std::size_t(B)])
      return R.Count[std::size_t(A)] > R.Count[std::size_t(B)];
    return First[std::size_t(A)] < First[std::size_t(B)];
  });
  // Rank inverts ByRank: with ByRank {2, 0, 1}, Rank[2] = 0, Rank[0] = 1 and Rank[1] = 2.
  for (int I = 0; I < Plan.Count; ++I)
    R.Rank[std::size_t(R.ByRank[std::size_t(I)])] = I;
  return R;
}

void Compact(TRowPlan& Plan) {
  std::array<int, MaxRowColors> Count{};
  for (const std::uint8_t K : Plan.Pixel)
    ++Count[K];
  std::array<int, MaxRowColors> Map{};
  int N = 0;
  // The used colours keep their order. With four colours and colour 1 unused, Map sends 0, 2 and 3
  // to 0, 1 and 2, and Count becomes 3.
  for (int K = 0; K < Plan.Count; ++K)
    if (Count[std::size_t(K)] > 0) {
      Map[std::size_t(K)] = N;
      Plan.Color[std::size_t(N++)] = Plan.Color[std::size_t(K)];
    }
  Plan.Count = N;
  for (std::uint8_t& K : Plan.Pixel)
    K = std::uint8_t(Map[K]);
}

TCellMasks CellColors(const TRowPlan& Plan) {
  TCellMasks Masks{};
  for (int P = 0; P < RowPixels; ++P)
    Masks[std::size_t(CellOf(P))] |= 1u << Plan.Pixel[std::size_t(P)];
  return Masks;
}

} // namespace quorvel::fit
