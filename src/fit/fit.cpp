// The fit: any picture in, the closest picture the character mode shows exactly out.
//
// What the row-by-row conversion does with a character row decides everything here. A row is
// converted as a picture of its own: its colours are ranked by their number of Atari pixels
// (the left pixel of each pair), the most first, of equal numbers the one seen first (line by
// line from the top, each from the left); ranks 0-3 take the bit pairs 00, 01, 10, 11 and with
// them COLBK, COLPF0, COLPF1, COLPF2; rank 4 shows only in inverse cells, through COLPF3,
// where it replaces rank 3. A colour of a single Atari pixel gets no register at all. So a row
// the conversion shows exactly has at most five colours, each of at least two Atari pixels,
// and with five no cell holds both of the two rarest.
//
// The viewer reloads the registers between lines under a budget: before the first pixel of a
// row's first line it has time for three writes when the character set changes there, so a
// register may change on that line only for at most three registers shown on it; the others
// are written on the lines after it or, where the line before did not show them, earlier.

#include "fit/fit.h"

#include "atari/register_schedule.h"
#include "color/atari_palette.h"
#include "color/color_table.h"
#include "color/tv_palettes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quorvel {

namespace {

using fit::AtariWidth;
using fit::Cells;
using fit::LinesPerRow;
using fit::Rows;

constexpr int Values = fit::ColorValues;
constexpr int MaxColors = 5;
constexpr int RowPixels = AtariWidth * LinesPerRow;
constexpr int CellPixels = 4;
// Registers that may change on a row's first line: its budget, less one for a character set
// that changes there too.
constexpr int FirstLineChanges = atari::WritesBeforePixels(0) - 1;

// The even colour value nearest to Lab, halved.
int NearestValue(const TPaletteModel& Palette, const TLab& Lab, float* Distance = nullptr) {
  int Best = 0;
  float BestD = std::numeric_limits<float>::max();
  for (int V = 0; V < Values; ++V) {
    const float D = DeltaESquared(Lab, Palette.Lab[std::size_t(V)]);
    if (D < BestD) {
      BestD = D;
      Best = V;
    }
  }
  if (Distance != nullptr)
    *Distance = std::sqrt(BestD);
  return Best;
}

int CellOf(int P) {
  return (P % AtariWidth) / CellPixels;
}

// One character row: up to five colours (indices into the palette model) and the colour of
// every Atari pixel as a number 0-4 into them, line by line.
struct TRowPlan {
  int Count = 0;
  std::array<int, MaxColors> Color{};
  std::array<std::uint8_t, RowPixels> Pixel{};
};

struct TRanking {
  std::array<int, MaxColors> Count{};
  std::array<int, MaxColors> Rank{};   // of each colour
  std::array<int, MaxColors> ByRank{}; // colour of each rank
};

TRanking Rank(const TRowPlan& Plan) {
  TRanking R;
  std::array<int, MaxColors> First;
  First.fill(RowPixels);
  for (int P = 0; P < RowPixels; ++P) {
    const int K = Plan.Pixel[std::size_t(P)];
    ++R.Count[std::size_t(K)];
    First[std::size_t(K)] = std::min(First[std::size_t(K)], P);
  }
  std::iota(R.ByRank.begin(), R.ByRank.begin() + Plan.Count, 0);
  std::sort(R.ByRank.begin(), R.ByRank.begin() + Plan.Count, [&](int A, int B) {
    if (R.Count[std::size_t(A)] != R.Count[std::size_t(B)])
      return R.Count[std::size_t(A)] > R.Count[std::size_t(B)];
    return First[std::size_t(A)] < First[std::size_t(B)];
  });
  for (int I = 0; I < Plan.Count; ++I)
    R.Rank[std::size_t(R.ByRank[std::size_t(I)])] = I;
  return R;
}

// Drops the colours no pixel uses.
void Compact(TRowPlan& Plan) {
  std::array<int, MaxColors> Count{};
  for (const std::uint8_t K : Plan.Pixel)
    ++Count[K];
  std::array<int, MaxColors> Map{};
  int N = 0;
  for (int K = 0; K < Plan.Count; ++K)
    if (Count[std::size_t(K)] > 0) {
      Map[std::size_t(K)] = N;
      Plan.Color[std::size_t(N++)] = Plan.Color[std::size_t(K)];
    }
  Plan.Count = N;
  for (std::uint8_t& K : Plan.Pixel)
    K = std::uint8_t(Map[K]);
}

using TCellMasks = std::array<unsigned, Cells>;

TCellMasks CellColors(const TRowPlan& Plan) {
  TCellMasks Masks{};
  for (int P = 0; P < RowPixels; ++P)
    Masks[std::size_t(CellOf(P))] |= 1u << Plan.Pixel[std::size_t(P)];
  return Masks;
}

// The work on one row: its target pixels, the distances to the palette.
struct TRowWork {
  const TPaletteModel& Palette;
  std::array<TLab, RowPixels> Lab{};
  std::array<TRgbF, RowPixels> Rgb{};
  std::array<std::uint8_t, RowPixels> Floor{};
  // The target low-passed over the whole picture: what a diffused row should look like.
  std::array<TRgbF, RowPixels> Smooth{};

