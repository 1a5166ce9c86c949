// The fit held against the conversion and the viewer's register schedule themselves: whatever
// the fit makes of a real picture, "Analyze ROWs" shows every Atari pixel in the colour the fit
// chose, and the viewer shows every line in all its colours.

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "fit/fit.h"
#include "form/form1.h"
#include "platform/picture_file.h"
#include "platform/scripted_ui.h"
#include "rows/row_conversion.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::TCurrentDirGuard;
using test::TTempDir;

std::string PictureFile(const std::string& Name) {
  return std::string(QUORVEL_PICTURES) + "/" + Name;
}

// The data files "Analyze ROWs" writes for a picture shown in Image1.
TScreenData ConvertRows(const TBitmap& Picture) {
  TTempDir Folder;
  const TCurrentDirGuard Guard(Folder.Path());
  TScriptedUi Ui;
  auto Form = std::make_unique<TForm1>(Ui, Folder.Path().string());
  Form->State.Image1.SetPicture(Picture);
  Form->State.OpenDialog1.FileName = Folder.File("fitted.png");
  const TCommandResult Result = AnalyzeRows(Form->State, TConvertOptions{});
  EXPECT_TRUE(Result.Completed()) << Result.Message;
  EXPECT_TRUE(Ui.Messages.empty()) << Ui.Messages.front().Text;
  return ReadScreenFiles(Folder.File("fitted.mic"));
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
  const TAtariScreen Screen = BuildAtariScreen(ConvertRows(Fitted.Picture));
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
