// The fit held against the conversion and the viewer's register schedule themselves: whatever
// the fit makes of a real picture, "Analyze ROWs" shows every Atari pixel in the colour the fit
// chose, and the viewer shows every line in all its colours; the line fit's picture "Analyze
// LINEs" shows exactly too.

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "color/atari_palette.h"
#include "color/color_table.h"
#include "fit/fit.h"
#include "image/picture_file.h"
#include "lines/line_conversion.h"
#include "lines/line_fit.h"
#include "rows/row_conversion.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

std::string PictureFile(const std::string& Name) {
  return std::string(QUORVEL_PICTURES) + "/" + Name;
}

// The data files "Analyze ROWs" makes of a picture in the working view.
TScreenData ConvertRowsData(const TBitmap& Picture) {
  const TRowsConversion Rows = ConvertRows(Picture, TConvertOptions{});
  EXPECT_TRUE(Rows.Complete()) << Rows.FailureText();
  EXPECT_TRUE(Rows.Warnings.empty()) << Rows.Warnings.front();
  return Rows.ScreenData();
}

struct TCase {
  const char* Picture;
  TFitDither Dither;
  TPaletteChoice Palette;
};

class FitConversion : public testing::TestWithParam<TCase> {};

TEST_P(FitConversion, ShowsEveryPixelAndEveryLine) {
  const TCase& Case = GetParam();
  const TFitResult Fitted =
      Fit(LoadPictureFile(PictureFile(Case.Picture)), {Case.Dither, Case.Palette});
  ASSERT_EQ(Fitted.Picture.Width(), 384);
  ASSERT_EQ(Fitted.Picture.Height(), 240);
  const TAtariScreen Screen = BuildAtariScreen(ConvertRowsData(Fitted.Picture));
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
  EXPECT_EQ(Schedule.ExactLines, 240);
  // As the data files say (the conversion kept every colour) and as the viewer shows them.
  const std::vector<std::uint8_t> Data = RenderDataCodes(Screen);
  const std::vector<std::uint8_t> Viewer = RenderViewerCodes(Screen, Schedule);
  int DataWrong = 0, ViewerWrong = 0;
  for (std::size_t I = 0; I < Fitted.Codes.size(); ++I) {
    DataWrong += (Data[I] & 0xFE) != Fitted.Codes[I] ? 1 : 0;
    ViewerWrong += Viewer[I] != Fitted.Codes[I] ? 1 : 0;
  }
  EXPECT_EQ(DataWrong, 0);
  EXPECT_EQ(ViewerWrong, 0);
  EXPECT_LE(Fitted.FloorDeltaE, Fitted.MeanDeltaE);
}

INSTANTIATE_TEST_SUITE_P(
    RealPictures, FitConversion,
    testing::Values(TCase{"ladybird.png", TFitDither::None, TPaletteChoice::Pal},
                    TCase{"storm.png", TFitDither::Diffusion, TPaletteChoice::Pal},
                    TCase{"garden.png", TFitDither::Ordered, TPaletteChoice::Ntsc},
                    TCase{"frozenbubble.png", TFitDither::Diffusion, TPaletteChoice::Program},
                    TCase{"elephants.png", TFitDither::None, TPaletteChoice::Ntsc}));

// The line fit never ends without a picture the line conversion shows exactly, and never
// further from the picture than the row fit, pixel by pixel or from a little way off. The
// wings' row fit was the one the line conversion could not show on every line: its registers
// chosen line by line needed four changes before a row's first pixel.
class LineFit : public testing::TestWithParam<TCase> {};

TEST_P(LineFit, IsExactAndNeverBehindTheRowFit) {
  const TCase& Case = GetParam();
  const TBitmap Picture = LoadPictureFile(PictureFile(Case.Picture));
  const TFitResult Rows = Fit(Picture, {Case.Dither, Case.Palette});
  EXPECT_TRUE(ConvertLines(Rows.Picture).Exact());
  const TFitResult Lines = FitLines(Picture, {Case.Dither, Case.Palette});
  const TLinesConversion L = ConvertLines(Lines.Picture);
  EXPECT_TRUE(L.Exact()) << L.ViewerExact << " pixels, " << L.ExactLines << " lines";
  const auto Near = [](const TFitResult& R) {
    return LowPassMeanDeltaE(R.Target, R.ShownRgb, atari::Pixels, atari::Lines);
  };
  EXPECT_LE(Lines.MeanDeltaE, Rows.MeanDeltaE);
  EXPECT_LE(Near(Lines), Near(Rows));
}

INSTANTIATE_TEST_SUITE_P(
    RealPictures, LineFit,
    testing::Values(TCase{"twowings.png", TFitDither::None, TPaletteChoice::Pal},
                    TCase{"storm.png", TFitDither::Diffusion, TPaletteChoice::Ntsc},
                    TCase{"garden.png", TFitDither::Ordered, TPaletteChoice::Pal}));

