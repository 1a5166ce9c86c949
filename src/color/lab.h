#pragma once

// Colour science: sRGB as floating point, CIELAB under D65, delta-E and what the eye sees of a
// picture from a little way off.

#include "image/types.h"

#include <array>
#include <cstddef>
#include <vector>

namespace quorvel {

// An sRGB colour with channels 0-255 as floating point, so that averages and diffused errors
// keep their fractions.
struct TRgbF {
  float R = 0, G = 0, B = 0;
};

TRgbF ToRgbF(TColor Color);

// CIELAB under D65, from sRGB.
struct TLab {
  float L = 0, A = 0, B = 0;
};

TLab RgbToLab(const TRgbF& Rgb);

// CIE76: the Euclidean distance in CIELAB.
float DeltaE(const TLab& P, const TLab& Q);
inline float DeltaESquared(const TLab& P, const TLab& Q) {
  const float L = P.L - Q.L, A = P.A - Q.A, B = P.B - Q.B;
  return L * L + A * A + B * B;
}

// The mean delta-E of two pictures of Width x Height sRGB pixels.
double MeanDeltaE(const std::vector<TRgbF>& P, const std::vector<TRgbF>& Q, int Width, int Height);
// The same after both pictures went through the separable [1 4 6 4 1]/16 low-pass (edges
// repeated) in sRGB values: what the eye sees of a dithered picture from a little way off.
double LowPassMeanDeltaE(const std::vector<TRgbF>& P, const std::vector<TRgbF>& Q, int Width,
                         int Height);
std::vector<TRgbF> LowPass(const std::vector<TRgbF>& Picture, int Width, int Height);
// The same into Result, with Across (as large) for the pass across: for a caller that low-passes
// many small pictures of one size.
void LowPass(const TRgbF* Picture, int Width, int Height, TRgbF* Across, TRgbF* Result);

// The low-pass's weights along either axis: a place's two neighbours on each side, then itself,
// then the two on the other side.
inline constexpr std::array<float, 5> LowPassKernel{1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f,
                                                    1 / 16.0f};
// The weight place Source takes in the low-pass at place Out, along an axis of N places whose
// ends repeat; 0 where Out lies beyond the axis. For a search that follows one pixel's change
// through the low-passed picture without low-passing it again.
float LowPassWeight(int Out, int Source, int N);

} // namespace quorvel
