// "Analyze BMP" with a file given instead of chosen in the dialog, and pictures of every kind
// the readers take converted as the same pixels in a bitmap are.

#include "window/form1.h"

#include "files/file_services.h"
#include "image/bitmap_file.h"
#include "support/picture_writers.h"
#include "support/test_files.h"
#include "window/scripted_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <variant>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;
using test::TGifKind;
using test::TPngColor;
using test::TPngKind;
using test::TTempDir;

// A full picture of the given colours: every row holds several, some cells more than four.
TBitmap Picture(const std::vector<TColor>& Colors) {
  TBitmap Bitmap(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; X += 2) {
      const TColor C =
          Colors[std::size_t(X / 2 + (Y / 8) * 3 + (X / 64) * (Y / 3)) % Colors.size()];
      Bitmap.SetPixel(X, Y, C);
      Bitmap.SetPixel(X + 1, Y, C);
    }
  return Bitmap;
}

// What a conversion leaves: the boxes it showed and the four files. The report's first line
// names the picture and is kept apart.
struct TResult {
  bool Analyzed = false;
  std::vector<std::string> Boxes;
  std::vector<std::string> Errors;
  std::string NameLine;
  std::string Report;
  std::map<std::string, std::vector<unsigned char>> Data;
};

TResult Convert(const std::string& File) {
  TScriptedUi Ui;
  TTempDir ProgramFolder;
  test::TCurrentDirGuard Here(fs::current_path());
  TForm1 Form(Ui, ProgramFolder.Path().string());
  TResult Result;
  Form.AnalyzeFile(File);
  Result.Analyzed = Form.Session.AnalysisDone;
  for (const auto& Box : Ui.Messages)
    Result.Boxes.push_back(Box.Caption + ": " + Box.Text);
  Result.Errors = Ui.Errors;
  if (!Result.Analyzed)
    return Result;
  const std::string Report = ReadText(ChangeFileExt(File, ".txt"));
  Result.NameLine = Report.substr(0, Report.find('\n'));
  Result.Report = Report.substr(Report.find('\n'));
  for (const char* Extension : {".mic", ".inv", ".col"})
    Result.Data[Extension] = ReadBytes(ChangeFileExt(File, Extension));
  return Result;
}

TEST(AnalyzeFile, PngAndGifConvertAsTheSamePixelsInABitmap) {
  using TKind = std::variant<TPngKind, TGifKind>;
  const std::pair<TKind, std::vector<TColor>> Cases[] = {
      {TPngKind{TPngColor::Grey, 1}, test::GreyLevels(1, 10)},
      {TPngKind{TPngColor::Grey, 2}, test::GreyLevels(2, 10)},
      {TPngKind{TPngColor::Grey, 4, true}, test::GreyLevels(4, 10)},
      {TPngKind{TPngColor::Grey, 8}, test::GreyLevels(8, 10)},
      {TPngKind{TPngColor::Grey, 16, false, true, true}, test::GreyLevels(8, 10)},
      {TPngKind{TPngColor::GreyAlpha, 8}, test::GreyLevels(8, 10)},
      {TPngKind{TPngColor::GreyAlpha, 16}, test::GreyLevels(8, 10)},
      {TPngKind{TPngColor::Rgb, 8}, test::SampleColors(12)},
      {TPngKind{TPngColor::Rgb, 16, true}, test::SampleColors(12)},
      {TPngKind{TPngColor::Rgba, 8, false, false, true}, test::SampleColors(12)},
      {TPngKind{TPngColor::Rgba, 16}, test::SampleColors(12)},
      {TPngKind{TPngColor::Palette, 1}, test::SampleColors(2)},
      {TPngKind{TPngColor::Palette, 2}, test::SampleColors(4)},
      {TPngKind{TPngColor::Palette, 4, false, true}, test::SampleColors(12)},
      {TPngKind{TPngColor::Palette, 8, true}, test::SampleColors(24)},
      {TGifKind{}, test::SampleColors(12)},
      {TGifKind{true, true, true, true}, test::SampleColors(24)},
  };
  std::map<std::vector<TColor>, TResult> Bitmaps;
  for (const auto& [Kind, Colors] : Cases) {
    const std::string Name = std::visit([](const auto& K) { return test::Describe(K); }, Kind);
    SCOPED_TRACE(Name);
    const TBitmap Drawn = Picture(Colors);
    if (!Bitmaps.count(Colors)) {
      TTempDir Dir;
      SaveBitmapFile(Drawn, Dir.File("picture.bmp"));
      Bitmaps[Colors] = Convert(Dir.File("picture.bmp"));
      ASSERT_TRUE(Bitmaps[Colors].Analyzed);
    }
    const TResult& Expected = Bitmaps[Colors];

    TTempDir Dir;
    const bool Png = std::holds_alternative<TPngKind>(Kind);
    const std::string File = Dir.File(Png ? "picture.png" : "picture.gif");
    if (Png)
      test::WritePngFile(File, Drawn, std::get<TPngKind>(Kind));
    else
      test::WriteGifFile(File, Drawn, std::get<TGifKind>(Kind));
    const TResult Got = Convert(File);
    ASSERT_TRUE(Got.Analyzed) << (Got.Errors.empty() ? "" : Got.Errors.front());
    EXPECT_EQ(Got.Boxes, Expected.Boxes);
    EXPECT_EQ(Got.NameLine, "File name:\t\t\t" + File + "\r");
    EXPECT_EQ(Got.Report, Expected.Report);
    EXPECT_EQ(Got.Data, Expected.Data);
  }
}

