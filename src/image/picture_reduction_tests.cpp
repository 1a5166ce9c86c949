#include "image/picture_reduction.h"

#include "image/bitmap_file.h"
#include "image/picture_file.h"
#include "support/picture_writers.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvel {
namespace {

using test::TTempDir;

TBitmap Filled(int W, int H, const std::function<TColor(int, int)>& Color) {
  TBitmap Picture(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Picture.SetPixel(X, Y, Color(X, Y));
  return Picture;
}

// Each pixel of the result is the area it covers averaged in linear light: black and white
// make sRGB 188 (half the light), not 128; one colour stays itself whatever the ratio.
TEST(PictureReduction, AveragesTheCoveredAreaInLinearLight) {
  const struct {
    const char* Name;
    TPictureSize From, To;
    std::function<TColor(int, int)> Color;
    std::function<TColor(int, int)> Expected;
  } Cases[] = {
      {"checker by two",
       {8, 6},
       {4, 3},
       [](int X, int Y) { return (X + Y) % 2 ? clWhite : clBlack; },
       [](int, int) { return TColor(0xBCBCBC); }},
      {"one colour, by a ratio that is no whole number",
       {37, 23},
       {10, 7},
       [](int, int) { return TColor(0x2A7FD3); },
       [](int, int) { return TColor(0x2A7FD3); }},
      {"halves by three across, none down",
       {6, 2},
       {2, 2},
       [](int X, int) { return X < 3 ? TColor(0x0000FF) : TColor(0x00FF00); },
       [](int X, int) { return X < 1 ? TColor(0x0000FF) : TColor(0x00FF00); }},
      // 3 pixels to 2: each result pixel covers one and a half, half of the white middle one:
      // a third of the light.
      {"the middle pixel shared",
       {3, 1},
       {2, 1},
       [](int X, int) { return X == 1 ? clWhite : clBlack; },
       [](int, int) { return TColor(0x9C9C9C); }},
      {"same size",
       {5, 4},
       {5, 4},
       [](int X, int Y) { return TColor(X * 40 + Y * 0x100); },
       [](int X, int Y) { return TColor(X * 40 + Y * 0x100); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TBitmap Result = Reduced(Filled(Case.From.Width, Case.From.Height, Case.Color), Case.To);
    ASSERT_EQ(Result.Width(), Case.To.Width);
    ASSERT_EQ(Result.Height(), Case.To.Height);
    for (int Y = 0; Y < Result.Height(); ++Y)
      for (int X = 0; X < Result.Width(); ++X)
        EXPECT_EQ(Result.Pixel(X, Y), Case.Expected(X, Y)) << X << ", " << Y;
  }
}

// PNG, GIF and bitmap files read for a smaller picture give what reducing the whole picture
// gives, whether their lines come in order or interlaced, and a GIF's border is part of it.
TEST(PictureReduction, EveryKindOfFileIsReadReducedAsTheWholePictureReduces) {
  const TBitmap Picture = Filled(203, 131, [](int X, int Y) {
    return TColor((X * 7 + Y) & 0xFF) | TColor((X ^ Y) & 0xF0) << 8 | TColor(Y * 2 & 0xFF) << 16;
  });
  // At most 256 colours, for GIF and palette PNG files.
  const TBitmap Few = Filled(203, 131, [](int X, int Y) {
    return test::SampleColors(40)[std::size_t((X / 3 + Y / 5 * 7) % 40)];
  });
  const TPictureSize To{61, 40};
  const struct {
    const char* Name;
    const TBitmap& Picture;
    std::function<void(const std::string&, const TBitmap&)> Write;
  } Cases[] = {
      {"PNG", Picture,
       [](const std::string& F, const TBitmap& P) { test::WritePngFile(F, P, {}); }},
      {"interlaced PNG", Picture,
       [](const std::string& F, const TBitmap& P) {
         test::WritePngFile(F, P, {.Interlaced = true});
       }},
      {"palette PNG", Few,
       [](const std::string& F, const TBitmap& P) {
         test::WritePngFile(F, P, {.Color = test::TPngColor::Palette});
       }},
      {"GIF", Few, [](const std::string& F, const TBitmap& P) { test::WriteGifFile(F, P, {}); }},
      {"interlaced GIF", Few,
       [](const std::string& F, const TBitmap& P) {
         test::WriteGifFile(F, P, {.Interlaced = true});
       }},
      {"GIF with a border", Few,
       [](const std::string& F, const TBitmap& P) {
         TBitmap Bordered = P;
         for (int Y = 0; Y < P.Height(); ++Y)
           for (int X = 0; X < P.Width(); ++X)
             if (X < 9 || Y < 9 || X >= P.Width() - 9 || Y >= P.Height() - 9)
               Bordered.SetPixel(X, Y, P.Pixel(0, 0));
         test::WriteGifFile(F, Bordered, {.Inset = 9});
       }},
      {"bitmap", Picture, [](const std::string& F, const TBitmap& P) { SaveBitmapFile(P, F); }},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = Dir.File("picture");
    Case.Write(File, Case.Picture);
    const TBitmap Whole = LoadPictureFile(File);
    const TBitmap Read = LoadPictureReduced(File, [&](TPictureSize Size) {
      EXPECT_EQ(Size, (TPictureSize{203, 131}));
      return To;
    });
    EXPECT_TRUE(Read == Reduced(Whole, To));
    // A size that is no smaller both ways leaves the picture as it is.
    for (const TPictureSize Other :
         {TPictureSize{203, 131}, TPictureSize{300, 40}, TPictureSize{0, 0}})
      EXPECT_TRUE(LoadPictureReduced(File, [&](TPictureSize) { return Other; }) == Whole);
  }
}

} // namespace
} // namespace quorvel