  float Distance(int P, int Value) const {
    return DeltaE(Lab[std::size_t(P)], Palette.Lab[std::size_t(Value)]);
  }
  // The colour of Allowed (a mask over the plan's colours) nearest to pixel P.
  int Nearest(const TRowPlan& Plan, int P, unsigned Allowed) const {
    int Best = -1;
    float BestD = std::numeric_limits<float>::max();
    for (int K = 0; K < Plan.Count; ++K)
      if ((Allowed >> K) & 1u) {
        const float D = Distance(P, Plan.Color[std::size_t(K)]);
        if (D < BestD) {
          BestD = D;
          Best = K;
        }
      }
    return Best;
  }
};

// Five colours (or fewer) for a row, nearest colours first: a greedy choice over the groups of
// pixels that share their nearest palette colour, then single swaps while any lowers the sum
// of delta-E.
std::vector<int> ChooseColors(const TRowWork& W) {
  std::array<int, Values> Members{};
  std::array<TRgbF, Values> Sum{};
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
  for (int V = 0; V < Values; ++V)
    if (Members[std::size_t(V)] > 0) {
      const float N = float(Members[std::size_t(V)]);
      const TRgbF& S = Sum[std::size_t(V)];
      Groups.push_back({RgbToLab({S.R / N, S.G / N, S.B / N}), N, V});
    }
  if (Groups.size() <= std::size_t(MaxColors)) {
    std::vector<int> Colors;
    for (const TGroup& G : Groups)
      Colors.push_back(G.Value);
    return Colors;
  }
  // Distances of every group to every palette colour, once.
  std::vector<float> D(Groups.size() * Values);
  for (std::size_t G = 0; G < Groups.size(); ++G)
    for (int V = 0; V < Values; ++V)
      D[G * Values + std::size_t(V)] = DeltaE(Groups[G].Lab, W.Palette.Lab[std::size_t(V)]);
  const auto Cost = [&](const std::vector<int>& Colors) {
    float Total = 0;
    for (std::size_t G = 0; G < Groups.size(); ++G) {
      float Best = std::numeric_limits<float>::max();
      for (const int C : Colors)
        Best = std::min(Best, D[G * Values + std::size_t(C)]);
      Total += Groups[G].Weight * Best;
    }
    return Total;
  };
  std::vector<int> Colors;
  for (int I = 0; I < MaxColors; ++I) {
    int Best = 0;
    float BestCost = std::numeric_limits<float>::max();
    for (int V = 0; V < Values; ++V) {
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
  for (int Round = 0; Round < 3; ++Round) {
    bool Improved = false;
    for (std::size_t I = 0; I < Colors.size(); ++I)
      for (int V = 0; V < Values; ++V) {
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

// The palette values a row's colours are sought among: those among the three nearest to some
// pixel of the row. Their distances to every pixel are kept, pixel by pixel.
struct TCandidates {
  std::vector<int> Value;
  std::vector<float> D; // D[P * Count + I]: delta-E of pixel P to Value[I]
  int Count = 0;
  float At(int P, int I) const { return D[std::size_t(P) * std::size_t(Count) + std::size_t(I)]; }
};

TCandidates FindCandidates(const TRowWork& W) {
  std::array<bool, Values> Used{};
  for (int P = 0; P < RowPixels; ++P) {
    std::array<float, 3> Best;
    std::array<int, 3> Which{};
    Best.fill(std::numeric_limits<float>::max());
    for (int V = 0; V < Values; ++V) {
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
    for (const int V : Which)
      Used[std::size_t(V)] = true;
  }
  TCandidates C;
  for (int V = 0; V < Values; ++V)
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

// The sum of delta-E of the row in the chosen candidates, every pixel in its nearest. With five,
// the cells' rule counts too: one of two colours stays out of each cell, the best pair.
float SetCost(const TCandidates& C, const std::vector<int>& Set) {
  const int N = int(Set.size());
  std::array<float, Cells> Base{};
  std::array<std::array<float, MaxColors>, Cells> Extra{};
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
    if (N == MaxColors)
      Extra[std::size_t(Cell)][std::size_t(Which)] += Second - First;
  }
  float Total = 0;
  for (const float B : Base)
    Total += B;
  if (N < MaxColors)
    return Total;
  float BestPair = std::numeric_limits<float>::max();
  for (int X = 0; X < N; ++X)
    for (int Y = X + 1; Y < N; ++Y) {
      float Pair = 0;
      for (int Cell = 0; Cell < Cells; ++Cell)
        Pair += std::min(Extra[std::size_t(Cell)][std::size_t(X)],
                         Extra[std::size_t(Cell)][std::size_t(Y)]);
      BestPair = std::min(BestPair, Pair);
    }
  return Total + BestPair;
}

// K colours for the row as medoids among the candidates: built greedily, then single swaps
// while any lowers the sum, first without the cells' rule (cheap, with every pixel's nearest
// and second nearest at hand), then with it among the most used candidates.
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
  if (int(Set.size()) == MaxColors) {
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

// The same colours spread away from the row's mean: a palette that encloses the row's colours,
// so that error diffusion can mix any of them.
std::vector<int> Enclosing(const TRowWork& W, const std::vector<int>& Colors, float Spread) {
  TLab Mean;
  for (const TLab& L : W.Lab) {
    Mean.L += L.L;
    Mean.A += L.A;
    Mean.B += L.B;
  }
  Mean.L /= RowPixels;
  Mean.A /= RowPixels;
  Mean.B /= RowPixels;
  std::vector<int> Wide;
  for (const int C : Colors) {
    const TLab& L = W.Palette.Lab[std::size_t(C)];
    const TLab Far{Mean.L + Spread * (L.L - Mean.L), Mean.A + Spread * (L.A - Mean.A),
                   Mean.B + Spread * (L.B - Mean.B)};
    int Best = C;
    float BestD = std::numeric_limits<float>::max();
    for (int V = 0; V < Values; ++V) {
      const float D = DeltaESquared(Far, W.Palette.Lab[std::size_t(V)]);
      if (D < BestD && std::find(Wide.begin(), Wide.end(), V) == Wide.end()) {
        BestD = D;
        Best = V;
      }
    }
    Wide.push_back(Best);
  }
  return Wide;
}

// Colours for a row to be diffused. Diffusion shows mixtures of the colours a cell holds, so
// a set serves it as well as its mixtures (pairs in quarters, triples in equal parts) come
// close to the row seen from a little way off; a mixture of far colours counts worse by the
// grain it leaves, which the eye's low-pass only partly hides.
class TMixSearch {
public:
  explicit TMixSearch(const TRowWork& W) : W(W) {
    for (int L = 0; L < LinesPerRow; L += 2)
      for (int X = L % 4 / 2; X < AtariWidth; X += 2)
        Samples.push_back(RgbToLab(W.Smooth[std::size_t(L * AtariWidth + X)]));
    for (int P = 0; P < RowPixels; ++P)
      SmoothLab[std::size_t(P)] = RgbToLab(W.Smooth[std::size_t(P)]);
  }

  float Cost(const std::vector<int>& Set) const {
    std::vector<TMix> Mixes;
    AllMixes(Set, Mixes);
    float Total = 0;
    for (const TLab& S : Samples)
      Total += Nearest(Mixes, S, std::numeric_limits<float>::max());
    return Total;
  }

  // The best of the starting sets, then single swaps from the pool while any lowers the cost.
  // The pool: the colours among the few nearest to some of the row's smoothed pixels.
  std::vector<int> Search(const std::vector<std::vector<int>>& Starts) const {
    std::array<bool, Values> InPool{};
    for (const std::vector<int>& S : Starts)
      for (const int V : S)
        InPool[std::size_t(V)] = true;
    for (const TLab& S : Samples) {
      std::array<int, Values> Order;
      std::iota(Order.begin(), Order.end(), 0);
      std::partial_sort(Order.begin(), Order.begin() + PoolNearest, Order.end(), [&](int A, int B) {
        return DeltaESquared(S, W.Palette.Lab[std::size_t(A)]) <
               DeltaESquared(S, W.Palette.Lab[std::size_t(B)]);
      });
      for (int I = 0; I < PoolNearest; ++I)
        InPool[std::size_t(Order[std::size_t(I)])] = true;
    }
    std::vector<int> Best;
    float Current = std::numeric_limits<float>::max();
    for (const std::vector<int>& S : Starts)
      if (const float C = Cost(S); C < Current) {
        Current = C;
        Best = S;
      }
    std::vector<float> Without(Samples.size());
    std::vector<TMix> Kept, Added;
    for (int Round = 0; Round < 3; ++Round) {
      bool Improved = false;
      for (std::size_t Out = 0; Out < Best.size(); ++Out) {
        std::vector<int> Others = Best;
        Others.erase(Others.begin() + std::ptrdiff_t(Out));
        Kept.clear();
        AllMixes(Others, Kept);
        for (std::size_t I = 0; I < Samples.size(); ++I)
          Without[I] = Nearest(Kept, Samples[I], std::numeric_limits<float>::max());
        for (int In = 0; In < Values; ++In) {
          if (!InPool[std::size_t(In)] || std::find(Best.begin(), Best.end(), In) != Best.end())
            continue;
          Added.clear();
          AddMixes(Others, 0, In, Added);
          float C = 0;
          for (std::size_t I = 0; I < Samples.size() && C < Current; ++I)
            C += Nearest(Added, Samples[I], Without[I]);
          if (C + 1e-3f < Current) {
            Current = C;
            Best[Out] = In;
            Improved = true;
            break; // the others' mixes changed
          }
        }
      }
      if (!Improved)
        break;
    }
    return Best;
  }

  // Which colours each cell may use when diffusing five: one of a pair stays out of every
  // cell, the one whose loss the cell's mixtures miss least, the pair of the least total.
  TCellMasks CellMasks(const std::vector<int>& Set) const {
    const int N = int(Set.size());
    const unsigned All = (1u << N) - 1;
    TCellMasks Masks;
    Masks.fill(All);
    if (N < MaxColors)
      return Masks;
    std::array<std::array<float, MaxColors>, Cells> Missing{};
    std::vector<TMix> Mixes;
    for (int X = 0; X < N; ++X) {
      std::vector<int> Others = Set;
      Others.erase(Others.begin() + X);
      Mixes.clear();
      AllMixes(Others, Mixes);
      for (int P = 0; P < RowPixels; ++P)
        Missing[std::size_t(CellOf(P))][std::size_t(X)] +=
            Nearest(Mixes, SmoothLab[std::size_t(P)], std::numeric_limits<float>::max());
    }
    float Least = std::numeric_limits<float>::max();
    for (int X = 0; X < N; ++X)
      for (int Y = X + 1; Y < N; ++Y) {
        float Total = 0;
        for (const auto& M : Missing)
          Total += std::min(M[std::size_t(X)], M[std::size_t(Y)]);
        if (Total < Least) {
          Least = Total;
          for (int C = 0; C < Cells; ++C) {
            const auto& M = Missing[std::size_t(C)];
            Masks[std::size_t(C)] = All & ~(1u << (M[std::size_t(X)] <= M[std::size_t(Y)] ? X : Y));
          }
        }
      }
    return Masks;
  }

private:
  static constexpr float Grain = 0.1f;
  static constexpr int PoolNearest = 4;
  struct TMix {
    TLab Lab;
    float Grain;
  };

  // The mixtures of With and the colours of Set from First on: With alone, with one of them in
  // quarters, with two in equal parts.
  void AddMixes(const std::vector<int>& Set, std::size_t First, int With,
                std::vector<TMix>& Mixes) const {
    const auto& Rgb = W.Palette.Rgb;
    const auto& Lab = W.Palette.Lab;
    const TRgbF& A = Rgb[std::size_t(With)];
    Mixes.push_back({Lab[std::size_t(With)], 0});
    for (std::size_t J = First; J < Set.size(); ++J) {
      const TRgbF& B = Rgb[std::size_t(Set[J])];
      const float D = DeltaE(Lab[std::size_t(With)], Lab[std::size_t(Set[J])]);
      for (const float R : {0.25f, 0.5f, 0.75f})
        Mixes.push_back(
            {RgbToLab({A.R + R * (B.R - A.R), A.G + R * (B.G - A.G), A.B + R * (B.B - A.B)}),
             Grain * std::sqrt(R * (1 - R)) * D});
      for (std::size_t K = J + 1; K < Set.size(); ++K) {
        const TRgbF& C = Rgb[std::size_t(Set[K])];
        const float E = DeltaE(Lab[std::size_t(With)], Lab[std::size_t(Set[K])]);
        const float F = DeltaE(Lab[std::size_t(Set[J])], Lab[std::size_t(Set[K])]);
        Mixes.push_back(
            {RgbToLab({(A.R + B.R + C.R) / 3, (A.G + B.G + C.G) / 3, (A.B + B.B + C.B) / 3}),
             Grain * std::sqrt((D * D + E * E + F * F) / 9)});
      }
    }
  }
  void AllMixes(const std::vector<int>& Set, std::vector<TMix>& Mixes) const {
    for (std::size_t I = 0; I < Set.size(); ++I)
      AddMixes(Set, I + 1, Set[I], Mixes);
  }
  // The least cost of a sample among the mixtures, or Best if none is below it.
  static float Nearest(const std::vector<TMix>& Mixes, const TLab& S, float Best) {
    for (const TMix& M : Mixes) {
      if (M.Grain >= Best)
        continue;
      const float Reach = Best - M.Grain;
      const float D2 = DeltaESquared(S, M.Lab);
      if (D2 < Reach * Reach)
        Best = std::sqrt(D2) + M.Grain;
    }
    return Best;
  }

  const TRowWork& W;
  std::vector<TLab> Samples;
  std::array<TLab, RowPixels> SmoothLab{};
};

// Every pixel in its nearest colour of its cell's allowed ones, and the cells' allowed colours:
// with five colours, each cell leaves out one of the pair that will be the two rarest; the pair
// and each cell's choice are those of the least delta-E for which the pair does come out
// rarest. With four or fewer, every cell may use every colour.
struct TAssignment {
  TRowPlan Plan;
  TCellMasks Allowed{};
  float Cost = 0;
};

TAssignment Assign(const TRowWork& W, const std::vector<int>& Colors) {
  TAssignment Best;
  Best.Cost = std::numeric_limits<float>::max();
  TRowPlan Base;
  Base.Count = int(Colors.size());
  std::copy(Colors.begin(), Colors.end(), Base.Color.begin());
  const int N = Base.Count;
  std::vector<float> D(std::size_t(RowPixels) * std::size_t(N));
  for (int P = 0; P < RowPixels; ++P)
    for (int K = 0; K < N; ++K)
      D[std::size_t(P * N + K)] = W.Distance(P, Base.Color[std::size_t(K)]);

  const unsigned All = (1u << N) - 1;
  // Assigns with the given mask per cell choice; returns the cost.
  const auto Fill = [&](TRowPlan& Plan, const TCellMasks& Masks) {
    float Total = 0;
    for (int P = 0; P < RowPixels; ++P) {
      const unsigned M = Masks[std::size_t(CellOf(P))];
      int BestK = 0;
      float BestD = std::numeric_limits<float>::max();
      for (int K = 0; K < N; ++K)
        if (((M >> K) & 1u) && D[std::size_t(P * N + K)] < BestD) {
          BestD = D[std::size_t(P * N + K)];
          BestK = K;
        }
      Plan.Pixel[std::size_t(P)] = std::uint8_t(BestK);
      Total += BestD;
    }
    return Total;
  };
  const auto Consider = [&](const TCellMasks& Masks, const TRowPlan& Plan, float Cost,
                            bool NeedsPair, int X, int Y) {
    if (Cost >= Best.Cost)
      return;
    if (NeedsPair) {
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
  if (N < MaxColors) {
    Masks.fill(All);
    TRowPlan Plan = Base;
    const float Cost = Fill(Plan, Masks);
    Consider(Masks, Plan, Cost, false, 0, 0);
    return Best;
  }
  // Per cell, the cost of leaving out each colour.
  std::array<std::array<float, MaxColors>, Cells> Without{};
  for (int C = 0; C < Cells; ++C)
    for (int X = 0; X < N; ++X) {
      float Total = 0;
      for (int L = 0; L < LinesPerRow; ++L)
        for (int I = 0; I < CellPixels; ++I) {
          const int P = L * AtariWidth + C * CellPixels + I;
          float BestD = std::numeric_limits<float>::max();
          for (int K = 0; K < N; ++K)
            if (K != X)
              BestD = std::min(BestD, D[std::size_t(P * N + K)]);
          Total += BestD;
        }
      Without[std::size_t(C)][std::size_t(X)] = Total;
    }
  for (int X = 0; X < N; ++X)
    for (int Y = X + 1; Y < N; ++Y) {
      for (int C = 0; C < Cells; ++C)
        Masks[std::size_t(C)] = All & ~(1u << (Without[std::size_t(C)][std::size_t(X)] <=
                                                       Without[std::size_t(C)][std::size_t(Y)]
                                                   ? X
                                                   : Y));
      TRowPlan Plan = Base;
      const float Cost = Fill(Plan, Masks);
      Consider(Masks, Plan, Cost, true, X, Y);
    }
  // Four of the five, without any rule per cell.
  for (int X = 0; X < N; ++X) {
    Masks.fill(All & ~(1u << X));
    TRowPlan Plan = Base;
    const float Cost = Fill(Plan, Masks);
    Consider(Masks, Plan, Cost, false, 0, 0);
  }
  return Best;
}

// The palette colour of least total delta-E for the pixels of each of the plan's colours,
// sought among the colours nearest to their mean.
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
    if (N == 0) {
      Colors.push_back(Plan.Color[std::size_t(K)]);
      continue;
    }
    Mean = {Mean.L / float(N), Mean.A / float(N), Mean.B / float(N)};
    std::array<int, Values> Order;
    std::iota(Order.begin(), Order.end(), 0);
    std::partial_sort(Order.begin(), Order.begin() + Candidates, Order.end(), [&](int A, int B) {
      const float Da = DeltaESquared(Mean, W.Palette.Lab[std::size_t(A)]);
      const float Db = DeltaESquared(Mean, W.Palette.Lab[std::size_t(B)]);
      return Da != Db ? Da < Db : A < B;
    });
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

// The registers' values as the viewer holds them between rows: the value of each register on
// the last row that showed it; 0 before any did.
using THeld = std::array<int, atari::ColorRegisters>;

// Whether the row's first line shows more changed registers than its budget allows; when it
// does, the colours that must leave that line.
unsigned FirstLineExcess(const TRowPlan& Plan, const TRanking& R, const THeld& Held) {
  std::array<int, MaxColors> OnFirst{};
  for (int P = 0; P < AtariWidth; ++P)
    ++OnFirst[Plan.Pixel[std::size_t(P)]];
  std::vector<int> Changed;
  for (int K = 0; K < Plan.Count; ++K)
    if (OnFirst[std::size_t(K)] > 0 &&
        Held[std::size_t(R.Rank[std::size_t(K)])] != 2 * Plan.Color[std::size_t(K)])
      Changed.push_back(K);
  if (int(Changed.size()) <= FirstLineChanges)
    return 0;
  std::stable_sort(Changed.begin(), Changed.end(),
                   [&](int A, int B) { return OnFirst[std::size_t(A)] > OnFirst[std::size_t(B)]; });
  unsigned Excess = 0;
  for (std::size_t I = std::size_t(FirstLineChanges); I < Changed.size(); ++I)
    Excess |= 1u << Changed[I];
  return Excess;
}

// Moves pixel P to the nearest colour of Candidates already in its cell, or else to the
// nearest of Fallback.
void Move(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Cell, int P, unsigned Candidates,
          unsigned Fallback) {
  const unsigned InCell = Cell[std::size_t(CellOf(P))] & Candidates;
  const int K = W.Nearest(Plan, P, InCell != 0 ? InCell : Fallback);
  if (K >= 0)
    Plan.Pixel[std::size_t(P)] = std::uint8_t(K);
}

// Makes the row one the conversion shows exactly and the viewer without a deferred write,
// changing as few pixels as it can; a row it cannot settle that way keeps four colours and one
// colour on its first line, which always fits.
void Legalize(const TRowWork& W, TRowPlan& Plan, const THeld& Held, bool FirstRow) {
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
    if (Plan.Count == MaxColors) {
      const int X = R.ByRank[4], Y = R.ByRank[3];
      const unsigned Pair = (1u << X) | (1u << Y);
      for (int C = 0; C < Cells; ++C) {
        if ((Cell[std::size_t(C)] & Pair) != Pair)
          continue;
        // The one of the two with fewer pixels in the cell leaves it.
        int InX = 0, InY = 0;
        for (int L = 0; L < LinesPerRow; ++L)
          for (int I = 0; I < CellPixels; ++I) {
            const int K = Plan.Pixel[std::size_t(L * AtariWidth + C * CellPixels + I)];
            InX += K == X ? 1 : 0;
            InY += K == Y ? 1 : 0;
          }
        const int Leaving = InX <= InY ? X : Y;
        for (int L = 0; L < LinesPerRow; ++L)
          for (int I = 0; I < CellPixels; ++I) {
            const int P = L * AtariWidth + C * CellPixels + I;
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
    const unsigned Excess = FirstLineExcess(Plan, R, Held);
    if (Excess == 0)
      return;
    // Registers of the two rarest never share a cell; the three most frequent may go anywhere.
    unsigned Free = 0;
    for (int I = 0; I < std::min(Plan.Count, 3); ++I)
      Free |= 1u << R.ByRank[std::size_t(I)];
    for (int P = 0; P < AtariWidth; ++P)
      if ((Excess >> Plan.Pixel[std::size_t(P)]) & 1u)
        Move(W, Plan, Cell, P, All & ~Excess, Free & ~Excess);
  }

  // The way that always fits: the rarest of five goes, and the first line takes the most
  // frequent colour, whose register then is the only one that line shows.
  Compact(Plan);
  if (Plan.Count == MaxColors) {
    const TRanking R = Rank(Plan);
    const int X = R.ByRank[4];
    const unsigned Others = ((1u << MaxColors) - 1) & ~(1u << X);
    for (int P = 0; P < RowPixels; ++P)
      if (Plan.Pixel[std::size_t(P)] == X)
        Plan.Pixel[std::size_t(P)] = std::uint8_t(W.Nearest(Plan, P, Others));
    Compact(Plan);
  }
  const int Top = Rank(Plan).ByRank[0];
  if (!FirstRow)
    for (int P = 0; P < AtariWidth; ++P)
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

// 8 x 8 ordered dithering thresholds, 0-63.
constexpr std::array<std::uint8_t, 64> Bayer{
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

int NearestLab(const TPaletteModel& Palette, const TRowPlan& Plan, const TLab& Lab,
               unsigned Allowed) {
  int Best = 0;
  float BestD = std::numeric_limits<float>::max();
  for (int K = 0; K < Plan.Count; ++K)
    if ((Allowed >> K) & 1u) {
      const float D = DeltaESquared(Lab, Palette.Lab[std::size_t(Plan.Color[std::size_t(K)])]);
      if (D < BestD) {
        BestD = D;
        Best = K;
      }
    }
  return Best;
}

void OrderedDither(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Allowed) {
  // The threshold's amplitude follows the spacing of the row's colours: the mean distance from
  // each to its nearest neighbour.
  float Spacing = 0;
  for (int K = 0; K < Plan.Count; ++K) {
    float Nearest = 255;
    const TRgbF& A = W.Palette.Rgb[std::size_t(Plan.Color[std::size_t(K)])];
    for (int J = 0; J < Plan.Count; ++J)
      if (J != K) {
        const TRgbF& B = W.Palette.Rgb[std::size_t(Plan.Color[std::size_t(J)])];
        Nearest =
            std::min(Nearest, std::sqrt(((A.R - B.R) * (A.R - B.R) + (A.G - B.G) * (A.G - B.G) +
                                         (A.B - B.B) * (A.B - B.B)) /
                                        3));
      }
    Spacing += Nearest;
  }
  Spacing = Plan.Count > 1 ? std::min(64.0f, Spacing / float(Plan.Count)) : 0;
  for (int P = 0; P < RowPixels; ++P) {
    // A row is as high as the matrix, so its lines are the matrix's.
    const int X = P % AtariWidth, Y = P / AtariWidth;
    const float T = (float(Bayer[std::size_t(Y * 8 + X % 8)]) + 0.5f) / 64 - 0.5f;
    const TRgbF& C = W.Rgb[std::size_t(P)];
    const TRgbF V{C.R + T * Spacing, C.G + T * Spacing, C.B + T * Spacing};
    Plan.Pixel[std::size_t(P)] =
        std::uint8_t(NearestLab(W.Palette, Plan, RgbToLab(V), Allowed[std::size_t(CellOf(P))]));
  }
}

// Floyd-Steinberg in serpentine order inside each cell's allowed colours, the error in sRGB.
// Carry holds the error that reaches the row's first line from the row above; the error of
// the row's last line is left in Below.
void DiffusionDither(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Allowed,
                     const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below) {
  std::vector<TRgbF> Error(std::size_t(RowPixels + AtariWidth));
  for (int X = 0; X < AtariWidth; ++X)
    Error[std::size_t(X)] = Carry[std::size_t(X)];
  for (int L = 0; L < LinesPerRow; ++L) {
    const bool Left = L % 2 == 0;
    for (int I = 0; I < AtariWidth; ++I) {
      const int X = Left ? I : AtariWidth - 1 - I;
      const int P = L * AtariWidth + X;
      const TRgbF& C = W.Rgb[std::size_t(P)];
      const TRgbF& E = Error[std::size_t(P)];
      const TRgbF V{std::clamp(C.R + E.R, 0.0f, 255.0f), std::clamp(C.G + E.G, 0.0f, 255.0f),
                    std::clamp(C.B + E.B, 0.0f, 255.0f)};
      const int K = NearestLab(W.Palette, Plan, RgbToLab(V), Allowed[std::size_t(CellOf(P))]);
      Plan.Pixel[std::size_t(P)] = std::uint8_t(K);
      const TRgbF& S = W.Palette.Rgb[std::size_t(Plan.Color[std::size_t(K)])];
      const TRgbF D{V.R - S.R, V.G - S.G, V.B - S.B};
      const int Step = Left ? 1 : -1;
      const auto Spread = [&](int Dx, int Dy, float Weight) {
        const int Nx = X + Dx * Step;
        if (Nx < 0 || Nx >= AtariWidth)
          return;
        TRgbF& T = Error[std::size_t((L + Dy) * AtariWidth + Nx)];
        T.R += D.R * Weight;
        T.G += D.G * Weight;
        T.B += D.B * Weight;
      };
      Spread(1, 0, 7 / 16.0f);
      Spread(-1, 1, 3 / 16.0f);
      Spread(0, 1, 5 / 16.0f);
      Spread(1, 1, 1 / 16.0f);
    }
  }
  for (int X = 0; X < AtariWidth; ++X)
    Below[std::size_t(X)] = Error[std::size_t(RowPixels + X)];
}

// How far the row looks from the target from a little way off: both low-passed within the row.
float LowPassCost(const TRowWork& W, const TRowPlan& Plan) {
  std::vector<TRgbF> Target(W.Rgb.begin(), W.Rgb.end()), Shown(RowPixels);
  for (int P = 0; P < RowPixels; ++P)
    Shown[std::size_t(P)] = W.Palette.Rgb[std::size_t(Plan.Color[Plan.Pixel[std::size_t(P)]])];
  return float(LowPassMeanDeltaE(Target, Shown, AtariWidth, LinesPerRow));
}

// The error the row's last line leaves for the row below, once the row is settled.
void LastLineError(const TRowWork& W, const TRowPlan& Plan, std::vector<TRgbF>& Below) {
  std::fill(Below.begin(), Below.end(), TRgbF{});
  for (int X = 0; X < AtariWidth; ++X) {
    const int P = (LinesPerRow - 1) * AtariWidth + X;
    const TRgbF& C = W.Rgb[std::size_t(P)];
    const TRgbF& S = W.Palette.Rgb[std::size_t(Plan.Color[Plan.Pixel[std::size_t(P)]])];
    const TRgbF D{(C.R - S.R) / 2, (C.G - S.G) / 2, (C.B - S.B) / 2};
    Below[std::size_t(X)] = D;
  }
}

TRowPlan FitRow(const TRowWork& W, const TFitOptions& Options, const THeld& Held, bool FirstRow,
                std::vector<TRgbF>& Carry) {
  // Colours and cells for the undithered row, refined on the pixels they won while that helps.
  // Several starts: the greedy choice and, where the undithered row is what shows, medoids of
  // five and of four colours; each refined, the least delta-E kept.
  std::vector<std::vector<int>> Starts{ChooseColors(W)};
  if (Options.Dither != TFitDither::Diffusion) {
    const TCandidates Candidates = FindCandidates(W);
    Starts.push_back(Medoids(Candidates, MaxColors));
    Starts.push_back(Medoids(Candidates, MaxColors - 1));
  }
  TAssignment Best;
  Best.Cost = std::numeric_limits<float>::max();
  for (const std::vector<int>& Start : Starts) {
    TAssignment Refined = Assign(W, Start);
    for (int Round = 0; Round < 6; ++Round) {
      const TAssignment Next = Assign(W, Refit(W, Refined.Plan));
      if (Next.Cost + 1e-3f >= Refined.Cost)
        break;
      Refined = Next;
    }
    if (Refined.Cost < Best.Cost)
      Best = Refined;
  }

  TRowPlan Plan = Best.Plan;
  std::vector<TRgbF> Below(AtariWidth);
  switch (Options.Dither) {
  case TFitDither::None:
    break;
  case TFitDither::Ordered:
    OrderedDither(W, Plan, Best.Allowed);
    break;
  case TFitDither::Diffusion: {
    // The nearest colours, the same spread ever wider, and the colours whose mixtures best
    // cover the row, each diffused; the row keeps what looks closest from a little way off,
    // undithered included.
    float BestCost = LowPassCost(W, Plan);
    bool Dithered = false;
    std::vector<std::vector<int>> Sets;
    const std::vector<int> Near = Refit(W, Best.Plan);
    for (const float Spread : {1.0f, 1.35f, 1.7f, 2.1f})
      Sets.push_back(Spread == 1.0f ? Near : Enclosing(W, Near, Spread));
    const TMixSearch Mixtures(W);
    Sets.push_back(Mixtures.Search(Sets));
    // Each set with the cells' colours chosen for the nearest colours and for the mixtures.
    for (const std::vector<int>& Wide : Sets) {
      const TAssignment Cells = Assign(W, Wide);
      if (Cells.Plan.Count == 0)
        continue;
      for (const TCellMasks& Allowed : {Cells.Allowed, Mixtures.CellMasks(Wide)}) {
        TRowPlan Candidate = Cells.Plan;
        if (Candidate.Count != int(Wide.size()) && Allowed != Cells.Allowed)
          continue;
        std::vector<TRgbF> CandidateBelow(AtariWidth);
        DiffusionDither(W, Candidate, Allowed, Carry, CandidateBelow);
        const float Cost = LowPassCost(W, Candidate);
        if (Cost < BestCost) {
          BestCost = Cost;
          Plan = Candidate;
          Below = CandidateBelow;
          Dithered = true;
        }
      }
    }
    if (!Dithered)
      LastLineError(W, Plan, Below);
    break;
  }
  }
  Legalize(W, Plan, Held, FirstRow);
  Carry = Below;
  return Plan;
}

} // namespace

TPaletteModel MakePalette(TFitPalette Choice) {
  TPaletteModel Model;
  const std::array<TColor, 256>& Shown = ShownPalette(Choice);
  for (int I = 0; I < Values; ++I) {
    Model.Rgb[std::size_t(I)] = ToRgbF(Shown[std::size_t(2 * I)]);
    Model.Lab[std::size_t(I)] = RgbToLab(Model.Rgb[std::size_t(I)]);
  }
  std::array<bool, Values> Found{};
  for (int V = 0; V < 256; ++V) {
    const int Value = AtariColorOf(RgbToAtari(AtariPalette[std::size_t(V)]));
    if (!Found[std::size_t(Value / 2)]) {
      Found[std::size_t(Value / 2)] = true;
      Model.Emit[std::size_t(Value / 2)] = AtariPalette[std::size_t(V)];
    }
  }
  return Model;
}

const std::array<TColor, 256>& ShownPalette(TFitPalette Palette) {
  switch (Palette) {
  case TFitPalette::Ntsc:
    return NtscPalette;
  case TFitPalette::Program:
    return AtariPalette;
  case TFitPalette::Pal:
    break;
  }
  return PalPalette;
}

TRgbF ToRgbF(TColor Color) {
  return {float(Color & 0xFF), float((Color >> 8) & 0xFF), float((Color >> 16) & 0xFF)};
}

std::vector<TRgbF> NearestColors(const std::vector<TRgbF>& Pixels, TFitPalette Choice) {
  const TPaletteModel Palette = MakePalette(Choice);
  std::vector<TRgbF> Nearest(Pixels.size());
  for (std::size_t I = 0; I < Pixels.size(); ++I)
    Nearest[I] = Palette.Rgb[std::size_t(NearestValue(Palette, RgbToLab(Pixels[I])))];
  return Nearest;
}

std::vector<TRgbF> AtariPixels(const TBitmap& Screen) {
  std::vector<TRgbF> Pixels(std::size_t(AtariWidth) * fit::Height);
  for (int Y = 0; Y < std::min(Screen.Height(), fit::Height); ++Y)
    for (int X = 0; X < AtariWidth && 2 * X + 1 < Screen.Width(); ++X) {
      const TRgbF A = ToRgbF(Screen.Pixel(2 * X, Y)), B = ToRgbF(Screen.Pixel(2 * X + 1, Y));
      Pixels[std::size_t(Y) * AtariWidth + std::size_t(X)] = {(A.R + B.R) / 2, (A.G + B.G) / 2,
                                                              (A.B + B.B) / 2};
    }
  return Pixels;
}

TFitResult Fit(const TBitmap& Picture, const TFitOptions& Options) {
  const TPaletteModel Palette = MakePalette(Options.Palette);
  TFitResult Result;
  Result.Target = AtariPixels(ToScreenSize(Picture));
  Result.Picture = TBitmap(fit::Width, fit::Height);
  Result.Codes.resize(Result.Target.size());
  Result.Shown.resize(Result.Target.size());
  Result.Floor.resize(Result.Target.size());

  THeld Held{};
  std::vector<TRgbF> Carry(AtariWidth);
  const std::vector<TRgbF> Smooth = Options.Dither == TFitDither::Diffusion
                                        ? LowPass(Result.Target, AtariWidth, fit::Height)
                                        : Result.Target;
  double Floor = 0;
  for (int Row = 0; Row < Rows; ++Row) {
    TRowWork W{Palette};
    for (int P = 0; P < RowPixels; ++P) {
      const std::size_t I = std::size_t(Row) * RowPixels + std::size_t(P);
      W.Rgb[std::size_t(P)] = Result.Target[I];
      W.Smooth[std::size_t(P)] = Smooth[I];
      W.Lab[std::size_t(P)] = RgbToLab(Result.Target[I]);
      float Distance = 0;
      const int Best = NearestValue(Palette, W.Lab[std::size_t(P)], &Distance);
      W.Floor[std::size_t(P)] = std::uint8_t(Best);
      Floor += Distance;
      Result.Floor[I] = Palette.Rgb[std::size_t(Best)];
    }
    const TRowPlan Plan = FitRow(W, Options, Held, Row == 0, Carry);
    const TRanking R = Rank(Plan);
    for (int K = 0; K < Plan.Count; ++K)
      Held[std::size_t(R.Rank[std::size_t(K)])] = 2 * Plan.Color[std::size_t(K)];
    for (int P = 0; P < RowPixels; ++P) {
      const int Value = Plan.Color[Plan.Pixel[std::size_t(P)]];
      const std::size_t I = std::size_t(Row) * RowPixels + std::size_t(P);
      Result.Codes[I] = std::uint8_t(2 * Value);
      Result.Shown[I] = Palette.Rgb[std::size_t(Value)];
      const int X = P % AtariWidth, Y = Row * LinesPerRow + P / AtariWidth;
      Result.Picture.SetPixel(2 * X, Y, Palette.Emit[std::size_t(Value)]);
      Result.Picture.SetPixel(2 * X + 1, Y, Palette.Emit[std::size_t(Value)]);
    }
  }
  Result.FloorDeltaE = Floor / double(Result.Target.size());
  Result.MeanDeltaE = MeanDeltaE(Result.Target, Result.Shown, AtariWidth, fit::Height);
  return Result;
}

} // namespace quorvel