// A given file is taken as the dialog takes a confirmed one: its folder becomes the current
// folder, where the files named without a folder land, and the title names it.
TEST(AnalyzeFile, TakesTheFileAsTheDialogWould) {
  TTempDir Start, Pictures, ProgramFolder;
  test::TCurrentDirGuard Here(Start.Path());
  TScriptedUi Ui;
  TForm1 Form(Ui, ProgramFolder.Path().string());
  const std::string File = Pictures.File("title.png");
  test::WritePngFile(File, Picture(test::SampleColors(5)), {});

  ASSERT_TRUE(Form.AnalyzeFile(File));
  EXPECT_TRUE(Form.Session.AnalysisDone);
  EXPECT_TRUE(Ui.LastFilter.empty()) << "the dialog was shown";
  EXPECT_EQ(fs::current_path(), Pictures.Path());
  EXPECT_EQ(Form.State.Caption, "Quorvel Creator v1.4 (" + File + ")");
  EXPECT_EQ(Form.State.OpenDialog1.FileName, File);
  Form.State.Button2.Click();
  EXPECT_TRUE(fs::exists(Pictures.File("title.png_unused.bmp")));
  for (const char* Name : {"title.txt", "title.mic", "title.inv", "title.col"})
    EXPECT_TRUE(fs::exists(Pictures.File(Name))) << Name;

  // The dialog is used again afterwards, and a missing file is reported as from the dialog.
  Ui.Messages.clear();
  Ui.Answers.push_back(std::nullopt);
  Form.State.Button1.Click();
  EXPECT_FALSE(Ui.LastFilter.empty());
  EXPECT_TRUE(Form.AnalyzeFile(Pictures.File("gone.png")));
  EXPECT_FALSE(Form.Session.AnalysisDone);
  ASSERT_EQ(Ui.Messages.size(), 1u);
  EXPECT_EQ(Ui.Messages[0].Text, "File not exists.");
  EXPECT_EQ(Form.State.Caption, "Quorvel Creator v1.4 (" + File + ")");
}

