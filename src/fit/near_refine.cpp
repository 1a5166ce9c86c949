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

// A diffused row brought closer to the picture as seen from a little way off, which the
// diffusion aims at but reaches only roughly, as it sees each pixel once and never looks back:
// each pixel in turn tries the other colours its cell allows and takes the one that lowers the
// low-passed error most, round after round while any does. A try follows the error in Lab
// through the gradient at each place it reaches, so that it costs a few sums; a change taken
// is worked out exactly. What settles the row stays as it was: no colour falls below two
// pixels or changes its rank, the first line takes only colours it already shows, and a pixel
// that shows its colour as it is keeps it.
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
    for (std::size_t I = 0; I < Smooth.size(); ++I)
      See(I);
    for (int X = 0; X < Pixels; ++X)
      for (int D = 0; D < 5; ++D)
        Across[std::size_t(X)][std::size_t(D)] = AxisWeight(X - 2 + D, X, Pixels);
    for (int Y = 0; Y < Lines; ++Y)
      for (int D = 0; D < 5; ++D)
        Down[std::size_t(Y)][std::size_t(D)] = AxisWeight(Y - 2 + D, Y, Lines);
    for (int X = 0; X < Pixels; ++X)
      OnFirst |= 1u << Plan.Pixel[std::size_t(X)];
  }

  // Rounds over the row; whether any pixel changed.
  bool Run(int Rounds) {
    bool Any = false;
    for (int Round = 0; Round < Rounds; ++Round) {
      int Changed = 0;
      for (int P = 0; P < RowPixels; ++P)
        Changed += Try(P) ? 1 : 0;
      Any = Any || Changed > 0;
      if (Changed == 0)
        break;
    }
    return Any;
  }

private:
  static constexpr std::array<float, 5> Kernel{1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f,
                                               1 / 16.0f};
  using TGrad = std::array<std::array<float, 3>, 3>;

  // The weight that place Source takes in the low-pass at Out, along an axis of N places whose
  // ends repeat.
  static float AxisWeight(int Out, int Source, int N) {
    if (Out < 0 || Out >= N)
      return 0;
    float Weight = 0;
    for (int K = -2; K <= 2; ++K)
      Weight += std::clamp(Out + K, 0, N - 1) == Source ? Kernel[std::size_t(K + 2)] : 0;
    return Weight;
  }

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

  // Place I's error in Lab, its size and the gradient of Lab there, from its low-passed colour.
  void See(std::size_t I) {
    const TRgbF& S = Smooth[I];
    const TLab L = RgbToLab(S);
    const TLab& T = W.NearLab[I];
    Err[I] = {L.L - T.L, L.A - T.A, L.B - T.B};
    Cost[I] = std::sqrt(Err[I][0] * Err[I][0] + Err[I][1] * Err[I][1] + Err[I][2] * Err[I][2]);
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

  bool Try(int P) {
    if (W.Exact[std::size_t(P)] >= 0)
      return false;
    const int From = Plan.Pixel[std::size_t(P)];
    unsigned Options = Allowed[std::size_t(CellOf(P))] & ~(1u << From);
    const int Line = P / Pixels, X = P % Pixels, Y = Line + W.Above;
    if (Line == 0 && !W.FirstRow)
      Options &= OnFirst;
    const TRgbF A = ColorOf(P, From);
    int Best = -1;
    float BestGain = 1e-3f;
    for (int To = 0; To < Plan.Count; ++To) {
      if (((Options >> To) & 1u) == 0 || !KeepsRanks(From, To))
        continue;
      const TRgbF B = ColorOf(P, To);
      const std::array<float, 3> D{B.R - A.R, B.G - A.G, B.B - A.B};
      float Gain = 0;
      for (int Dy = 0; Dy < 5; ++Dy) {
        const float Wy = Down[std::size_t(Y)][std::size_t(Dy)];
        if (Wy == 0)
          continue;
        const std::size_t Row = std::size_t(Y - 2 + Dy) * Pixels;
        for (int Dx = 0; Dx < 5; ++Dx) {
          const float Wx = Across[std::size_t(X)][std::size_t(Dx)];
          if (Wx == 0)
            continue;
          const std::size_t I = Row + std::size_t(X - 2 + Dx);
          const float Wt = Wy * Wx;
          const TGrad& G = Grad[I];
          const std::array<float, 3>& E = Err[I];
          const float L = E[0] + Wt * (G[0][0] * D[0] + G[0][1] * D[1] + G[0][2] * D[2]);
          const float Ca = E[1] + Wt * (G[1][0] * D[0] + G[1][1] * D[1] + G[1][2] * D[2]);
          const float Cb = E[2] + Wt * (G[2][0] * D[0] + G[2][1] * D[1] + G[2][2] * D[2]);
          Gain += Cost[I] - std::sqrt(L * L + Ca * Ca + Cb * Cb);
        }
      }
      if (Gain > BestGain) {
        BestGain = Gain;
        Best = To;
      }
    }
    if (Best < 0)
      return false;
    const TRgbF B = ColorOf(P, Best);
    const TRgbF D{B.R - A.R, B.G - A.G, B.B - A.B};
    for (int Dy = 0; Dy < 5; ++Dy)
      for (int Dx = 0; Dx < 5; ++Dx) {
        const float Wt =
            Down[std::size_t(Y)][std::size_t(Dy)] * Across[std::size_t(X)][std::size_t(Dx)];
        if (Wt == 0)
          continue;
        const std::size_t I = std::size_t(Y - 2 + Dy) * Pixels + std::size_t(X - 2 + Dx);
        TRgbF& S = Smooth[I];
        S = {S.R + Wt * D.R, S.G + Wt * D.G, S.B + Wt * D.B};
        See(I);
      }
    Plan.Pixel[std::size_t(P)] = std::uint8_t(Best);
    --Count[std::size_t(From)];
    ++Count[std::size_t(Best)];
    return true;
  }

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
