// A dithered row brought closer to the picture as seen from a little way off, pixel by pixel.

#include "fit/dithering.h"

#include "color/lab.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quorvel::fit {

namespace {

// Rounds of the search below: most of what it gains comes in the first two.
constexpr int RefineRounds = 4;

// A dithered row brought closer to the picture as seen from a little way off, which error
// diffusion aims at but reaches only roughly, as it sees each pixel once and never looks back:
// each pixel in turn tries the other colours its cell allows, and its colour swapped with its
// right and lower neighbours', and takes what lowers the low-passed error most, round after
// round while anything does. A try follows the error in Lab through the gradient at each place
// it reaches, so that it costs a few sums; a change taken is worked out exactly. What settles
// the row stays as it was: no colour falls below two pixels or changes its rank, the first
// line takes only colours it already shows, and a pixel that shows its colour as it is keeps
// it.
class TNearRefine {
public:
  TNearRefine(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Allowed,
              const TCellLineCover* Cover)
      : W(W), Plan(Plan), Allowed(Allowed), Cover(Cover), Lines(W.Above + LinesPerRow) {
    for (int P = 0; P < RowPixels; ++P)
      ++Count[Plan.Pixel[std::size_t(P)]];
    Ranks = Rank(Plan);
    Background = Ranks.ByRank[0];
    const std::size_t Above = std::size_t(W.Above) * Pixels;
    std::vector<TRgbF> Shown(Above + RowPixels);
    std::copy_n(W.AboveShown.begin(), Above, Shown.begin());
    for (int P = 0; P < RowPixels; ++P)
      Shown[Above + std::size_t(P)] = ColorOf(P, Plan.Pixel[std::size_t(P)]);
    Smooth = LowPass(Shown, Pixels, Lines);
    Err.resize(Smooth.size());
    Cost.resize(Smooth.size());
    Grad.resize(Smooth.size());
    for (std::size_t I = 0; I < Smooth.size(); ++I) {
      See(I);
      Slope(I);
    }
    for (int X = 0; X < Pixels; ++X)
      for (int D = 0; D < 5; ++D)
        Across[std::size_t(X)][std::size_t(D)] = LowPassWeight(X - 2 + D, X, Pixels);
    for (int Y = 0; Y < Lines; ++Y)
      for (int D = 0; D < 5; ++D)
        Down[std::size_t(Y)][std::size_t(D)] = LowPassWeight(Y - 2 + D, Y, Lines);
    for (int X = 0; X < Pixels; ++X)
      OnFirst |= 1u << Plan.Pixel[std::size_t(X)];
  }

  // Rounds over the row; whether any pixel changed.
  bool Run(int Rounds) {
    bool Any = false;
    for (int Round = 0; Round < Rounds; ++Round) {
      int Changed = 0;
      for (int P = 0; P < RowPixels; ++P) {
        Changed += Try(P) ? 1 : 0;
        if (P % Pixels + 1 < Pixels)
          Changed += TrySwap(P, P + 1) ? 1 : 0;
        if (P + Pixels < RowPixels)
          Changed += TrySwap(P, P + Pixels) ? 1 : 0;
      }
      Any = Any || Changed > 0;
      if (Changed == 0)
        break;
    }
    return Any;
  }

private:
  using TGrad = std::array<std::array<float, 3>, 3>;

  // What pixel P shows in the plan's colour K: a player's colour where one covers the
  // background there.
  TRgbF ColorOf(int P, int K) const {
    if (Cover != nullptr && K == Background) {
      const int Player = (*Cover)[std::size_t(P / Pixels * Columns + CellOf(P))];
      if (Player >= 0)
        return W.Palette.Rgb[std::size_t(Player)];
    }
    return W.Palette.Rgb[std::size_t(Plan.Color[std::size_t(K)])];
  }

  // Place I's error in Lab and its size, from its low-passed colour.
  void See(std::size_t I) {
    const TLab L = RgbToLab(Smooth[I]);
    const TLab& T = W.NearLab[I];
    Err[I] = {L.L - T.L, L.A - T.A, L.B - T.B};
    Cost[I] = std::sqrt(Err[I][0] * Err[I][0] + Err[I][1] * Err[I][1] + Err[I][2] * Err[I][2]);
  }

