#include "color/lab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// CIELAB worked out in double precision straight from the definitions.
TLab ReferenceLab(double R, double G, double B) {
  const auto Linear = [](double C) {
    C /= 255;
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
  };
  const double Lr = Linear(R), Lg = Linear(G), Lb = Linear(B);
  const double X = (0.4124564 * Lr + 0.3575761 * Lg + 0.1804375 * Lb) / 0.95047;
  const double Y = 0.2126729 * Lr + 0.7151522 * Lg + 0.0721750 * Lb;
  const double Z = (0.0193339 * Lr + 0.1191920 * Lg + 0.9503041 * Lb) / 1.08883;
  const auto F = [](double T) {
    const double Delta = 6.0 / 29.0;
    return T > Delta * Delta * Delta ? std::cbrt(T) : T / (3 * Delta * Delta) + 4.0 / 29.0;
  };
  return {float(116 * F(Y) - 16), float(500 * (F(X) - F(Y))), float(200 * (F(Y) - F(Z)))};
}

// Every grey and a spread of colours, whole and fractional, across all the magnitudes the cube
// root meets. Fractional channels interpolate between the bytes' linear values, a few
// thousandths off the curve; a cube root scaled by a wrong power of two is off by whole units.
TEST(RgbToLab, AgreesWithTheDefinitions) {
  std::vector<TRgbF> Colors;
  for (int V = 0; V < 256; ++V)
    Colors.push_back({float(V), float(V), float(V)});
  for (const float R : {0.0f, 3.0f, 17.5f, 64.25f, 128.0f, 200.75f, 255.0f})
    for (const float G : {0.0f, 9.0f, 90.5f, 181.0f, 255.0f})
      for (const float B : {0.0f, 1.0f, 45.0f, 160.5f, 254.0f, 255.0f})
        Colors.push_back({R, G, B});
  for (const TRgbF& C : Colors) {
    const TLab Got = RgbToLab(C), Want = ReferenceLab(C.R, C.G, C.B);
    EXPECT_NEAR(Got.L, Want.L, 1e-2) << C.R << " " << C.G << " " << C.B;
    EXPECT_NEAR(Got.A, Want.A, 1e-2) << C.R << " " << C.G << " " << C.B;
    EXPECT_NEAR(Got.B, Want.B, 1e-2) << C.R << " " << C.G << " " << C.B;
  }
}

// The low-pass as written plainly: each pixel the [1 4 6 4 1]/16 sum across, then down, the
// edges' pixels repeated. Every caller must get exactly these values.
std::vector<TRgbF> PlainLowPass(const std::vector<TRgbF>& P, int W, int H) {
  const float K[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};
  std::vector<TRgbF> Across(P.size()), Out(P.size());
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TRgbF S;
      for (int I = -2; I <= 2; ++I) {
        const TRgbF& C = P[std::size_t(Y * W + std::clamp(X + I, 0, W - 1))];
        S = {S.R + K[I + 2] * C.R, S.G + K[I + 2] * C.G, S.B + K[I + 2] * C.B};
      }
      Across[std::size_t(Y * W + X)] = S;
    }
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TRgbF S;
      for (int I = -2; I <= 2; ++I) {
        const TRgbF& C = Across[std::size_t(std::clamp(Y + I, 0, H - 1) * W + X)];
        S = {S.R + K[I + 2] * C.R, S.G + K[I + 2] * C.G, S.B + K[I + 2] * C.B};
      }
      Out[std::size_t(Y * W + X)] = S;
    }
  return Out;
}

// Sizes where the edges meet or overlap, and one with an inside.
TEST(LowPass, GivesThePlainSumsToTheLastBit) {
  for (const auto& [W, H] : {std::pair{1, 1}, {2, 1}, {1, 3}, {3, 2}, {4, 5}, {9, 7}}) {
    std::vector<TRgbF> Picture;
    for (int I = 0; I < W * H; ++I)
      Picture.push_back(
          {float(I * 37 % 256), float(I * 91 % 256) + 0.3f, float(255 - I * 13 % 256)});
    const std::vector<TRgbF> Got = LowPass(Picture, W, H), Want = PlainLowPass(Picture, W, H);
    ASSERT_EQ(Got.size(), Want.size());
    for (std::size_t I = 0; I < Got.size(); ++I) {
      EXPECT_EQ(Got[I].R, Want[I].R) << W << "x" << H << " pixel " << I;
      EXPECT_EQ(Got[I].G, Want[I].G) << W << "x" << H << " pixel " << I;
      EXPECT_EQ(Got[I].B, Want[I].B) << W << "x" << H << " pixel " << I;
    }
  }
}

} // namespace
} // namespace quorvel
