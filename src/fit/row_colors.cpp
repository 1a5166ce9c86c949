// The colours of one row, undithered, and the cells they may each take.

#include "fit/row_colors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quorvel::fit {

namespace {

// The sum of delta-E of the row in the chosen candidates, every pixel in its nearest. With five,
// the cells' rule counts too: one of two colours stays out of each cell, the best pair.
float SetCost(const TCandidates& C, const std::vector<int>& Set) {
  const int N = int(Set.size());
  std::array<float, Columns> Base{};
  std::array<std::array<float, MaxRowColors>, Columns> Extra{};
  // Per pixel, the nearest and second nearest of the set; the second is what the pixel falls back
  // to when its nearest is left out of its cell.
  for (int P = 0; P < RowPixels; ++P) {
    float First = std::numeric_limits<float>::max(), Second = First;
    int Which = 0;
    for (int K = 0; K < N; ++K) {
      const float D = C.At(P, Set[std::size_t(K)]);
      if (D < First) {
        Second = First;
        First = D;
        Which = K;
      } else if (D < Second) {
        Second = D;
      }
    }
    const int Cell = CellOf(P);
    Base[std::size_t(Cell)] += First;
    // With five, Extra[cell][K] sums what the cell's pixels nearest to K lose when K is barred
    // from that cell.
    if (N == MaxRowColors)
      Extra[std::size_t(Cell)][std::size_t(Which)] += Second - First;
  }
  float Total = 0;
  for (const float B : Base)
    Total += B;
  if (N < MaxRowColors)
    return Total;
  // Each pair is tried as the two colours a cell may drop, each cell dropping the cheaper: with
  // Extra 3 for X and 1 for Y a cell adds 1; the best pair's total is added.
  float BestPair = std::numeric_limits<float>::max();
  for (int X = 0; X < N; ++X)
    for (int Y = X + 1; Y < N; ++Y) {
      float Pair = 0;
      for (int Cell = 0; Cell < Columns; ++Cell)
        Pair += std::min(Extra[std::size_t(Cell)][std::size_t(X)],
                         Extra[std::size_t(Cell)][std::size_t(Y)]);
      BestPair = std::min(BestPair, Pair);
    }
  return Total + BestPair;
}

} // namespace

std::vector<int> ChooseColors(const TRowWork& W) {
  // Pixels are grouped by their floor value; each group is the mean of its pixels' colours,
  // weighted by its number of pixels.
  std::array<int, ColorValues> Members{};
  std::array<TRgbF, ColorValues> Sum{};
  for (int P = 0; P < RowPixels; ++P) {
    const int F = W.Floor[std::size_t(P)];
    ++Members[std::size_t(F)];
    Sum[std::size_t(F)].R += W.Rgb[std::size_t(P)].R;
    Sum[std::size_t(F)].G += W.Rgb[std::size_t(P)].G;
    Sum[std::size_t(F)].B += W.Rgb[std::size_t(P)].B;
  }
  struct TGroup {
    TLab Lab;
    float Weight;
    int Value;
  };
  std::vector<TGroup> Groups;
  for (int V = 0; V < ColorValues; ++V)
    if (Members[std::size_t(V)] > 0) {
      const float N = float(Members[std::size_t(V)]);
      const TRgbF& S = Sum[std::size_t(V)];
      Groups.push_back({RgbToLab({S.R / N, S.G / N, S.B / N}), N, V});
    }
  // Five groups or fewer take their own values, in rising value order, with no search.
  if (Groups.size() <= std::size_t(MaxRowColors)) {
    std::vector<int> Colors;
    for (const TGroup& G : Groups)
      Colors.push_back(G.Value);
    return Colors;
  }
  // Distances of every group to every palette colour, once.
  std::vector<float> D(Groups.size() * ColorValues);
  for (std::size_t G = 0; G < Groups.size(); ++G)
    for (int V = 0; V < ColorValues; ++V)
      D[G * ColorValues + std::size_t(V)] = DeltaE(Groups[G].Lab, W.Palette.Lab[std::size_t(V)]);
  const auto Cost = [&](const std::vector<int>& Colors) {
    float Total = 0;
    for (std::size_t G = 0; G < Groups.size(); ++G) {
      float Best = std::numeric_limits<float>::max();
      for (const int C : Colors)
        Best = std::min(Best, D[G * ColorValues + std::size_t(C)]);
      Total += Groups[G].Weight * Best;
    }
    return Total;
  };
  std::vector<int> Colors;
  // Greedy start: each of the five slots takes the value that, added to those already chosen,
  // gives the lowest Cost; ties go to the lowest value.
  for (int I = 0; I < MaxRowColors; ++I) {
    int Best = 0;
    float BestCost = std::numeric_limits<float>::max();
    for (int V = 0; V < ColorValues; ++V) {
      Colors.push_back(V);
      const float C = Cost(Colors);
      Colors.pop_back();
      if (C < BestCost) {
        BestCost = C;
        Best = V;
      }
    }
    Colors.push_back(Best);
  }
  float Current = Cost(Colors);
  // Up to three rounds try every value in every slot; a change is kept as soon as it lowers Cost
  // by more than 1e-3, so later trials in the round build on it, and a round with no change ends
  // the search.
  for (int Round = 0; Round < 3; ++Round) {
    bool Improved = false;
    for (std::size_t I = 0; I < Colors.size(); ++I)
      for (int V = 0; V < ColorValues; ++V) {
        const int Old = Colors[I];
        Colors[I] = V;
        const float C = Cost(Colors);
        if (C + 1e-3f < Current) {
          Current = C;
          Improved = true;
        } else {
          Colors[I] = Old;
        }
      }
    if (!Improved)
      break;
  }
  return Colors;
}

