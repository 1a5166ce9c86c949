// The census's ranking of a picture's colours.

#include "convert/conversion.h"
#include "support/cell_pictures.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr TColor Black = 0x000000, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

TEST(AnalyzePicture, EqualCountsRankByColourIndex) {
  // Red and Blue have 16 pixels each, Green 24 and Black 8, met as Red, Blue, Black, Green.
  const TConversion S =
      Convert(test::CellPicture({{{Red, Blue, Black, Green}, {Green, Green, Red, Blue}}}), {});
  EXPECT_EQ(S.ColorTable[0].Rank, 1); // Red
  EXPECT_EQ(S.ColorTable[1].Rank, 2); // Blue
  EXPECT_EQ(S.ColorTable[2].Rank, 3); // Black
  EXPECT_EQ(S.ColorTable[3].Rank, 0); // Green
}

} // namespace
} // namespace quorvel
