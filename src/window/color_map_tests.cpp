#include "window/paint.h"

#include "image/bitmap_file.h"
#include "support/test_files.h"
#include "window/form1.h"
#include "window/scripted_ui.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::TCurrentDirGuard;
using test::TTempDir;

constexpr TColor Grey = clBtnFace;

// Black, with rows 28 and 29 in the grey of the palettes' background. With ManyColors the top
// line of row 29 starts with 70 colours of its own, which makes the grey colour index 70 when
// that row is analysed alone.
TBitmap GreyRowsPicture(bool ManyColors) {
  TBitmap Picture(PictureWidth, PictureHeight);
  for (int Y = 8 * 28; Y < PictureHeight; ++Y)
    for (int X = 0; X < PictureWidth; ++X)
      Picture.SetPixel(X, Y, Grey);
  if (ManyColors)
    for (int X = 0; X < 140; ++X)
      Picture.SetPixel(X, 8 * 29, TColor(0x010203 * (X / 2 + 1)));
  return Picture;
}

void ClickSwatch(TState& S, int Column, int Row) {
  S.Image4.MouseMove(8 * Column + 2, 8 * Row + 2);
  S.Image4.MouseDown(TMouseButton::mbLeft);
  S.Image4.MouseUp(TMouseButton::mbLeft, true);
}

// "Analyze ROWs" that stops at a row of many colours leaves the colour table of that row, with
// more entries than the marks have room for, beside the row palettes it has just cleared to the
// background grey. A click there picks that grey: where the picture holds it, its colour index
// lies beyond the marks and must not be marked.
TEST(ColorMap, MarksNothingForAColourIndexBeyondTheMap) {
  TTempDir Folder;
  TCurrentDirGuard Guard(Folder.Path());
  TScriptedUi Ui;
  TForm1 Form(Ui, Folder.Path().string());
  TState& S = Form.State;
  const std::string Name = Folder.File("grey.bmp");

  SaveBitmapFile(GreyRowsPicture(false), Name);
  Ui.Answers.push_back(Name);
  S.Button1.Click();
  ASSERT_TRUE(Form.Session.AnalysisDone);
  // The picture changes on disk; a click on a swatch reloads it into the working picture.
  SaveBitmapFile(GreyRowsPicture(true), Name);
  ClickSwatch(S, 0, 0);
  const auto MarksBefore = Form.Session.PmgMarks;

  S.Button3.Click();
  ASSERT_FALSE(Ui.Messages.empty());
  EXPECT_EQ(Ui.Messages.back().Text, "Rows not converted: 29. No files were written.");
  ASSERT_GE(Form.Session.Last.ColorTable.FindColor(Grey), ColorSlots);
  ASSERT_EQ(S.Image4.Canvas().Pixel(2, 2), Grey);

  ClickSwatch(S, 0, 0);
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_TRUE(Form.Session.PmgMarks == MarksBefore);
}

} // namespace
} // namespace quorvel
