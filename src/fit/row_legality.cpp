// Settling a row under the conversion's rules and the viewer's register budget.

#include "fit/row_legality.h"

#include "atari/register_schedule.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace quorvel::fit {

namespace {

// Registers that may change on a row's first line: its budget, less one for a character set
// that changes there too. Player/missile DMA leaves less.
constexpr int FirstLineChanges(bool PlayerDma) {
  return atari::WritesBeforePixels(0, PlayerDma) - 1;
}

constexpr float ExactWeight = 16;

// The colour pixel P moves to: the nearest of Candidates already in its cell, or else the
// nearest of Fallback; -1 for none.
int MoveTarget(const TRowWork& W, const TRowPlan& Plan, const TCellMasks& Cell, int P,
               unsigned Candidates, unsigned Fallback) {
  const unsigned InCell = Cell[std::size_t(CellOf(P))] & Candidates;
  return W.Nearest(Plan, P, InCell != 0 ? InCell : Fallback);
}

// Moves pixel P as MoveTarget says.
void Move(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Cell, int P, unsigned Candidates,
          unsigned Fallback) {
  const int K = MoveTarget(W, Plan, Cell, P, Candidates, Fallback);
  if (K >= 0)
    Plan.Pixel[std::size_t(P)] = std::uint8_t(K);
}

// The registers of the two rarest never share a cell, so the pixels of a colour leaving a
// row's first line may go anywhere only to the three most frequent.
unsigned FreeColors(const TRowPlan& Plan, const TRanking& R) {
  unsigned Free = 0;
  for (int I = 0; I < std::min(Plan.Count, 3); ++I)
    Free |= 1u << R.ByRank[std::size_t(I)];
  return Free;
}

// Whether the row's first line shows more changed registers than its budget allows; when it
// does, the colours that must leave that line: of all the ways to keep the budget, the one
// whose pixels lose least going to their nearest colour that stays, so that a flat area (a
// black border, say) keeps its colour rather than a few pixels of another.
unsigned FirstLineExcess(const TRowWork& W, const TRowPlan& Plan, const TRanking& R,
                         const TCellMasks& Cell, const THeld& Held, bool PlayerDma) {
  const int Budget = FirstLineChanges(PlayerDma);
  std::array<int, MaxRowColors> OnFirst{};
  for (int P = 0; P < Pixels; ++P)
    ++OnFirst[Plan.Pixel[std::size_t(P)]];
  unsigned Changed = 0;
  int Count = 0;
  for (int K = 0; K < Plan.Count; ++K)
    if (OnFirst[std::size_t(K)] > 0 &&
        Held[std::size_t(R.Rank[std::size_t(K)])] != 2 * Plan.Color[std::size_t(K)]) {
      Changed |= 1u << K;
      ++Count;
    }
  if (Count <= Budget)
    return 0;
  const unsigned All = (1u << Plan.Count) - 1;
  unsigned Best = 0;
  float BestLoss = std::numeric_limits<float>::max();
  for (unsigned Leaving = Changed;; Leaving = (Leaving - 1) & Changed) {
    if (Count - std::popcount(Leaving) <= Budget) {
      float Loss = 0;
      for (int P = 0; P < Pixels && Loss < BestLoss; ++P) {
        const int K = Plan.Pixel[std::size_t(P)];
        if ((Leaving >> K) & 1u) {
          const int To =
              MoveTarget(W, Plan, Cell, P, All & ~Leaving, FreeColors(Plan, R) & ~Leaving);
          // Each pixel moved counts; one that shows its colour as it is counts by how far it
          // goes, many times: its loss is a flaw in a flat area, where the eye finds it at once.
          Loss += To < 0 ? std::numeric_limits<float>::max()
                  : W.Exact[std::size_t(P)] >= 0
                      ? 1 + ExactWeight * W.Distance(P, Plan.Color[std::size_t(To)])
                      : 1;
        }
      }
      if (Loss < BestLoss) {
        BestLoss = Loss;
        Best = Leaving;
      }
    }
    if (Leaving == 0)
      break;
  }
  return Best;
}

} // namespace

unsigned FirstLineLeaving(const TRowWork& W, const TRowPlan& Plan) {
  if (W.FirstRow || Plan.Count == 0)
    return 0;
  return FirstLineExcess(W, Plan, Rank(Plan), CellColors(Plan), W.Held, W.PlayerDma);
}