  // The gradient of Lab at place I's low-passed colour. Taken once, as the row comes: a change
  // moves a place's low-passed colour by a seventh of the pixel's at most, and the search
  // finds its way as well with it, at a quarter of the work.
  void Slope(std::size_t I) {
    const TRgbF& S = Smooth[I];
    const TLab L = RgbToLab(S);
    for (int C = 0; C < 3; ++C) {
      TRgbF Step = S;
      float& V = C == 0 ? Step.R : C == 1 ? Step.G : Step.B;
      const float H = V > 254 ? -1.0f : 1.0f;
      V += H;
      const TLab M = RgbToLab(Step);
      Grad[I][0][std::size_t(C)] = (M.L - L.L) / H;
      Grad[I][1][std::size_t(C)] = (M.A - L.A) / H;
      Grad[I][2][std::size_t(C)] = (M.B - L.B) / H;
    }
  }

  // Whether moving a pixel from colour From to To keeps every colour at two pixels or more
  // and in its rank.
  bool KeepsRanks(int From, int To) const {
    if (Count[std::size_t(From)] - 1 < 2)
      return false;
    std::array<int, MaxRowColors> After = Count;
    --After[std::size_t(From)];
    ++After[std::size_t(To)];
    for (int R = 0; R + 1 < Plan.Count; ++R) {
      const int A = Ranks.ByRank[std::size_t(R)], B = Ranks.ByRank[std::size_t(R + 1)];
      if (A != From && A != To && B != From && B != To)
        continue;
      if (After[std::size_t(A)] <= After[std::size_t(B)])
        return false;
    }
    return true;
  }

  // The weight pixel P (its line Y in the window, its column X) takes in the low-pass at
  // place (Yi, Xi); 0 beyond its reach.
  float WeightAt(int Y, int X, int Yi, int Xi) const {
    const int Dy = Yi - Y + 2, Dx = Xi - X + 2;
    if (Dy < 0 || Dy > 4 || Dx < 0 || Dx > 4)
      return 0;
    return Down[std::size_t(Y)][std::size_t(Dy)] * Across[std::size_t(X)][std::size_t(Dx)];
  }

  // A change of the row: pixels (one or two) and how their colour changes.
  struct TChange {
    int Count = 0;
    std::array<int, 2> Y{}, X{};
    std::array<TRgbF, 2> D{};
  };

  // Visits the places the change reaches, each with the change of its low-passed colour.
  template <typename TVisit> void Reach(const TChange& C, TVisit&& Visit) const {
    int Top = C.Y[0], Bottom = C.Y[0], Left = C.X[0], Right = C.X[0];
    for (int K = 1; K < C.Count; ++K) {
      Top = std::min(Top, C.Y[std::size_t(K)]);
      Bottom = std::max(Bottom, C.Y[std::size_t(K)]);
      Left = std::min(Left, C.X[std::size_t(K)]);
      Right = std::max(Right, C.X[std::size_t(K)]);
    }
    for (int Yi = std::max(0, Top - 2); Yi <= std::min(Lines - 1, Bottom + 2); ++Yi)
      for (int Xi = std::max(0, Left - 2); Xi <= std::min(Pixels - 1, Right + 2); ++Xi) {
        TRgbF D;
        bool Any = false;
        for (int K = 0; K < C.Count; ++K) {
          const float Wt = WeightAt(C.Y[std::size_t(K)], C.X[std::size_t(K)], Yi, Xi);
          if (Wt == 0)
            continue;
          const TRgbF& E = C.D[std::size_t(K)];
          D = {D.R + Wt * E.R, D.G + Wt * E.G, D.B + Wt * E.B};
          Any = true;
        }
        if (Any)
          Visit(std::size_t(Yi) * Pixels + std::size_t(Xi), D);
      }
  }

  // How much the change lowers the error, through each place's gradient.
  float Gain(const TChange& C) const {
    float Total = 0;
    Reach(C, [&](std::size_t I, const TRgbF& D) {
      const TGrad& G = Grad[I];
      const std::array<float, 3>& E = Err[I];
      const float L = E[0] + G[0][0] * D.R + G[0][1] * D.G + G[0][2] * D.B;
      const float Ca = E[1] + G[1][0] * D.R + G[1][1] * D.G + G[1][2] * D.B;
      const float Cb = E[2] + G[2][0] * D.R + G[2][1] * D.G + G[2][2] * D.B;
      Total += Cost[I] - std::sqrt(L * L + Ca * Ca + Cb * Cb);
    });
    return Total;
  }

  void Apply(const TChange& C) {
    Reach(C, [&](std::size_t I, const TRgbF& D) {
      TRgbF& S = Smooth[I];
      S = {S.R + D.R, S.G + D.G, S.B + D.B};
      See(I);
    });
  }