TCandidates FindCandidates(const TRowWork& W) {
  std::array<bool, ColorValues> Used{};
  for (int P = 0; P < RowPixels; ++P) {
    std::array<float, 3> Best;
    std::array<int, 3> Which{};
    // The three nearest values by squared delta-E, kept sorted: a closer value shifts the worse
    // ones down one place and the third drops out.
    Best.fill(std::numeric_limits<float>::max());
    for (int V = 0; V < ColorValues; ++V) {
      const float D = DeltaESquared(W.Lab[std::size_t(P)], W.Palette.Lab[std::size_t(V)]);
      for (int I = 0; I < 3; ++I)
        if (D < Best[std::size_t(I)]) {
          for (int J = 2; J > I; --J) {
            Best[std::size_t(J)] = Best[std::size_t(J - 1)];
            Which[std::size_t(J)] = Which[std::size_t(J - 1)];
          }
          Best[std::size_t(I)] = D;
          Which[std::size_t(I)] = V;
          break;
        }
    }
    // Candidates are the union of every pixel's three nearest, so a value no pixel has among its
    // three is never considered.
    for (const int V : Which)
      Used[std::size_t(V)] = true;
  }
  TCandidates C;
  for (int V = 0; V < ColorValues; ++V)
    if (Used[std::size_t(V)])
      C.Value.push_back(V);
  C.Count = int(C.Value.size());
  C.D.resize(std::size_t(RowPixels) * std::size_t(C.Count));
  for (int P = 0; P < RowPixels; ++P)
    for (int I = 0; I < C.Count; ++I)
      C.D[std::size_t(P) * std::size_t(C.Count) + std::size_t(I)] =
          W.Distance(P, C.Value[std::size_t(I)]);
  return C;
}

