// Error diffusion: Floyd-Steinberg within each cell's colours, over colour sets chosen for the
// mixtures they make; a row keeps whichever looks closest from a little way off.

#include "fit/dithering.h"

#include "color/lab.h"
#include "fit/row_legality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quorvel::fit {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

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
    // A colour that pixels of the row show as they are stays.
    if (std::find(W.Exact.begin(), W.Exact.end(), C) != W.Exact.end() &&
        std::find(Wide.begin(), Wide.end(), C) == Wide.end()) {
      Wide.push_back(C);
      continue;
    }
    const TLab& L = W.Palette.Lab[std::size_t(C)];
    const TLab Far{Mean.L + Spread * (L.L - Mean.L), Mean.A + Spread * (L.A - Mean.A),
                   Mean.B + Spread * (L.B - Mean.B)};
    int Best = C;
    float BestD = std::numeric_limits<float>::max();
    for (int V = 0; V < ColorValues; ++V) {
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
      for (int X = L % 4 / 2; X < Pixels; X += 2)
        Samples.push_back(RgbToLab(W.Smooth[std::size_t(L * Pixels + X)]));
    SampleLab.Take(Samples);
    std::vector<TLab> Smooth(RowPixels);
    for (int P = 0; P < RowPixels; ++P)
      Smooth[std::size_t(P)] = RgbToLab(W.Smooth[std::size_t(P)]);
    SmoothLab.Take(Smooth);
  }

  float Cost(const std::vector<int>& Set) const {
    std::vector<TMix> Mixes;
    AllMixes(Set, Mixes);
    std::vector<float> Least(Samples.size(), std::numeric_limits<float>::max());
    Nearest(Mixes, SampleLab, 0, Samples.size(), Least.data());
    float Total = 0;
    for (const float L : Least)
      Total += L;
    return Total;
  }

  // The best of the starting sets, then single swaps from the pool while any lowers the cost.
  // The pool: the colours among the few nearest to some of the row's smoothed pixels.
  std::vector<int> Search(const std::vector<std::vector<int>>& Starts) const {
    std::array<bool, ColorValues> InPool{};
    for (const std::vector<int>& S : Starts)
      for (const int V : S)
        InPool[std::size_t(V)] = true;
    for (const TLab& S : Samples) {
      std::array<float, ColorValues> D;
      for (int V = 0; V < ColorValues; ++V)
        D[std::size_t(V)] = DeltaESquared(S, W.Palette.Lab[std::size_t(V)]);
      std::array<int, ColorValues> Order;
      std::iota(Order.begin(), Order.end(), 0);
      std::partial_sort(Order.begin(), Order.begin() + PoolNearest, Order.end(),
                        [&](int A, int B) { return D[std::size_t(A)] < D[std::size_t(B)]; });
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
    std::vector<float> Without(Samples.size()), Least;
    std::vector<TMix> Kept, Added;
    for (int Round = 0; Round < 3; ++Round) {
      bool Improved = false;
      for (std::size_t Out = 0; Out < Best.size(); ++Out) {
        std::vector<int> Others = Best;
        Others.erase(Others.begin() + std::ptrdiff_t(Out));
        Kept.clear();
        AllMixes(Others, Kept);
        std::fill(Without.begin(), Without.end(), std::numeric_limits<float>::max());
        Nearest(Kept, SampleLab, 0, Samples.size(), Without.data());
        for (int In = 0; In < ColorValues; ++In) {
          if (!InPool[std::size_t(In)] || std::find(Best.begin(), Best.end(), In) != Best.end())
            continue;
          Added.clear();
          AddMixes(Others, 0, In, Added);
          // Summed in the samples' order, a block at a time, until the sum reaches Current.
          Least = Without;
          float C = 0;
          for (std::size_t From = 0; From < Samples.size() && C < Current; From += Block) {
            const std::size_t To = std::min(Samples.size(), From + Block);
            Nearest(Added, SampleLab, From, To, Least.data());
            for (std::size_t I = From; I < To && C < Current; ++I)
              C += Least[I];
          }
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
    if (N < MaxRowColors)
      return Masks;
    std::array<std::array<float, MaxRowColors>, Columns> Missing{};
    std::vector<TMix> Mixes;
    std::vector<float> Reached(RowPixels);
    for (int X = 0; X < N; ++X) {
      std::vector<int> Others = Set;
      Others.erase(Others.begin() + X);
      Mixes.clear();
      AllMixes(Others, Mixes);
      std::fill(Reached.begin(), Reached.end(), std::numeric_limits<float>::max());
      Nearest(Mixes, SmoothLab, 0, RowPixels, Reached.data());
      for (int P = 0; P < RowPixels; ++P)
        Missing[std::size_t(CellOf(P))][std::size_t(X)] += Reached[std::size_t(P)];
    }
    float Least = std::numeric_limits<float>::max();
    for (int X = 0; X < N; ++X)
      for (int Y = X + 1; Y < N; ++Y) {
        float Total = 0;
        for (const auto& M : Missing)
          Total += std::min(M[std::size_t(X)], M[std::size_t(Y)]);
        if (Total < Least) {
          Least = Total;
          for (int C = 0; C < Columns; ++C) {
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
  // Colours in CIELAB, a list per component, so that a loop over them runs many at once.
  struct TPoints {
    std::vector<float> L, A, B;
    void Take(const std::vector<TLab>& Lab) {
      for (const TLab& C : Lab) {
        L.push_back(C.L);
        A.push_back(C.A);
        B.push_back(C.B);
      }
    }
  };
  // For points From to To, Least[I] lowered to the least cost of point I among the mixtures
  // where one is below it. Mixture by mixture over all the points: each point sees the
  // mixtures in their order, as one point at a time would, so the figures are the same.
  static void Nearest(const std::vector<TMix>& Mixes, const TPoints& S, std::size_t From,
                      std::size_t To, float* Least) {
    for (const TMix& M : Mixes) {
      const float Grain = M.Grain, L = M.Lab.L, A = M.Lab.A, B = M.Lab.B;
      for (std::size_t I = From; I < To; ++I) {
        const float Dl = S.L[I] - L, Da = S.A[I] - A, Db = S.B[I] - B;
        const float D2 = Dl * Dl + Da * Da + Db * Db;
        const float Was = Least[I], Reach = Was - Grain;
        const float Through = std::sqrt(D2) + Grain;
        // Both tests every time (no branch), so that the loop runs many points at once.
        const int Closer = int(Grain < Was) & int(D2 < Reach * Reach);
        Least[I] = Closer ? Through : Was;
      }
    }
  }
  static constexpr std::size_t Block = 64;

  const TRowWork& W;
  std::vector<TLab> Samples;
  TPoints SampleLab, SmoothLab;
};

// Floyd-Steinberg in serpentine order inside each cell's allowed colours, the error in sRGB.
// Carry holds the error that reaches the row's first line from the row above; the error of
// the row's last line is left in Below. The colours of OffFirstLine (a mask) stay off the
// row's first line, where they would break its register budget.
void DiffusionDither(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Allowed,
                     const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below,
                     unsigned OffFirstLine = 0) {
  const unsigned All = (1u << Plan.Count) - 1;
  std::vector<TRgbF> Error(std::size_t(RowPixels + Pixels));
  for (int X = 0; X < Pixels; ++X)
    Error[std::size_t(X)] = Carry[std::size_t(X)];
  for (int L = 0; L < LinesPerRow; ++L) {
    const bool Left = L % 2 == 0;
    for (int I = 0; I < Pixels; ++I) {
      const int X = Left ? I : Pixels - 1 - I;
      const int P = L * Pixels + X;
      const TRgbF& C = W.Rgb[std::size_t(P)];
      const TRgbF& E = Error[std::size_t(P)];
      const TRgbF V{std::clamp(C.R + E.R, 0.0f, 255.0f), std::clamp(C.G + E.G, 0.0f, 255.0f),
                    std::clamp(C.B + E.B, 0.0f, 255.0f)};
      // A pixel that shows its colour as it is keeps it, and neither takes nor passes on error.
      unsigned Cell = Allowed[std::size_t(CellOf(P))];
      if (L == 0 && OffFirstLine != 0) {
        // Where the cell keeps none of its own, any colour that may stay: settling the row
        // mends the cells' rule if that breaks it.
        const unsigned Kept =
            (Cell & ~OffFirstLine) != 0 ? Cell & ~OffFirstLine : All & ~OffFirstLine;
        Cell = Kept != 0 ? Kept : Cell;
      }
      const int Exact = W.ExactIn(Plan, P, Cell);
      const int K = Exact >= 0 ? Exact : NearestLab(W.Palette, Plan, RgbToLab(V), Cell);
      Plan.Pixel[std::size_t(P)] = std::uint8_t(K);
      const TRgbF& S = W.Palette.Rgb[std::size_t(Plan.Color[std::size_t(K)])];
      const TRgbF D = Exact >= 0 ? TRgbF{} : TRgbF{V.R - S.R, V.G - S.G, V.B - S.B};
      const int Step = Left ? 1 : -1;
      const auto Spread = [&](int Dx, int Dy, float Weight) {
        const int Nx = X + Dx * Step;
        if (Nx < 0 || Nx >= Pixels)
          return;
        TRgbF& T = Error[std::size_t((L + Dy) * Pixels + Nx)];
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
  for (int X = 0; X < Pixels; ++X)
    Below[std::size_t(X)] = Error[std::size_t(RowPixels + X)];
}

// The pixels that show a colour of the Atari as they are but not in the plan.
int LostExact(const TRowWork& W, const TRowPlan& Plan) {
  int Lost = 0;
  for (int P = 0; P < RowPixels; ++P) {
    const int V = W.Exact[std::size_t(P)];
    Lost += V >= 0 && Plan.Color[Plan.Pixel[std::size_t(P)]] != V ? 1 : 0;
  }
  return Lost;
}

// The colours that pixels of the row show as they are, the most used first, each in place of
// the set's colour nearest to it that is not one of them already: a set for diffusion need
// not hold them, as its mixtures come close anyway, but they would be lost.
void KeepExactColors(const TRowWork& W, std::vector<int>& Set) {
  std::array<int, ColorValues> Count{};
  for (const std::int16_t V : W.Exact)
    if (V >= 0)
      ++Count[std::size_t(V)];
  std::vector<int> Values;
  for (int V = 0; V < ColorValues; ++V)
    if (Count[std::size_t(V)] >= 2)
      Values.push_back(V);
  std::stable_sort(Values.begin(), Values.end(),
                   [&](int A, int B) { return Count[std::size_t(A)] > Count[std::size_t(B)]; });
  std::vector<bool> Pinned(Set.size(), false);
  for (const int V : Values) {
    const auto In = std::find(Set.begin(), Set.end(), V);
    if (In != Set.end()) {
      Pinned[std::size_t(In - Set.begin())] = true;
      continue;
    }
    int Replace = -1;
    float Nearest = std::numeric_limits<float>::max();
    for (std::size_t I = 0; I < Set.size(); ++I)
      if (!Pinned[I]) {
        const float D =
            DeltaESquared(W.Palette.Lab[std::size_t(Set[I])], W.Palette.Lab[std::size_t(V)]);
        if (D < Nearest) {
          Nearest = D;
          Replace = int(I);
        }
      }
    if (Replace < 0)
      return;
    Set[std::size_t(Replace)] = V;
    Pinned[std::size_t(Replace)] = true;
  }
}

// The error the row's last line leaves for the row below, once the row is settled.
void LastLineError(const TRowWork& W, const TRowPlan& Plan, std::vector<TRgbF>& Below) {
  std::fill(Below.begin(), Below.end(), TRgbF{});
  for (int X = 0; X < Pixels; ++X) {
    const int P = (LinesPerRow - 1) * Pixels + X;
    const TRgbF& C = W.Rgb[std::size_t(P)];
    const TRgbF& S = W.Palette.Rgb[std::size_t(Plan.Color[Plan.Pixel[std::size_t(P)]])];
    const TRgbF D{(C.R - S.R) / 2, (C.G - S.G) / 2, (C.B - S.B) / 2};
    Below[std::size_t(X)] = D;
  }
}

} // namespace

void DitherDiffusion(const TRowWork& W, const TAssignment& Undithered, TRowPlan& Plan,
                     const std::vector<TRgbF>& Carry, std::vector<TRgbF>& Below) {
  // The nearest colours, the same spread ever wider, and the colours whose mixtures best
  // cover the row, each diffused; the row keeps what looks closest from a little way off,
  // undithered included, of those that keep the most pixels that show their colour as they
  // are.
  int BestLost = LostExact(W, Plan);
  float BestCost = LowPassCost(W, Plan);
  bool Dithered = false;
  std::vector<std::vector<int>> Sets;
  const std::vector<int> Near = Refit(W, Undithered.Plan);
  for (const float Spread : {1.0f, 1.35f, 1.7f, 2.1f})
    Sets.push_back(Spread == 1.0f ? Near : Enclosing(W, Near, Spread));
  const TMixSearch Mixtures(W);
  Sets.push_back(Mixtures.Search(Sets));
  if (!W.AboveColors.empty())
    Sets.push_back(W.AboveColors);
  for (std::vector<int>& Set : Sets)
    KeepExactColors(W, Set);
  // Each set with the cells' colours chosen for the nearest colours and for the mixtures. A set
  // tried once needs no second try: the same dithering cannot come out closer than itself.
  std::vector<int> BestSet;
  TRowPlan BestStart;
  TCellMasks BestAllowed{};
  std::vector<std::pair<std::vector<int>, bool>> Tried;
  const auto Try = [&](const std::vector<int>& Wide, bool BothMasks) {
    for (const auto& [Set, Both] : Tried)
      if (Set == Wide && (Both || !BothMasks))
        return;
    Tried.push_back({Wide, BothMasks});
    const TAssignment Assigned = Assign(W, Wide);
    if (Assigned.Plan.Count == 0)
      return;
    const auto Dither = [&](const TCellMasks& Allowed) {
      TRowPlan Candidate = Assigned.Plan;
      std::vector<TRgbF> CandidateBelow(Pixels);
      DiffusionDither(W, Candidate, Allowed, Carry, CandidateBelow);
      // The cost matters only where no more pixels are lost, and only below the best's.
      const int Lost = LostExact(W, Candidate);
      if (Lost > BestLost)
        return;
      const float Cost = LowPassCost(W, Candidate, Lost == BestLost ? BestCost : Infinity);
      if (Lost < BestLost || Cost < BestCost) {
        BestLost = Lost;
        BestCost = Cost;
        Plan = Candidate;
        Below = CandidateBelow;
        Dithered = true;
        BestSet = Wide;
        BestStart = Assigned.Plan;
        BestAllowed = Allowed;
      }
    };
    Dither(Assigned.Allowed);
    if (!BothMasks || Assigned.Plan.Count != int(Wide.size()))
      return;
    // The same cells dither the same: only other cells can come out closer.
    if (const TCellMasks Mixed = Mixtures.CellMasks(Wide); Mixed != Assigned.Allowed)
      Dither(Mixed);
  };
  for (const std::vector<int>& Wide : Sets)
    Try(Wide, true);
  // Then each colour of the best set a shade lighter or darker, judged by the diffusion
  // itself: the error it really leaves, not that of the nearest colours.
  for (std::size_t I = 0; I < BestSet.size(); ++I)
    for (const int Step : {-1, 1}) {
      const int Value = BestSet[I] + Step;
      if (Value < 0 || Value >= ColorValues || Value / 8 != BestSet[I] / 8 ||
          std::find(BestSet.begin(), BestSet.end(), Value) != BestSet.end())
        continue;
      std::vector<int> Shaded = BestSet;
      Shaded[I] = Value;
      Try(Shaded, false);
    }
  if (!Dithered) {
    LastLineError(W, Plan, Below);
    return;
  }
  // The colours the row's first line cannot show within its budget are kept off it while
  // diffusing, so that their error spreads rather than leaving a streak along the seam.
  unsigned OffFirstLine = 0;
  for (int Round = 0; Round < 2; ++Round) {
    const unsigned Leaving = FirstLineLeaving(W, Plan);
    if (Leaving == 0 || (OffFirstLine | Leaving) == OffFirstLine)
      break;
    OffFirstLine |= Leaving;
    TRowPlan Candidate = BestStart;
    std::vector<TRgbF> CandidateBelow(Pixels);
    DiffusionDither(W, Candidate, BestAllowed, Carry, CandidateBelow, OffFirstLine);
    // Kept where the row, once settled, looks closer than it would have.
    TRowPlan Settled = Plan, CandidateSettled = Candidate;
    Legalize(W, Settled);
    Legalize(W, CandidateSettled);
    const float SettledCost = LowPassCost(W, Settled);
    if (LowPassCost(W, CandidateSettled, SettledCost) >= SettledCost)
      break;
    Plan = Candidate;
    Below = CandidateBelow;
  }
  // Then settled, and searched pixel by pixel for the low-passed error itself, within what
  // keeps it settled (settling moves pixels to their nearest colour, which the mixtures around
  // them may not want). The error the diffusion passes on still goes to the row below: without
  // it the row below starts afresh, often in other colours, and its first line, short of
  // register writes for them, shows as a streak.
  Legalize(W, Plan);
  TRowPlan Refined = Plan;
  if (RefineNear(W, Refined, SettledMasks(Refined)) &&
      LowPassCost(W, Refined) < LowPassCost(W, Plan))
    Plan = Refined;
}

} // namespace quorvel::fit