  TRgbF Difference(int P, int From, int To) const {
    const TRgbF A = ColorOf(P, From), B = ColorOf(P, To);
    return {B.R - A.R, B.G - A.G, B.B - A.B};
  }

  // The colours pixel P may take (a mask over the plan's).
  unsigned Options(int P) const {
    unsigned Mask = Allowed[std::size_t(CellOf(P))];
    if (P < Pixels && !W.FirstRow)
      Mask &= OnFirst;
    return Mask;
  }

  // Pixel P in the best of its other colours, where that lowers the error.
  bool Try(int P) {
    if (W.Exact[std::size_t(P)] >= 0)
      return false;
    const int From = Plan.Pixel[std::size_t(P)];
    const unsigned Mask = Options(P) & ~(1u << From);
    TChange C;
    C.Count = 1;
    C.Y[0] = P / Pixels + W.Above;
    C.X[0] = P % Pixels;
    int Best = -1;
    float BestGain = MinGain;
    for (int To = 0; To < Plan.Count; ++To) {
      if (((Mask >> To) & 1u) == 0 || !KeepsRanks(From, To))
        continue;
      C.D[0] = Difference(P, From, To);
      if (const float G = Gain(C); G > BestGain) {
        BestGain = G;
        Best = To;
      }
    }
    if (Best < 0)
      return false;
    C.D[0] = Difference(P, From, Best);
    Apply(C);
    Plan.Pixel[std::size_t(P)] = std::uint8_t(Best);
    --Count[std::size_t(From)];
    ++Count[std::size_t(Best)];
    return true;
  }

  // Pixel P and its neighbour Q exchange their colours, where that lowers the error: a change
  // that no single pixel's can make, as it keeps every colour's number of pixels.
  bool TrySwap(int P, int Q) {
    if (W.Exact[std::size_t(P)] >= 0 || W.Exact[std::size_t(Q)] >= 0)
      return false;
    const int A = Plan.Pixel[std::size_t(P)], B = Plan.Pixel[std::size_t(Q)];
    if (A == B || ((Options(P) >> B) & 1u) == 0 || ((Options(Q) >> A) & 1u) == 0)
      return false;
    TChange C;
    C.Count = 2;
    C.Y = {P / Pixels + W.Above, Q / Pixels + W.Above};
    C.X = {P % Pixels, Q % Pixels};
    C.D = {Difference(P, A, B), Difference(Q, B, A)};
    if (Gain(C) <= MinGain)
      return false;
    Apply(C);
    Plan.Pixel[std::size_t(P)] = std::uint8_t(B);
    Plan.Pixel[std::size_t(Q)] = std::uint8_t(A);
    return true;
  }

  // The least gain a change must bring, against rounding.
  static constexpr float MinGain = 1e-3f;

  const TRowWork& W;
  TRowPlan& Plan;
  const TCellMasks& Allowed;
  const TCellLineCover* Cover;
  const int Lines;
  int Background = 0;
  std::vector<TRgbF> Smooth;
  std::vector<std::array<float, 3>> Err;
  std::vector<float> Cost;
  std::vector<TGrad> Grad;
  std::array<std::array<float, 5>, Pixels> Across{};
  std::array<std::array<float, 5>, SeamLines + LinesPerRow> Down{};
  std::array<int, MaxRowColors> Count{};
  TRanking Ranks;
  unsigned OnFirst = 0;
};

} // namespace

// The colours each cell of a settled row may take while it is refined: all of them, but with
// five, the one of the two rarest that the cell does not hold.
TCellMasks SettledMasks(const TRowPlan& Plan) {
  const unsigned All = (1u << Plan.Count) - 1;
  TCellMasks Masks;
  Masks.fill(All);
  if (Plan.Count < MaxRowColors)
    return Masks;
  const TCellMasks Held = CellColors(Plan);
  const TRanking R = Rank(Plan);
  const unsigned X = 1u << R.ByRank[3], Y = 1u << R.ByRank[4];
  for (int C = 0; C < Columns; ++C)
    Masks[std::size_t(C)] = All & ~((Held[std::size_t(C)] & X) != 0 ? Y : X);
  return Masks;
}

bool RefineNear(const TRowWork& W, TRowPlan& Plan, const TCellMasks& Allowed,
                const TCellLineCover* Cover) {
  if (Plan.Count == 0)
    return false;
  return TNearRefine(W, Plan, Allowed, Cover).Run(RefineRounds);
}

} // namespace quorvel::fit