// Works in candidate indices, not values, until the end; Update recomputes each pixel's nearest
// and second nearest in Set and which member is the nearest.
std::vector<int> Medoids(const TCandidates& C, int K) {
  std::vector<int> Set;
  std::vector<float> First(RowPixels, std::numeric_limits<float>::max()),
      Second(RowPixels, std::numeric_limits<float>::max());
  std::vector<int> Which(RowPixels, -1);
  const auto Update = [&] {
    for (int P = 0; P < RowPixels; ++P) {
      First[std::size_t(P)] = Second[std::size_t(P)] = std::numeric_limits<float>::max();
      for (std::size_t S = 0; S < Set.size(); ++S) {
        const float D = C.At(P, Set[S]);
        if (D < First[std::size_t(P)]) {
          Second[std::size_t(P)] = First[std::size_t(P)];
          First[std::size_t(P)] = D;
          Which[std::size_t(P)] = int(S);
        } else if (D < Second[std::size_t(P)]) {
          Second[std::size_t(P)] = D;
        }
      }
    }
  };
  // Greedy build: each step adds the candidate that most lowers the summed distance to the nearest
  // chosen; taking at most C.Count steps leaves an unchosen candidate each time, so Best is always
  // set.
  for (int Step = 0; Step < std::min(K, C.Count); ++Step) {
    int Best = -1;
    float BestCost = std::numeric_limits<float>::max();
    for (int I = 0; I < C.Count; ++I) {
      if (std::find(Set.begin(), Set.end(), I) != Set.end())
        continue;
      float Cost = 0;
      for (int P = 0; P < RowPixels; ++P)
        Cost += std::min(First[std::size_t(P)], C.At(P, I));
      if (Cost < BestCost) {
        BestCost = Cost;
        Best = I;
      }
    }
    Set.push_back(Best);
    Update();
  }
  float Current = 0;
  for (const float F : First)
    Current += F;
  // Up to eight swaps, each the best over every member out and candidate in: pixels whose nearest
  // was the member out fall back to their second, which is exact since the second is the nearest
  // of the rest.
  for (int Round = 0; Round < 8; ++Round) {
    float BestCost = Current;
    int BestOut = -1, BestIn = -1;
    for (std::size_t Out = 0; Out < Set.size(); ++Out)
      for (int In = 0; In < C.Count; ++In) {
        if (std::find(Set.begin(), Set.end(), In) != Set.end())
          continue;
        float Cost = 0;
        for (int P = 0; P < RowPixels; ++P) {
          const float Kept =
              Which[std::size_t(P)] == int(Out) ? Second[std::size_t(P)] : First[std::size_t(P)];
          Cost += std::min(Kept, C.At(P, In));
        }
        if (Cost + 1e-3f < BestCost) {
          BestCost = Cost;
          BestOut = int(Out);
          BestIn = In;
        }
      }
    if (BestOut < 0)
      break;
    Set[std::size_t(BestOut)] = BestIn;
    Current = BestCost;
    Update();
  }
  // With five the cells' rule changes the cost, so the swaps are redone under SetCost, but only
  // with the twenty candidates nearest to the most pixels, five times twenty trials a round at
  // most.
  if (int(Set.size()) == MaxRowColors) {
    // The candidates most pixels have nearest, for the swaps under the cells' rule.
    std::vector<int> Uses(std::size_t(C.Count));
    for (int P = 0; P < RowPixels; ++P) {
      int Best = 0;
      for (int I = 1; I < C.Count; ++I)
        if (C.At(P, I) < C.At(P, Best))
          Best = I;
      ++Uses[std::size_t(Best)];
    }
    std::vector<int> Order(std::size_t(C.Count));
    std::iota(Order.begin(), Order.end(), 0);
    // stable_sort keeps lower candidate indices first among equal counts.
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int A, int B) { return Uses[std::size_t(A)] > Uses[std::size_t(B)]; });
    Order.resize(std::min<std::size_t>(Order.size(), 20));
    Current = SetCost(C, Set);
    for (int Round = 0; Round < 4; ++Round) {
      bool Improved = false;
      for (std::size_t Out = 0; Out < Set.size(); ++Out)
        for (const int In : Order) {
          if (std::find(Set.begin(), Set.end(), In) != Set.end())
            continue;
          const int Old = Set[Out];
          Set[Out] = In;
          const float Cost = SetCost(C, Set);
          // First improvement: a swap that helps is kept at once and the next trials start from
          // it.
          if (Cost + 1e-3f < Current) {
            Current = Cost;
            Improved = true;
          } else {
            Set[Out] = Old;
          }
        }
      if (!Improved)
        break;
    }
  }
  std::vector<int> Colors;
  for (const int I : Set)
    Colors.push_back(C.Value[std::size_t(I)]);
  return Colors;
}

