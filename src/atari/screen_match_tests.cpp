// The one check of a screen against the colour values wanted of it.

#include "atari/screen_match.h"

#include "color/atari_palette.h"
#include "color/color_table.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::vector<std::uint8_t> Screen(int Lines, std::uint8_t Value) {
  return std::vector<std::uint8_t>(std::size_t(Lines) * atari::Pixels, Value);
}

TEST(MatchCodes, CountsWithinTheLinesAndColumnsAndIgnoresBitZero) {
  std::vector<std::uint8_t> Shown = Screen(3, 0x24), Wanted = Screen(3, 0x24);
  Shown[1] = 0x25;                       // what a register shows of $25 is $24
  Shown[atari::Pixels + 5] = 0x26;       // lost
  Shown[atari::Pixels + 7] = 0x22;       // lost
  Shown[2 * atari::Pixels + 100] = 0x00; // beyond the columns compared below
  struct TCase {
    int Lines, Columns;
    std::uint64_t Matching, Total;
    std::size_t LostLines;
  };
  const TCase Cases[] = {
      {3, atari::Pixels, 3 * 192 - 3, 3 * 192, 2},
      {3, 100, 300 - 2, 300, 1},
      {1, atari::Pixels, 192, 192, 0},
      {0, atari::Pixels, 0, 0, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Lines) + " lines, " + std::to_string(Case.Columns));
    const TScreenMatch Match = MatchCodes(Shown, Wanted, Case.Lines, Case.Columns);
    EXPECT_EQ(Match.Matching, Case.Matching);
    EXPECT_EQ(Match.Total, Case.Total);
    EXPECT_EQ(Match.Exact(), Case.Matching == Case.Total);
    ASSERT_EQ(Match.Lost.size(), Case.LostLines);
    if (Case.LostLines > 0) {
      EXPECT_EQ(Match.Lost[0].Line, 1);
      EXPECT_EQ(Match.Lost[0].Columns, (std::vector<int>{5, 7}));
    }
  }
}

// The value wanted of an Atari pixel is its left screen pixel's, as the conversion stores it.
TEST(WantedCodes, TakeTheLeftScreenPixelOfEachPair) {
  TBitmap Picture(384, 2);
  Picture.SetPixel(0, 0, AtariPalette[0x46]);
  Picture.SetPixel(1, 0, AtariPalette[0x88]);
  Picture.SetPixel(3, 1, AtariPalette[0x88]);
  const std::vector<std::uint8_t> Codes = WantedCodes(Picture);
  ASSERT_EQ(Codes.size(), std::size_t(2 * atari::Pixels));
  EXPECT_EQ(Codes[0], AtariColorOf(0x46)); // the stored value, not the palette index
  EXPECT_EQ(Codes[atari::Pixels + 1], Codes[atari::Pixels]); // the right pixel is not read
  EXPECT_EQ(WantedCodes(TBitmap(384, 300)).size(), std::size_t(atari::Lines * atari::Pixels));
}

} // namespace
} // namespace quorvel