// After the box that refuses a picture of too many colours, the status text says how many it has
// and the two ways on, and "Analyze ROWs" is there to take it; the next picture's analysis
// clears the text.
TEST(AnalyzeFile, TooManyColoursPointToTheFitAndTheRows) {
  TTempDir Pictures, ProgramFolder;
  test::TCurrentDirGuard Here(fs::current_path());
  TScriptedUi Ui;
  TForm1 Form(Ui, ProgramFolder.Path().string());
  std::vector<TColor> Colors;
  for (TColor I = 0; I < 40; ++I)
    Colors.push_back(0x050505 * I);
  SaveBitmapFile(Picture(Colors), Pictures.File("many.bmp"));

  ASSERT_TRUE(Form.AnalyzeFile(Pictures.File("many.bmp")));
  ASSERT_EQ(Ui.Messages.size(), 1u);
  EXPECT_EQ(Ui.Messages[0].Text, "Number of unique colors > 31");
  EXPECT_NE(Form.State.StatusText.find(
                "40 colours; the Atari shows 31 in one picture. \"Fit to Atari\" makes any "
                "picture fit; \"Analyze ROWs\" takes 31 per row strip; \"Analyze LINEs\" gives "
                "every line colours of its own, the way for raster bars and vertical gradients."),
            std::string::npos)
      << Form.State.StatusText;
  EXPECT_TRUE(Form.State.ButtonFit.Enabled);
  EXPECT_TRUE(Form.State.Button3.Enabled);

  SaveBitmapFile(Picture(test::SampleColors(5)), Pictures.File("few.bmp"));
  ASSERT_TRUE(Form.AnalyzeFile(Pictures.File("few.bmp")));
  EXPECT_EQ(Form.State.StatusText.find("colours; the Atari shows 31"), std::string::npos);
}

// The box's caption says what stopped the analysis: "File..." where there is no picture to read,
// "BMP" where the picture itself is the matter; a warning that stops nothing is a "BMP" box too.
TEST(AnalyzeFile, BoxesAreCaptionedByWhatStoppedTheAnalysis) {
  TTempDir Pictures;
  std::vector<TColor> Forty;
  for (TColor I = 0; I < 40; ++I)
    Forty.push_back(0x050505 * I);
  SaveBitmapFile(Picture(Forty), Pictures.File("many.bmp"));
  SaveBitmapFile(Picture(test::SampleColors(3)), Pictures.File("named.txt"));
  SaveBitmapFile(Picture(test::SampleColors(6)), Pictures.File("cells.bmp"));
  struct TCase {
    const char* File;
    const char* Text; // how the box's text starts
    const char* Caption;
  };
  const TCase Cases[] = {
      {"many.bmp", "Number of unique colors > 31", "BMP"},
      {"named.txt", "The picture's file name ends in \".txt\"", "BMP"},
      {"cells.bmp", "Number of unique colors in cell > 4", "BMP"},
      {"gone.bmp", "File not exists.", "File..."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    TTempDir ProgramFolder;
    test::TCurrentDirGuard Here(fs::current_path());
    TScriptedUi Ui;
    TForm1 Form(Ui, ProgramFolder.Path().string());
    Form.AnalyzeFile(Pictures.File(Case.File));
    ASSERT_EQ(Ui.Messages.size(), 1u);
    EXPECT_EQ(Ui.Messages[0].Text.rfind(Case.Text, 0), 0u) << Ui.Messages[0].Text;
    EXPECT_EQ(Ui.Messages[0].Caption, Case.Caption);
  }
}

// A picture of 40 colours in all but 20 in each half, refused as a whole: "Analyze ROWs" then
// converts it row by row, and writes the rows' own reports as its report.
TEST(AnalyzeFile, AnalyzeRowsTakesAPictureRefusedForItsColours) {
  TTempDir Pictures, ProgramFolder;
  test::TCurrentDirGuard Here(fs::current_path());
  TScriptedUi Ui;
  TForm1 Form(Ui, ProgramFolder.Path().string());
  TBitmap Halves(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Halves.SetPixel(X, Y, 0x050505 * TColor((Y / 120) * 20 + (X / 2) % 20));
  SaveBitmapFile(Halves, Pictures.File("halves.bmp"));

  ASSERT_TRUE(Form.AnalyzeFile(Pictures.File("halves.bmp")));
  ASSERT_TRUE(Form.State.Button3.Enabled);
  EXPECT_FALSE(fs::exists(Pictures.Path() / "halves.txt"));
  EXPECT_TRUE(Form.AnalyzeRows().Completed());
  for (const char* Extension : {".mic", ".inv", ".col"})
    EXPECT_TRUE(fs::exists(Pictures.Path() / (std::string("halves") + Extension))) << Extension;
  const std::vector<std::uint8_t> Report = test::ReadBytes(Pictures.File("halves.txt"));
  EXPECT_NE(std::string(Report.begin(), Report.end()).find("halves.bmp row 29\r\n"),
            std::string::npos);
}

} // namespace
} // namespace quorvel
