// The palette to draw with: each colour converts to the value it stands for, and of the colours
// that do, it is the one nearest to how the chosen television shows that value.

#include "palette/drawing_palette.h"

#include "color/atari_palette.h"
#include "color/color_table.h"
#include "color/lab.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

float Distance(TColor A, TColor B) {
  return DeltaE(RgbToLab(ToRgbF(A)), RgbToLab(ToRgbF(B)));
}

class DrawingPaletteTest : public testing::TestWithParam<TPaletteChoice> {};

TEST_P(DrawingPaletteTest, EveryColourConvertsToItsValue) {
  const TDrawingPalette Palette = MakeDrawingPalette(GetParam());
  for (int I = 0; I < DrawingColors; ++I)
    EXPECT_EQ(AtariColorOf(RgbToAtari(Palette[std::size_t(I)])), DrawingValue(I))
        << "entry " << I << " #" << std::hex << Palette[std::size_t(I)];
}

// Nearness, held to a search of its own: of the colours on a lattice through the whole colour
// cube (every fifth level of each channel) and the program's palette, none that converts to a
// value is nearer to the television's colour than the palette's entry for it.
TEST_P(DrawingPaletteTest, NoColourThatConvertsToTheValueIsNearer) {
  const std::array<TColor, 256>& Shown = PaletteColors(GetParam());
  const TDrawingPalette Palette = MakeDrawingPalette(GetParam());
  std::array<float, DrawingColors> Chosen{};
  std::array<TLab, DrawingColors> Want{};
  for (int I = 0; I < DrawingColors; ++I) {
    Want[std::size_t(I)] = RgbToLab(ToRgbF(Shown[DrawingValue(I)]));
    Chosen[std::size_t(I)] =
        DeltaE(Want[std::size_t(I)], RgbToLab(ToRgbF(Palette[std::size_t(I)])));
  }
  std::vector<TColor> Others(AtariPalette.begin(), AtariPalette.end());
  for (int R = 0; R < 256; R += 5)
    for (int G = 0; G < 256; G += 5)
      for (int B = 0; B < 256; B += 5)
        Others.push_back(TColor(R) | TColor(G) << 8 | TColor(B) << 16);
  int Nearer = 0;
  for (const TColor Other : Others) {
    const int I = AtariColorOf(RgbToAtari(Other)) / 2;
    const float D = DeltaE(Want[std::size_t(I)], RgbToLab(ToRgbF(Other)));
    if (D < Chosen[std::size_t(I)] - 0.01f && ++Nearer <= 5)
      ADD_FAILURE() << "#" << std::hex << Other << " is nearer for value $" << 2 * I;
  }
  EXPECT_EQ(Nearer, 0);
}

INSTANTIATE_TEST_SUITE_P(AllPalettes, DrawingPaletteTest,
                         testing::Values(TPaletteChoice::Program, TPaletteChoice::Pal,
                                         TPaletteChoice::Ntsc));

TEST(DrawingPalette, TakesTheProgramsColourWhereItConvertsToItsValue) {
  const TDrawingPalette Palette = MakeDrawingPalette(TPaletteChoice::Program);
  // Black and the darkest value of every hue convert to themselves.
  for (int Value = 0; Value < 256; Value += 16)
    EXPECT_EQ(Palette[std::size_t(Value / 2)], AtariPalette[std::size_t(Value)]) << Value;
  // $24 converts to $22: the colour for $24 is another one, close to it.
  EXPECT_NE(Palette[0x24 / 2], AtariPalette[0x24]);
  EXPECT_LT(Distance(Palette[0x24 / 2], AtariPalette[0x24]), 2.0f);
}

} // namespace
} // namespace quorvel
