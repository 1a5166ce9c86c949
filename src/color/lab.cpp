#include "color/lab.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quorvel {

namespace {

// sRGB decoding of the 256 byte values; fractional inputs interpolate between them.
const std::array<float, 257>& LinearTable() {
  static const std::array<float, 257> Table = [] {
    std::array<float, 257> T{};
    for (int I = 0; I < 257; ++I) {
      const double C = std::min(I, 255) / 255.0;
      T[std::size_t(I)] = float(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
    }
    return T;
  }();
  return Table;
}

float Linear(float Channel) {
  const float C = std::clamp(Channel, 0.0f, 255.0f);
  const int I = int(C);
  const float F = C - float(I);
  const auto& T = LinearTable();
  return T[std::size_t(I)] + (T[std::size_t(I) + 1] - T[std::size_t(I)]) * F;
}

// The cube root of a positive normal float, to the last bit as the GNU C library gives it (one
// Halley step from a quadratic guess on the mantissa, scaled back by the exponent), without the
// library's calls to split and rebuild the float: the fit converts millions of colours to
// CIELAB, and the same colours come out whatever library a build uses.
float CubeRoot(float X) {
  constexpr double Cbrt2 = 1.2599210498948731648, SquareCbrt2 = 1.5874010519681994748;
  constexpr std::array<double, 5> Factor{1 / SquareCbrt2, 1 / Cbrt2, 1, Cbrt2, SquareCbrt2};
  const std::uint32_t Bits = std::bit_cast<std::uint32_t>(X);
  // X = Mantissa * 2^Exponent, the mantissa in [0.5, 1).
  const int Exponent = int(Bits >> 23) - 126;
  const float Mantissa = std::bit_cast<float>((Bits & 0x7FFFFFu) | 0x3F000000u);
  const float U = float(0.492659620528969547 +
                        (0.697570460207922770 - 0.191502161678719066 * Mantissa) * Mantissa);
  const float U3 = U * U * U;
  const float Root = float(U * (U3 + 2.0 * Mantissa) / (2.0 * U3 + Mantissa) *
                           Factor[std::size_t(2 + Exponent % 3)]);
  return Root * std::bit_cast<float>(std::uint32_t(Exponent / 3 + 127) << 23);
}

float LabF(float T) {
  constexpr float Delta = 6.0f / 29.0f;
  // T is at most a little over 1 here: no float beyond the normal range reaches CubeRoot.
  return T > Delta * Delta * Delta ? CubeRoot(T) : T / (3 * Delta * Delta) + 4.0f / 29.0f;
}

} // namespace

TRgbF ToRgbF(TColor Color) {
  return {float(Color & 0xFF), float((Color >> 8) & 0xFF), float((Color >> 16) & 0xFF)};
}

TLab RgbToLab(const TRgbF& Rgb) {
  const float R = Linear(Rgb.R), G = Linear(Rgb.G), B = Linear(Rgb.B);
  // D65 white, sRGB primaries.
  const float X = (0.4124564f * R + 0.3575761f * G + 0.1804375f * B) / 0.95047f;
  const float Y = 0.2126729f * R + 0.7151522f * G + 0.0721750f * B;
  const float Z = (0.0193339f * R + 0.1191920f * G + 0.9503041f * B) / 1.08883f;
  const float Fx = LabF(X), Fy = LabF(Y), Fz = LabF(Z);
  return {116 * Fy - 16, 500 * (Fx - Fy), 200 * (Fy - Fz)};
}

float DeltaE(const TLab& P, const TLab& Q) {
  return std::sqrt(DeltaESquared(P, Q));
}

double MeanDeltaE(const std::vector<TRgbF>& P, const std::vector<TRgbF>& Q, int Width, int Height) {
  const std::size_t N = std::size_t(Width) * std::size_t(Height);
  if (N == 0 || P.size() < N || Q.size() < N)
    return 0;
  double Sum = 0;
  for (std::size_t I = 0; I < N; ++I)
    Sum += DeltaE(RgbToLab(P[I]), RgbToLab(Q[I]));
  return Sum / double(N);
}

void LowPass(const TRgbF* Picture, int Width, int Height, TRgbF* Across, TRgbF* Result) {
  if (Width <= 0 || Height <= 0)
    return;
  // Each sum adds its five terms in the same order everywhere, the edges' repeated pixels
  // included, so that every caller sees the same values.
  const auto Add = [](TRgbF& Sum, float W, const TRgbF& C) {
    Sum.R += W * C.R;
    Sum.G += W * C.G;
    Sum.B += W * C.B;
  };
  for (int Y = 0; Y < Height; ++Y) {
    const TRgbF* From = Picture + std::size_t(Y) * std::size_t(Width);
    TRgbF* To = Across + std::size_t(Y) * std::size_t(Width);
    for (int X = 0; X < Width; ++X) {
      TRgbF Sum;
      if (X >= 2 && X + 2 < Width) {
        for (int K = 0; K < 5; ++K)
          Add(Sum, LowPassKernel[std::size_t(K)], From[X - 2 + K]);
      } else {
        for (int K = 0; K < 5; ++K)
          Add(Sum, LowPassKernel[std::size_t(K)], From[std::clamp(X - 2 + K, 0, Width - 1)]);
      }
      To[X] = Sum;
    }
  }
  for (int Y = 0; Y < Height; ++Y) {
    std::array<const TRgbF*, 5> From;
    for (int K = 0; K < 5; ++K)
      From[std::size_t(K)] =
          Across + std::size_t(std::clamp(Y - 2 + K, 0, Height - 1)) * std::size_t(Width);
    TRgbF* To = Result + std::size_t(Y) * std::size_t(Width);
    for (int X = 0; X < Width; ++X) {
      TRgbF Sum;
      for (int K = 0; K < 5; ++K)
        Add(Sum, LowPassKernel[std::size_t(K)], From[std::size_t(K)][X]);
      To[X] = Sum;
    }
  }
}

float LowPassWeight(int Out, int Source, int N) {
  if (Out < 0 || Out >= N)
    return 0;
  float Weight = 0;
  for (int K = -2; K <= 2; ++K)
    Weight += std::clamp(Out + K, 0, N - 1) == Source ? LowPassKernel[std::size_t(K + 2)] : 0;
  return Weight;
}

std::vector<TRgbF> LowPass(const std::vector<TRgbF>& Picture, int Width, int Height) {
  std::vector<TRgbF> Across(Picture.size()), Result(Picture.size());
  if (Picture.size() >= std::size_t(std::max(Width, 0)) * std::size_t(std::max(Height, 0)))
    LowPass(Picture.data(), Width, Height, Across.data(), Result.data());
  return Result;
}

double LowPassMeanDeltaE(const std::vector<TRgbF>& P, const std::vector<TRgbF>& Q, int Width,
                         int Height) {
  if (Width <= 0 || Height <= 0)
    return 0;
  return MeanDeltaE(LowPass(P, Width, Height), LowPass(Q, Width, Height), Width, Height);
}

} // namespace quorvel
