/*
 * Checks the Atari palette and RgbToAtari in four ways: spot values of the table, the exact round
 * trip of all 256 entries, hand-picked boundary colours, and a comparison with an integer
 * restatement of the conversion over all 4096 combinations of four-bit components. The reference
 * has no palette look-up. So the exhaustive test compares a plain colour only when it misses the
 * palette, and it always compares a noisy copy that no entry can match.
 */
#include "color/atari_palette.h"

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Puts each four-bit component in the top nibble of its byte, with red in the lowest byte:
// FromComponents(8, 13, 1) is 0x10D080.
TColor FromComponents(int R, int G, int B) {
  return static_cast<TColor>(R << 4 | G << 4 << 8 | B << 4 << 16);
}

TEST(AtariPalette, HoldsTheColourOfEachHueAndLuminance) {
  struct TCase {
    int Value;
    TColor Color;
  };
  const TCase Cases[] = {
      {0x00, 0x000000}, {0x01, 0x3B3B3B}, {0x0F, 0xFFFFFF}, {0x10, 0x00235C},
      {0x24, 0x414CA1}, {0x7F, 0xFFF0F1}, {0x80, 0x892E07}, {0xB8, 0x79C260},
      {0xD5, 0x0B9459}, {0xF0, 0x003346}, {0xFF, 0x97FFFF},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(AtariPalette[Case.Value], Case.Color) << "value " << Case.Value;
}

TEST(RgbToAtari, ReturnsTheValueOfEveryPaletteEntry) {
  for (int Value = 0; Value < 256; ++Value) {
    // Because no entry has a top byte, the exhaustive test below can count any colour with a top
    // byte as a palette miss.
    EXPECT_EQ(AtariPalette[Value] >> 24, 0u) << "value " << Value;
    EXPECT_EQ(RgbToAtari(AtariPalette[Value]), Value) << "value " << Value;
  }
}

TEST(RgbToAtari, ConvertsTheBoundaryColours) {
  struct TCase {
    TColor Color;
    std::uint8_t Expected;
    const char* Why;
  };
  // Worked trace of 0x00C070: red 7, green 12, blue 0, so d = 12 and N = 1440 - 420 = 1020. That
  // gives angle 85, one past hue 12's last degree of 84. Luminance is 9111 / 1000 = 9, so the
  // result is 0xB9.
  const TCase Cases[] = {
      {0x000000, 0x00, "palette entry 0"},
      {0x3B3B3B, 0x01, "palette entry 1, although its components say 3"},
      {0xFFFFFF, 0x0F, "palette entry 15"},
      {0x00235C, 0x10, "palette entry 16"},
      {0x3C3C3C, 0x03, "grey next to a palette entry"},
      {0x808080, 0x08, "grey"},
      {0xF0F0F0, 0x0F, "grey at full luminance"},
      {0x808090, 0x08, "near-grey takes the smaller component"},
      {0x0000FF, 0x24, "red, angle 0"},
      {0x00FF00, 0xB8, "green, angle 120"},
      {0xFF0000, 0x71, "blue, angle 240"},
      {0x00FFFF, 0xDD, "yellow, red wins the tie with green"},
      {0xFFFF00, 0x9A, "cyan, green wins the tie with blue"},
      {0xFF00FF, 0x46, "magenta, negative angle wraps to 300"},
      {0x8000FF, 0x35, "negative angle wraps to 328"},
      {0x102030, 0xF2, "d = 2, angle 30"},
      {0x00C070, 0xB9, "angle exactly 85 stays in hue 11"},
      {FromComponents(8, 13, 1), 0xBA, "angle exactly 85"},
      {FromComponents(9, 14, 2), 0xBB, "angle exactly 85"},
      {FromComponents(10, 15, 3), 0xBC, "angle exactly 85"},
      {0x00B0F0, 0xDA, "angle exactly 44 stays in hue 13"},
      {0xFF0000FF, 0x24, "top byte never matches, then ignored"},
      {0xFF000000, 0x00, "black with a top byte is a grey"},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(RgbToAtari(Case.Color), Case.Expected) << std::hex << Case.Color << ": " << Case.Why;
}

// The conversion restated as literally as integers allow: the angle 0.6 * (100 * x / d + offset)
// as the fraction 3 * (100 * x + offset * d) / (5 * d), and each hue range tested by comparing
// the fraction with its bounds instead of truncating it.
std::uint8_t ReferenceConversion(int R, int G, int B) {
  const int Max = std::max({R, G, B});
  const int Min = std::min({R, G, B});
  if (Max == Min)
    return static_cast<std::uint8_t>(R);
  const int d = Max - Min;
  if (d == 1)
    return static_cast<std::uint8_t>(Min);

  // With Den = 5 * d the angle is exactly Num / Den; a negative Num wraps by a whole 360 * Den.
  const int Den = 5 * d;
  int Num = R == Max   ? 3 * (100 * (G - B))
            : G == Max ? 3 * (100 * (B - R) + 200 * d)
                       : 3 * (100 * (R - G) + 400 * d);
  if (Num < 0)
    Num += 360 * Den;

  struct TRange {
    int First, Last, Hue;
  };
  const TRange Ranges[] = {{0, 14, 2},    {15, 20, 1},   {21, 31, 15},  {32, 43, 14},
                           {44, 63, 13},  {64, 84, 12},  {85, 147, 11}, {148, 171, 10},
                           {172, 191, 9}, {192, 209, 8}, {210, 261, 7}, {262, 276, 6},
                           {277, 297, 5}, {298, 318, 4}, {319, 334, 3}, {335, 359, 2}};
  int Hue = -1;
  // A range holds the angle when First * Den <= Num < (Last + 1) * Den. This is the truncated
  // angle falling in First..Last, found without any division.
  for (const TRange& Range : Ranges)
    if (Range.First * Den <= Num && Num < (Range.Last + 1) * Den)
      Hue = Range.Hue;

  const int Weighted = 297 * R + 586 * G + 109 * B;
  int L = 0;
  // L counts the whole thousands in Weighted, which is the same floor that integer division gives.
  while (1000 * (L + 1) <= Weighted)
    ++L;
  return static_cast<std::uint8_t>(Hue * 16 + L);
}

TEST(RgbToAtari, AgreesWithAReferenceForEveryComponentCombination) {
  for (int R = 0; R < 16; ++R)
    for (int G = 0; G < 16; ++G)
      for (int B = 0; B < 16; ++B) {
        const std::uint8_t Expected = ReferenceConversion(R, G, B);
        const TColor Plain = FromComponents(R, G, B);
        // Low nibbles and the top byte must not change anything once the palette is missed.
        const TColor Noisy = Plain | 0xFF0F0F0F;
        // Plain palette entries are skipped because RgbToAtari returns their index, which the
        // reference ignores: 0x3B3B3B gives 1, not 3.
        if (std::find(AtariPalette.begin(), AtariPalette.end(), Plain) == AtariPalette.end()) {
          EXPECT_EQ(RgbToAtari(Plain), Expected) << std::hex << Plain;
        }
        EXPECT_EQ(RgbToAtari(Noisy), Expected) << std::hex << Noisy;
      }
}

} // namespace
} // namespace quorvel
