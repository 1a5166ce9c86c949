// The fit held against the conversion and the viewer's register schedule themselves: whatever
// the fit makes of a real picture, "Analyze ROWs" shows every Atari pixel in the colour the fit
// chose, and the viewer shows every line in all its colours.

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "fit/fit.h"
#include "image/picture_file.h"
#include "rows/row_conversion.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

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
  TFitPalette Palette;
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
    testing::Values(TCase{"ladybird.png", TFitDither::None, TFitPalette::Pal},
                    TCase{"storm.png", TFitDither::Diffusion, TFitPalette::Pal},
                    TCase{"garden.png", TFitDither::Ordered, TFitPalette::Ntsc},
                    TCase{"frozenbubble.png", TFitDither::Diffusion, TFitPalette::Program},
                    TCase{"elephants.png", TFitDither::None, TFitPalette::Ntsc}));

TEST(Fit, IsDeterministic) {
  const TBitmap Picture = LoadPictureFile(PictureFile("garden.png"));
  // Diffusion carries the most state from pixel to pixel and row to row.
  const TFitResult A = Fit(Picture, {TFitDither::Diffusion, TFitPalette::Pal});
  const TFitResult B = Fit(Picture, {TFitDither::Diffusion, TFitPalette::Pal});
  EXPECT_TRUE(A.Picture == B.Picture);
  EXPECT_EQ(A.MeanDeltaE, B.MeanDeltaE);
}

} // namespace
} // namespace quorvel