// Parts that already show colours of the Atari as they are stay exactly so under every
// dithering: a black-and-white checker and a flat area of the program's colour beside a
// photograph, and the black border of a smaller photograph, also on the lines that start a
// character row, where the register budget is tightest.
TEST(Fit, LeavesExactPartsAlone) {
  const TBitmap Photo = LoadPictureFile(PictureFile("storm.png"));
  const TColor Flat = AtariPalette[0x94];
  TBitmap Beside(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Beside.SetPixel(X, Y,
                      X < 192   ? Photo.Pixel(X, Y)
                      : Y < 160 ? ((X / 2 + Y) % 2 == 0 ? TColor(0xFFFFFF) : TColor(0))
                                : Flat);
  TBitmap Smaller(320, 200);
  for (int Y = 0; Y < 200; ++Y)
    for (int X = 0; X < 320; ++X)
      Smaller.SetPixel(X, Y, Photo.Pixel(X + 32, Y + 20));
  const auto ValueOf = [](TColor Color) { return AtariColorOf(RgbToAtari(Color)); };
  for (const TFitDither Dither : {TFitDither::None, TFitDither::Ordered, TFitDither::Diffusion}) {
    const TFitResult A = Fit(Beside, {Dither, TPaletteChoice::Pal});
    int Changed = 0;
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 96; X < 192; ++X)
        Changed += A.Codes[std::size_t(Y * 192 + X)] != ValueOf(Beside.Pixel(2 * X, Y));
    EXPECT_EQ(Changed, 0) << "beside the photograph, dithering " << int(Dither);
    const TFitResult B = Fit(Smaller, {Dither, TPaletteChoice::Pal});
    int Border = 0;
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 192; ++X)
        if (Y < 20 || Y >= 220 || X < 16 || X >= 176)
          Border += B.Codes[std::size_t(Y * 192 + X)] != 0;
    EXPECT_EQ(Border, 0) << "the border, dithering " << int(Dither);
  }
}

// Where each size of picture lands on the 384 x 240 screen, whose columns 0-23 and 360-383
// (character columns 0-2 and 45-47) a television does not show.
TEST(Fit, BringsEverySizeToTheScreen) {
  const TColor Red = 0x0000FF;
  auto Filled = [&](int W, int H) {
    TBitmap Picture(W, H);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        Picture.SetPixel(X, Y, Red);
    return Picture;
  };
  // The box of red pixels on the screen: left, top, right, bottom (exclusive).
  auto RedBox = [&](const TBitmap& Screen) {
    std::array<int, 4> Box{Screen.Width(), Screen.Height(), 0, 0};
    for (int Y = 0; Y < Screen.Height(); ++Y)
      for (int X = 0; X < Screen.Width(); ++X)
        if (Screen.Pixel(X, Y) == Red)
          Box = {std::min(Box[0], X), std::min(Box[1], Y), std::max(Box[2], X + 1),
                 std::max(Box[3], Y + 1)};
        else
          EXPECT_EQ(Screen.Pixel(X, Y), 0u) << X << "," << Y;
    return Box;
  };
  struct TSize {
    int W, H;
    std::array<int, 4> Box;
  } Sizes[] = {
      {384, 240, {0, 0, 384, 240}},   // as it is
      {192, 240, {0, 0, 384, 240}},   // Atari pixels, doubled
      {320, 200, {32, 20, 352, 220}}, // smaller: as it is, amid the columns a television shows
      {1, 1, {191, 119, 192, 120}},
      {372, 124, {24, 64, 360, 176}}, // smaller, but wider than those columns: brought to them
      {800, 600, {0, 0, 384, 240}},   // larger: covers the screen
      {200, 300, {0, 0, 384, 240}},   // taller than the screen: covers it too
  };
  for (const TSize& Size : Sizes) {
    const TBitmap Screen = ToScreenSize(Filled(Size.W, Size.H));
    ASSERT_EQ(Screen.Width(), 384);
    ASSERT_EQ(Screen.Height(), 240);
    EXPECT_EQ(RedBox(Screen), Size.Box) << Size.W << " x " << Size.H;
  }
}

TEST(Fit, IsDeterministic) {
  const TBitmap Picture = LoadPictureFile(PictureFile("garden.png"));
  // Diffusion carries the most state from pixel to pixel and row to row.
  const TFitResult A = Fit(Picture, {TFitDither::Diffusion, TPaletteChoice::Pal});
  const TFitResult B = Fit(Picture, {TFitDither::Diffusion, TPaletteChoice::Pal});
  EXPECT_TRUE(A.Picture == B.Picture);
  EXPECT_EQ(A.MeanDeltaE, B.MeanDeltaE);
}

} // namespace
} // namespace quorvel