TAssignment Assign(const TRowWork& W, const std::vector<int>& Colors) {
  TAssignment Best;
  Best.Cost = std::numeric_limits<float>::max();
  TRowPlan Base;
  Base.Count = int(Colors.size());
  std::copy(Colors.begin(), Colors.end(), Base.Color.begin());
  const int N = Base.Count;
  // Every mask below leaves out at most one colour, so each pixel's nearest colour and its
  // nearest but that one answer them all; of equal distances the first colour wins, as a
  // search in colour order would choose.
  struct TNearest {
    float D[2];
    std::uint8_t K[2];
  };
  std::array<TNearest, RowPixels> Near;
  {
    std::array<const float*, MaxRowColors> D{};
    for (int K = 0; K < N; ++K)
      D[std::size_t(K)] = W.DistancesTo(Base.Color[std::size_t(K)]);
    for (int P = 0; P < RowPixels; ++P) {
      TNearest& Q = Near[std::size_t(P)];
      Q = {{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}, {0, 0}};
      for (int K = 0; K < N; ++K) {
        const float Dk = D[std::size_t(K)][P];
        if (Dk < Q.D[0]) {
          Q.D[1] = Q.D[0];
          Q.K[1] = Q.K[0];
          Q.D[0] = Dk;
          Q.K[0] = std::uint8_t(K);
        } else if (Dk < Q.D[1]) {
          Q.D[1] = Dk;
          Q.K[1] = std::uint8_t(K);
        }
      }
    }
  }
  // The nearest of pixel P's colours but Out (-1 for none).
  const auto NearestBut = [&](int P, int Out) {
    const TNearest& Q = Near[std::size_t(P)];
    // An Out of -1 matches no colour, so the nearest is returned; otherwise the runner-up stands
    // in only when the nearest is Out.
    const int I = Q.K[0] == Out ? 1 : 0;
    return std::pair<int, float>{Q.K[I], Q.D[I]};
  };

  const unsigned All = (1u << N) - 1;
  // Assigns each pixel its nearest colour but its cell's Out; returns the cost.
  // A cell's pixels on a line follow one another, so each run of them shares its Out.
  static_assert(Pixels % CellPixels == 0);
  const auto Fill = [&](TRowPlan& Plan, const std::array<int, Columns>& Out) {
    float Total = 0;
    // Pixel indices run line by line, so each step of CellPixels covers one cell on one line and
    // reads its Out once.
    for (int First = 0; First < RowPixels; First += CellPixels) {
      const int Skip = Out[std::size_t(CellOf(First))];
      for (int P = First; P < First + CellPixels; ++P) {
        const auto [K, D] = NearestBut(P, Skip);
        Plan.Pixel[std::size_t(P)] = std::uint8_t(K);
        Total += D;
      }
    }
    return Total;
  };
  const auto Consider = [&](const TCellMasks& Masks, const TRowPlan& Plan, float Cost,
                            bool NeedsPair, int X, int Y) {
    // Only a strictly cheaper plan replaces Best, so among equal costs the first tried is kept.
    if (Cost >= Best.Cost)
      return;
    if (NeedsPair) {
      // A pair plan counts only if both colours it may drop are among the two rarest, ranks 3 and
      // up, and each still has two pixels after the fill.
      const TRanking R = Rank(Plan);
      if (R.Count[std::size_t(X)] < 2 || R.Count[std::size_t(Y)] < 2 ||
          R.Rank[std::size_t(X)] < 3 || R.Rank[std::size_t(Y)] < 3)
        return;
    }
    Best.Plan = Plan;
    Best.Allowed = Masks;
    Best.Cost = Cost;
  };

  TCellMasks Masks;
  std::array<int, Columns> Out;
  // Fewer than five colours: one plan, every cell allowed every colour.
  if (N < MaxRowColors) {
    Masks.fill(All);
    Out.fill(-1);
    TRowPlan Plan = Base;
    const float Cost = Fill(Plan, Out);
    Consider(Masks, Plan, Cost, false, 0, 0);
    return Best;
  }
  // Per cell, the cost of leaving out each colour.
  std::array<std::array<float, MaxRowColors>, Columns> Without{};
  // Without[C][X]: the cell's cost, over all its lines, when X is barred from it.
  for (int C = 0; C < Columns; ++C)
    for (int X = 0; X < N; ++X) {
      float Total = 0;
      for (int L = 0; L < LinesPerRow; ++L)
        for (int I = 0; I < CellPixels; ++I)
          Total += NearestBut(L * Pixels + C * CellPixels + I, X).second;
      Without[std::size_t(C)][std::size_t(X)] = Total;
    }
  for (int X = 0; X < N; ++X)
    for (int Y = X + 1; Y < N; ++Y) {
      for (int C = 0; C < Columns; ++C) {
        // Each cell drops whichever of X and Y costs it less, X on a tie; the mask bars just that
        // one.
        Out[std::size_t(C)] =
            Without[std::size_t(C)][std::size_t(X)] <= Without[std::size_t(C)][std::size_t(Y)] ? X
                                                                                               : Y;
        Masks[std::size_t(C)] = All & ~(1u << Out[std::size_t(C)]);
      }
      TRowPlan Plan = Base;
      const float Cost = Fill(Plan, Out);
      Consider(Masks, Plan, Cost, true, X, Y);
    }
  // Four of the five, without any rule per cell.
  for (int X = 0; X < N; ++X) {
    Masks.fill(All & ~(1u << X));
    // Here Out is the same X in every cell, so X goes unused in the row while the plan's Count
    // stays five.
    Out.fill(X);
    TRowPlan Plan = Base;
    const float Cost = Fill(Plan, Out);
    Consider(Masks, Plan, Cost, false, 0, 0);
  }
  return Best;
}