void Legalize(const TRowWork& W, TRowPlan& Plan) {
  const THeld& Held = W.Held;
  const bool FirstRow = W.FirstRow;
  const bool PlayerDma = W.PlayerDma;
  std::vector<int> Barred;
  for (int Round = 0; Round < 12; ++Round) {
    Compact(Plan);
    TRanking R = Rank(Plan);
    const unsigned All = (1u << Plan.Count) - 1;
    TCellMasks Cell = CellColors(Plan);
    bool Changed = false;
    // A colour of a single pixel gets no register: that pixel takes a colour its cell holds.
    for (int K = 0; K < Plan.Count; ++K)
      if (R.Count[std::size_t(K)] == 1)
        for (int P = 0; P < RowPixels; ++P)
          if (Plan.Pixel[std::size_t(P)] == K) {
            const unsigned Others = All & ~(1u << K);
            Move(W, Plan, Cell, P, Others, Others);
            Changed = true;
          }
    if (Changed)
      continue;
    if (Plan.Count == MaxRowColors) {
      const int X = R.ByRank[4], Y = R.ByRank[3];
      const unsigned Pair = (1u << X) | (1u << Y);
      for (int C = 0; C < Columns; ++C) {
        if ((Cell[std::size_t(C)] & Pair) != Pair)
          continue;
        // The one of the two with fewer pixels in the cell leaves it.
        int InX = 0, InY = 0;
        for (int L = 0; L < LinesPerRow; ++L)
          for (int I = 0; I < CellPixels; ++I) {
            const int K = Plan.Pixel[std::size_t(L * Pixels + C * CellPixels + I)];
            InX += K == X ? 1 : 0;
            InY += K == Y ? 1 : 0;
          }
        const int Leaving = InX <= InY ? X : Y;
        for (int L = 0; L < LinesPerRow; ++L)
          for (int I = 0; I < CellPixels; ++I) {
            const int P = L * Pixels + C * CellPixels + I;
            if (Plan.Pixel[std::size_t(P)] == Leaving)
              Move(W, Plan, Cell, P, All & ~Pair, All & ~Pair);
          }
        Changed = true;
      }
      if (Changed)
        continue;
    }
    if (FirstRow)
      return;
    unsigned Excess = FirstLineExcess(W, Plan, R, Cell, Held, PlayerDma);
    if (Excess == 0)
      return;
    // Moving pixels changes the ranks, and with them the registers that change: colours sent
    // off the first line once stay off it, or two of them could take turns for ever.
    for (int K = 0; K < Plan.Count; ++K) {
      const int Value = Plan.Color[std::size_t(K)];
      const bool Was = std::find(Barred.begin(), Barred.end(), Value) != Barred.end();
      if ((Excess >> K) & 1u) {
        if (!Was)
          Barred.push_back(Value);
      } else if (Was) {
        Excess |= 1u << K;
      }
    }
    if (Excess == All)
      break;
    const unsigned Free = FreeColors(Plan, R);
    for (int P = 0; P < Pixels; ++P)
      if ((Excess >> Plan.Pixel[std::size_t(P)]) & 1u)
        Move(W, Plan, Cell, P, All & ~Excess, Free & ~Excess);
  }

  // The way that always fits: the rarest of five goes, and the first line takes the most
  // frequent colour, whose register then is the only one that line shows.
  Compact(Plan);
  if (Plan.Count == MaxRowColors) {
    const TRanking R = Rank(Plan);
    const int X = R.ByRank[4];
    const unsigned Others = ((1u << MaxRowColors) - 1) & ~(1u << X);
    for (int P = 0; P < RowPixels; ++P)
      if (Plan.Pixel[std::size_t(P)] == X)
        Plan.Pixel[std::size_t(P)] = std::uint8_t(W.Nearest(Plan, P, Others));
    Compact(Plan);
  }
  const int Top = Rank(Plan).ByRank[0];
  if (!FirstRow)
    for (int P = 0; P < Pixels; ++P)
      Plan.Pixel[std::size_t(P)] = std::uint8_t(Top);
  for (;;) {
    const TRanking R = Rank(Plan);
    bool Changed = false;
    for (int P = 0; P < RowPixels; ++P)
      if (R.Count[Plan.Pixel[std::size_t(P)]] == 1) {
        Plan.Pixel[std::size_t(P)] = std::uint8_t(Top);
        Changed = true;
      }
    Compact(Plan);
    if (!Changed)
      break;
  }
}

} // namespace quorvel::fit
