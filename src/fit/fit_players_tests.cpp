// The fit's players: what the fitted picture shows is the playfield with the layer over it,
// pixel for pixel, and undithered it comes closer than without them.

#include "fit/fit.h"
#include "fit/row_plan.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

// Bands of colour across the screen, with small patches of other colours scattered over
// them: more colours in most rows than the playfield holds.
TBitmap Patches() {
  TBitmap Picture(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X) {
      TColor C = TColor(0x203040 + 0x10 * std::uint32_t(X / 96));
      if ((X / 24 + Y / 16) % 5 == 0 && Y % 16 < 10)
        C = TColor(0x2080E0 - 0x200000 * std::uint32_t((X / 24) % 3));
      if ((X / 40 + Y / 24) % 7 == 3)
        C = 0x30D050;
      Picture.SetPixel(X, Y, C);
    }
  return Picture;
}

TEST(FitPlayers, ThePictureIsThePlayfieldWithTheLayerOverIt) {
  const TBitmap Picture = Patches();
  for (const TFitDither Dither : {TFitDither::None, TFitDither::Diffusion}) {
    SCOPED_TRACE(int(Dither));
    TFitOptions Options{Dither, TPaletteChoice::Pal, true};
    const TFitResult F = Fit(Picture, Options);
    ASSERT_FALSE(F.Players.Empty());
    const TPaletteModel Palette = MakePalette(Options.Palette);
    const auto CodeOf = [&](const TBitmap& B, int X, int Y) {
      return std::uint8_t(2 * ExactValue(Palette, ToRgbF(B.Pixel(2 * X, Y))));
    };
    int OnPlayers = 0;
    for (int Row = 0; Row < atari::Rows; ++Row) {
      // The playfield's background: its most common colour in the row.
      std::map<std::uint8_t, int> Count;
      for (int Y = Row * 8; Y < Row * 8 + 8; ++Y)
        for (int X = 0; X < atari::Pixels; ++X)
          ++Count[CodeOf(F.Playfield, X, Y)];
      std::uint8_t Background = 0;
      for (const auto& [Code, N] : Count)
        if (N > Count[Background])
          Background = Code;
      for (int Y = Row * 8; Y < Row * 8 + 8; ++Y)
        for (int X = 0; X < atari::Pixels; ++X) {
          const std::uint8_t Field = CodeOf(F.Playfield, X, Y);
          const std::uint8_t Shown = F.Codes[std::size_t(Y * atari::Pixels + X)];
          ASSERT_EQ(CodeOf(F.Picture, X, Y), Shown);
          const std::optional<std::uint8_t> Player =
              PlayerColorAt(F.Players.Lines[std::size_t(Y)], F.Players.Priority, X / 4,
                            Field == Background ? atari::Colbk : atari::Colpf0);
          ASSERT_EQ(Shown, Player ? *Player : Field) << X << ", " << Y;
          OnPlayers += Player && *Player != Field ? 1 : 0;
        }
    }
    EXPECT_GT(OnPlayers, 0);
    // Undithered, pixel by pixel closer than without players.
    if (Dither == TFitDither::None) {
      Options.Players = false;
      EXPECT_LT(F.MeanDeltaE, Fit(Picture, Options).MeanDeltaE);
    }
  }
}

} // namespace
} // namespace quorvel
