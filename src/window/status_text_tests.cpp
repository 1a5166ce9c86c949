// The status text says what the last command did, and only that; the saves of fixed names ask
// before they replace a file the session did not write.

#include "window/form1.h"

#include "image/bitmap_file.h"
#include "support/test_files.h"
#include "window/scripted_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

TBitmap Filled(TColor Color) {
  TBitmap Picture(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Picture.SetPixel(X, Y, Color);
  return Picture;
}

bool StartsWith(const std::string& Text, const std::string& Start) {
  return Text.compare(0, Start.size(), Start) == 0;
}

class StatusText : public ::testing::Test {
protected:
  StatusText() : Form(Ui, ProgramFolder.Path().string()) {}

  const std::string& Status() const { return Form.State.StatusText; }
  std::string Picture(const std::string& Name, const TBitmap& Bitmap) {
    SaveBitmapFile(Bitmap, Pictures.File(Name));
    return Pictures.File(Name);
  }

  TTempDir Pictures, ProgramFolder;
  test::TCurrentDirGuard Here{fs::current_path()};
  TScriptedUi Ui;
  TForm1 Form;
};

// Each command replaces the status text with its own outcome: what it wrote, its warnings, why
// it stopped, its error. Nothing of the command before stays: after the refusal of a picture
// of too many colours, "Analyze LINEs" says only what it wrote.
TEST_F(StatusText, EachCommandReplacesItWithItsOwnOutcome) {
  TBitmap Many(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Many.SetPixel(X, Y, 0x0A0A0A * TColor(Y / 8 % 20 + X / 192 * 20));
  ASSERT_TRUE(Form.AnalyzeFile(Picture("many.bmp", Many)));
  EXPECT_EQ(Status(), "Number of unique colors > 31\n"
                      "40 colours; the Atari shows 31 in one picture. \"Fit to Atari\" makes any "
                      "picture fit; \"Analyze ROWs\" takes 31 per row strip; \"Analyze LINEs\" "
                      "gives every line colours of its own, the way for raster bars and vertical "
                      "gradients.");

  struct TStep {
    const char* Command;
    std::function<TCommandResult()> Run;
    std::string Said;
  };
  const TStep Steps[] = {
      {"Analyze LINEs", [&] { return Form.AnalyzeLines(); },
       "wrote many.inv, many.mic, many.col, many.txt"},
      {"Save unused colors", [&] { return Form.SaveUnusedColors(); }, "wrote many.bmp_unused.bmp"},
      {"Atari preview", [&] { return Form.ShowAtariPreview(); },
       "Atari preview of many.mic: 46080 of 46080 Atari pixels in their own colour (100.0%)"},
      {"Export for Atari", [&] { return Form.ExportForAtari(); },
       "wrote many.xex, many.fnt, many.scr, many.asm, many_viewer.asm, many_viewer.cfg: 1 "
       "character set, 240 of 240 lines in all their colours"},
      {"Save Color Map", [&] { return Form.SaveColorMap(); }, "wrote many_pmg.bmp"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Command);
    EXPECT_TRUE(Step.Run().Completed());
    EXPECT_EQ(Status(), Step.Said);
  }
  EXPECT_TRUE(Ui.Errors.empty());

  // An error says itself there too, as well as in its box; a cancelled dialog says nothing.
  WriteBytes(Pictures.File("broken.bmp"), {'B', 'M', 0, 0});
  EXPECT_FALSE(Form.AnalyzeFile(Pictures.File("broken.bmp")));
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_EQ(Status(), Ui.Errors[0]);
  Ui.Answers.push_back(std::nullopt);
  Form.Run([&] { Form.Button1Click(); });
  EXPECT_EQ(Status(), "");
}

// Where the viewer shows pixels of the picture in other colours, the export's line says how
// many and where to see them, beside the count of lines that may be whole.
TEST_F(StatusText, ExportSaysHowManyPixelsAreLostAndWhereToSeeThem) {
  // A cell of five colours in a row of five: one colour of the cell has no register there.
  TBitmap Crowded = Filled(0x204060);
  const TColor Colors[] = {0x0000C0, 0x00C000, 0xC00000, 0xC0C0C0};
  for (int Y = 0; Y < 8; ++Y)
    for (int P = 0; P < 4; ++P)
      for (int X : {2 * P, 2 * P + 1})
        Crowded.SetPixel(X, Y, Y < 4 ? Colors[P] : 0x204060);
  ASSERT_TRUE(Form.AnalyzeFile(Picture("crowded.bmp", Crowded)));
  ASSERT_TRUE(Form.ExportForAtari().Completed());
  const std::string& Note = Form.State.ExportNote;
  EXPECT_TRUE(StartsWith(Note, "wrote crowded.xex, ")) << Note;
  EXPECT_NE(Note.find(" lines in all their colours; "), std::string::npos) << Note;
  EXPECT_NE(Note.find(" pixels lost in cells of more than four colours: see the preview's lost "
                      "pixels"),
            std::string::npos)
      << Note;
  EXPECT_EQ(Status(), Note);

  ASSERT_TRUE(Form.ShowAtariPreview().Completed());
  EXPECT_NE(Status().find("in cells of more than four colours: see the preview's list"),
            std::string::npos)
      << Status();
}

// "Save New BMP", "Fit to Atari" and "Save fitted picture" replace their file at once only where
// this session wrote it and nobody changed it since. A file of the artist's own is asked about
// by its name; No writes nothing, and the status text says so.
TEST_F(StatusText, SavesAskBeforeReplacingAFileTheyDidNotWrite) {
  ASSERT_TRUE(Form.AnalyzeFile(Picture("art.bmp", Filled(0x3070B0))));
  struct TCase {
    const char* Command;
    const char* File;
    std::function<TCommandResult()> Save;
  };
  const TCase Cases[] = {
      {"Save New BMP", "test.bmp", [&] { return Form.SaveNewBmp(); }},
      {"Fit to Atari", "art_fit.png", [&] { return Form.FitToAtari(); }},
      {"Save fitted picture", "art_fit.png", [&] { return Form.SaveFittedPicture(); }},
  };
  const std::vector<unsigned char> Own{'o', 'w', 'n'};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Command);
    const std::string File = Pictures.File(Case.File);
    WriteBytes(File, Own);
    Ui.Questions.clear();

    // No: the artist's file stays.
    Ui.Replies = {false};
    EXPECT_EQ(Case.Save().Stop, TStopReason::Cancelled);
    ASSERT_EQ(Ui.Questions.size(), 1u);
    EXPECT_EQ(Ui.Questions[0].Text, std::string(Case.File) + " exists: replace it?");
    EXPECT_EQ(Ui.Questions[0].Caption, Case.Command);
    EXPECT_EQ(ReadBytes(File), Own);
    EXPECT_EQ(Status(), std::string("Kept ") + Case.File + ": nothing was written.");

    // Yes: replaced, and said as any save says it.
    Ui.Replies = {true};
    EXPECT_TRUE(Case.Save().Completed());
    EXPECT_EQ(Ui.Questions.size(), 2u);
    EXPECT_NE(ReadBytes(File), Own);
    EXPECT_TRUE(StartsWith(Status(), std::string("wrote ") + Case.File)) << Status();

    // Its own file is replaced at once, as long as nobody changed it.
    EXPECT_TRUE(Case.Save().Completed());
    EXPECT_EQ(Ui.Questions.size(), 2u);
    WriteBytes(File, Own);
    EXPECT_EQ(Case.Save().Stop, TStopReason::Cancelled);
    EXPECT_EQ(Ui.Questions.size(), 3u);
    EXPECT_EQ(ReadBytes(File), Own);
  }
  // The fit wrote its picture, so saving it again asks nothing.
  fs::remove(Pictures.File("art_fit.png"));
  Ui.Questions.clear();
  ASSERT_TRUE(Form.FitToAtari().Completed());
  EXPECT_TRUE(Form.SaveFittedPicture().Completed());
  EXPECT_EQ(Status(), "wrote art_fit.png");
  EXPECT_TRUE(Ui.Questions.empty());
  EXPECT_TRUE(Ui.Errors.empty());
}

} // namespace
} // namespace quorvel
