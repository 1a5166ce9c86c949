#include "fit/fit.h"

#include "image/picture_file.h"
#include "support/picture_writers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quorvel {
namespace {

using test::TTempDir;

// The screen made of a large picture read reduced is the one made of the whole picture, up to
// rounding; a picture the screen does not scale down is read whole.
TEST(ScreenSize, PictureReadReducedMakesTheSameScreen) {
  const struct {
    int Width, Height;
    TPictureSize Read;
  } Cases[] = {
      {1203, 701, {412, 240}},  // wider than the screen's proportions: cut at the sides
      {800, 900, {384, 432}},   // taller: cut at the top and bottom
      {1000, 240, {1000, 240}}, // scaled up one way: read whole
      {300, 200, {300, 200}},   // centred: read whole
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
    TBitmap Picture(Case.Width, Case.Height);
    for (int Y = 0; Y < Case.Height; ++Y)
      for (int X = 0; X < Case.Width; ++X)
        Picture.SetPixel(X, Y,
                         TColor((X * 3 + Y) & 0xFF) | TColor((X / 4 ^ Y / 3) & 0xFF) << 8 |
                             TColor((Y * 5) & 0xFF) << 16);
    EXPECT_EQ(ScreenReadSize({Case.Width, Case.Height}), Case.Read);
    const std::string File = Dir.File("large.png");
    test::WritePngFile(File, Picture, {});
    const TBitmap Whole = ToScreenSize(LoadPictureFile(File));
    const TBitmap Read = ToScreenSize(LoadPictureReduced(File, ScreenReadSize));
    ASSERT_EQ(Read.Width(), Whole.Width());
    ASSERT_EQ(Read.Height(), Whole.Height());
    int Most = 0;
    for (int Y = 0; Y < Whole.Height(); ++Y)
      for (int X = 0; X < Whole.Width(); ++X)
        for (int Shift = 0; Shift < 24; Shift += 8)
          Most = std::max(Most, std::abs(int((Read.Pixel(X, Y) >> Shift) & 0xFF) -
                                         int((Whole.Pixel(X, Y) >> Shift) & 0xFF)));
    EXPECT_LE(Most, 1);
  }
}

} // namespace
} // namespace quorvel
