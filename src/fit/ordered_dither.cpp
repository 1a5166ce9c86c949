// Ordered dithering: a fixed 8 x 8 threshold pattern added to the row before each pixel takes
// its nearest colour among those its cell allows.

#include "fit/dithering.h"

#include <algorithm>
#include <cmath>

namespace quorvel::fit {

namespace {

// 8 x 8 ordered dithering thresholds, 0-63.
constexpr std::array<std::uint8_t, 64> Bayer{
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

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
    const unsigned Cell = Allowed[std::size_t(CellOf(P))];
    if (const int K = W.ExactIn(Plan, P, Cell); K >= 0) {
      Plan.Pixel[std::size_t(P)] = std::uint8_t(K);
      continue;
    }
    const int X = P % Pixels, Y = P / Pixels;
    const float T = (float(Bayer[std::size_t(Y * 8 + X % 8)]) + 0.5f) / 64 - 0.5f;
    const TRgbF& C = W.Rgb[std::size_t(P)];
    const TRgbF V{C.R + T * Spacing, C.G + T * Spacing, C.B + T * Spacing};
    Plan.Pixel[std::size_t(P)] = std::uint8_t(NearestLab(W.Palette, Plan, RgbToLab(V), Cell));
  }
}

} // namespace

float OrderedError(const TRowWork& W, const TAssignment& Assigned) {
  TRowPlan Plan = Assigned.Plan;
  OrderedDither(W, Plan, Assigned.Allowed);
  return LowPassCost(W, Plan);
}

void DitherOrdered(const TRowWork& W, const TAssignment& Undithered, TRowPlan& Plan,
                   const std::vector<TRgbF>& /*Carry*/, std::vector<TRgbF>& /*Below*/) {
  OrderedDither(W, Plan, Undithered.Allowed);
}

} // namespace quorvel::fit