// Count + 1 are sorted because Value itself, at distance 0, is among the nearest and is skipped;
// ties fall to the lower value, so the list is repeatable. With Count 4, five are sorted and the
// first four other than Value returned.
std::vector<int> NearValues(const TPaletteModel& Palette, int Value, int Count) {
  std::array<int, ColorValues> Order;
  std::iota(Order.begin(), Order.end(), 0);
  const TLab& From = Palette.Lab[std::size_t(Value)];
  const auto Closer = [&](int A, int B) {
    const float Da = DeltaESquared(From, Palette.Lab[std::size_t(A)]);
    const float Db = DeltaESquared(From, Palette.Lab[std::size_t(B)]);
    return Da != Db ? Da < Db : A < B;
  };
  const int Sorted = std::min(Count + 1, ColorValues);
  std::partial_sort(Order.begin(), Order.begin() + Sorted, Order.end(), Closer);
  std::vector<int> Near;
  for (int I = 0; I < Sorted && int(Near.size()) < Count; ++I)
    if (Order[std::size_t(I)] != Value)
      Near.push_back(Order[std::size_t(I)]);
  return Near;
}

// Hill climbing over the colours: each colour in turn tries its Neighbours nearest values not
// already in the set, and each trial is laid out anew by Assign and scored by Judge.
TAssignment Polish(const TRowWork& W, TAssignment Start, TJudge Judge, int Neighbours, int Rounds) {
  if (Start.Plan.Count == 0)
    return Start;
  float Current = Judge(W, Start);
  std::vector<int> Colors(Start.Plan.Color.begin(), Start.Plan.Color.begin() + Start.Plan.Count);
  for (int Round = 0; Round < Rounds; ++Round) {
    bool Improved = false;
    for (std::size_t I = 0; I < Colors.size(); ++I)
      for (const int V : NearValues(W.Palette, Colors[I], Neighbours)) {
        if (std::find(Colors.begin(), Colors.end(), V) != Colors.end())
          continue;
        std::vector<int> Trial = Colors;
        Trial[I] = V;
        const TAssignment Assigned = Assign(W, Trial);
        // An empty plan means Assign accepted no layout for the trial, so it is passed over.
        if (Assigned.Plan.Count == 0)
          continue;
        // A gain above 1e-3 is taken at once and the search moves on to the next colour with the
        // new set; a round without any gain ends it.
        if (const float Cost = Judge(W, Assigned); Cost + 1e-3f < Current) {
          Current = Cost;
          Colors = Trial;
          Start = Assigned;
          Improved = true;
          break;
        }
      }
    if (!Improved)
      break;
  }
  return Start;
}

// Each colour moves to whichever of the ten values nearest its pixels' mean Lab lowers their
// summed distance most, with the pixels left where they are.
std::vector<int> Refit(const TRowWork& W, const TRowPlan& Plan) {
  constexpr int Candidates = 10;
  std::vector<int> Colors;
  for (int K = 0; K < Plan.Count; ++K) {
    TLab Mean;
    int N = 0;
    for (int P = 0; P < RowPixels; ++P)
      if (Plan.Pixel[std::size_t(P)] == K) {
        Mean.L += W.Lab[std::size_t(P)].L;
        Mean.A += W.Lab[std::size_t(P)].A;
        Mean.B += W.Lab[std::size_t(P)].B;
        ++N;
      }
    // A colour with no pixels keeps its value.
    if (N == 0) {
      Colors.push_back(Plan.Color[std::size_t(K)]);
      continue;
    }
    Mean = {Mean.L / float(N), Mean.A / float(N), Mean.B / float(N)};
    std::array<int, ColorValues> Order;
    std::iota(Order.begin(), Order.end(), 0);
    std::partial_sort(Order.begin(), Order.begin() + Candidates, Order.end(), [&](int A, int B) {
      const float Da = DeltaESquared(Mean, W.Palette.Lab[std::size_t(A)]);
      const float Db = DeltaESquared(Mean, W.Palette.Lab[std::size_t(B)]);
      return Da != Db ? Da < Db : A < B;
    });
    // Starting from the old value with an unbounded cost, the first free candidate always beats
    // it; values taken by earlier colours are skipped, and the old value stays only when all ten
    // are taken.
    int Best = Plan.Color[std::size_t(K)];
    float BestCost = std::numeric_limits<float>::max();
    for (int I = 0; I < Candidates; ++I) {
      const int V = Order[std::size_t(I)];
      if (std::find(Colors.begin(), Colors.end(), V) != Colors.end())
        continue;
      float Cost = 0;
      for (int P = 0; P < RowPixels; ++P)
        if (Plan.Pixel[std::size_t(P)] == K)
          Cost += W.Distance(P, V);
      if (Cost < BestCost) {
        BestCost = Cost;
        Best = V;
      }
    }
    Colors.push_back(Best);
  }
  return Colors;
}

} // namespace quorvel::fit
