// Taking a picture to the Atari from the window: "Export for Atari" beside the picture after
// each kind of conversion, and the preview window's choice of what to render and in which
// palette.

#include "window_tests.h"

#include "color/atari_palette.h"
#include "color/tv_palettes.h"
#include "files/file_services.h"
#include "preview/atari_preview.h"
#include "preview_window.h"
#include "qt_ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const char* const Exported[] = {".xex", ".fnt", ".scr", ".asm", "_viewer.asm", "_viewer.cfg"};

// Test fixture with two helpers: Export clicks the window's export button like a user would, and
// Note returns the text of the label that reports what the last export wrote.
class ExportForAtariButton : public test::TWindowTest {
protected:
  void Export() { QTest::mouseClick(Window->ExportButton(), Qt::LeftButton); }
  std::string Note() { return Window->ExportNote()->text().toStdString(); }
};

TEST_F(ExportForAtariButton, SitsUnderThePreviewButtonAndWaitsForAConversion) {
  QPushButton* Button = Window->ExportButton();
  EXPECT_EQ(Button->objectName().toStdString(), "ButtonExport");
  EXPECT_EQ(Button->text().toStdString(), "Export for Atari");
  EXPECT_EQ(Button->geometry(), QRect(692, 304, 96, 33));
  // In the free corner below the colour map: nothing else of the window lies there.
  for (QWidget* Other : Window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // "ExportNoteArea" is left out of the overlap check, so only this child may share the button's
    // rectangle.
    if (Other != Button && Other->objectName() != "ExportNoteArea") {
      EXPECT_FALSE(Other->geometry().intersects(Button->geometry()))
          << Other->objectName().toStdString();
    }
  }
  // The button is enabled only while a conversion stands: it turns on after a successful analysis
  // and off again once an analysis of a missing file fails.
  EXPECT_FALSE(Button->isEnabled());
  AnalyzeOk(WritePicture("five.bmp", test::FiveColorRow()));
  EXPECT_TRUE(Button->isEnabled());
  AnalyzeBmp(Pictures.File("missing.bmp"));
  EXPECT_FALSE(Button->isEnabled());
}

TEST_F(ExportForAtariButton, WritesTheViewerAndTheDataBesideThePicture) {
  const std::string Picture = WritePicture("five.bmp", test::FiveColorRow());
  AnalyzeOk(Picture);
  Export();
  // gtest evaluates the streamed message only when the assertion fails, so front() is never called
  // on an empty list.
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  for (const char* Extension : Exported)
    EXPECT_TRUE(fs::exists(ChangeFileExt(Picture, Extension))) << Extension;
  // rfind with start position 0 returns 0 only when Note begins with the given text, so this
  // checks a prefix: the file list and the count "1 character set, " are fixed, and whatever
  // follows is not.
  EXPECT_EQ(Note().rfind("wrote five.xex, five.fnt, five.scr, five.asm, five_viewer.asm, "
                         "five_viewer.cfg: 1 character set, ",
                         0),
            0u)
      << Note();
  // A new analysis forgets the note.
  AnalyzeOk(Picture);
  EXPECT_EQ(Note(), "");
}

TEST_F(ExportForAtariButton, AfterAnalyzeRowsExportsTheMergedFiles) {
  const std::string Picture = WritePicture("five.bmp", test::FiveColorRow());
  AnalyzeOk(Picture);
  Export();
  const std::string FirstSource = test::ReadText(ChangeFileExt(Picture, ".asm"));
  // Peer 3 is "Analyze ROWs". It disables itself once done, and the assertion below relies on that
  // to confirm it ran before the second export.
  QTest::mouseClick(Window->ButtonPeer(3), Qt::LeftButton);
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  ASSERT_FALSE(S().Button3.Enabled);
  Export();
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  // The merged files cover all 240 lines; the analysis's covered 8.
  const std::string Source = test::ReadText(ChangeFileExt(Picture, ".asm"));
  EXPECT_NE(Source.find("PICTURE_LINES = 240\n"), std::string::npos);
  EXPECT_NE(FirstSource.find("PICTURE_LINES = 8\n"), std::string::npos);
}

TEST_F(ExportForAtariButton, NamesTheMissingDataFileAndWritesNothing) {
  const std::string Picture = WritePicture("five.bmp", test::FiveColorRow());
  AnalyzeOk(Picture);
  Export();
  ASSERT_FALSE(Note().empty());
  for (const char* Extension : Exported)
    fs::remove(ChangeFileExt(Picture, Extension));
  // The .inv file written by the analysis is an input to the export. With it gone, the export must
  // report that exact file, clear the note and leave all six outputs unwritten.
  fs::remove(ChangeFileExt(Picture, ".inv"));
  Export();
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_EQ(Ui.Errors[0], "File not found: \"" + ChangeFileExt(Picture, ".inv") + "\"");
  EXPECT_EQ(Note(), "");
  for (const char* Extension : Exported)
    EXPECT_FALSE(fs::exists(ChangeFileExt(Picture, Extension))) << Extension;
}

// The data files of one line in which every register changes at the first line of the second
// row, more than the viewer has time to write.
TPreviewViews ChangingViews() {
  TScreenData Data;
  Data.Lines = 16;
  Data.Bitmap.fill(0x1B);
  for (int Column = 1; Column < 48; Column += 2)
    Data.Inverse[std::size_t(Column)] = Data.Inverse[std::size_t(48 + Column)] = 0x80;
  for (std::size_t Table = 0; Table < 5; ++Table)
    for (std::size_t Line = 0; Line < 16; ++Line)
      Data.Registers[Table * 256 + Line] = std::uint8_t(0x26 + 0x20 * Table + (Line < 8 ? 0 : 4));
  return MakePreviewViews(Data, TBitmap(384, 16), "pic_atari.png");
}

class PreviewChoices : public ::testing::Test {
protected:
  // The preview as shown, unzoomed: every other pixel of the label's picture.
  TColor Shown(int X, int Y) {
    const QImage Image = Window.PictureLabel()->pixmap().toImage();
    // The label's picture is drawn at twice the size, so the screen pixel (X, Y) is read at (2X,
    // 2Y).
    const QRgb Pixel = Image.pixel(2 * X, 2 * Y);
    // Packs the channels with red in the low byte and blue in the high byte: red 0xC0 alone gives
    // 0x0000C0, matching TColor's layout.
    return TColor(qRed(Pixel)) | TColor(qGreen(Pixel)) << 8 | TColor(qBlue(Pixel)) << 16;
  }
  bool ShowsPicture(const TBitmap& Picture) {
    for (int Y = 0; Y < Picture.Height(); ++Y)
      for (int X = 0; X < Picture.Width(); X += 2)
        if (Shown(X, Y) != Picture.Pixel(X, Y))
          return false;
    return true;
  }

  test::TTempDir Dir;
  TScriptedUi Ui;
  // Members are built in declaration order, so Ui already exists when Window takes a reference to
  // it.
  TPreviewWindow Window{Ui};
};

TEST_F(PreviewChoices, RedrawTheScreenInTheChosenRenderAndPalette) {
  const TPreviewViews Views = ChangingViews();
  EXPECT_FALSE(Window.RenderBox()->isEnabled());
  Window.SetViews(Views);
  ASSERT_TRUE(Window.RenderBox()->isEnabled());
  ASSERT_TRUE(Window.PaletteBox()->isEnabled());
  EXPECT_EQ(Window.RenderBox()->count(), 2);
  EXPECT_EQ(Window.PaletteBox()->count(), 3);
  // Each figure says how many pixels are lost and where to see them.
  const std::string Where = ": listed below, and drawn by \"Mark lost pixels\"";
  EXPECT_EQ(Window.FigureLabel()->text().toStdString(),
            "As the data files say: " + Views.Figure + "; " + Views.LostCount + Where);
  EXPECT_EQ(Window.AtariFigureLabel()->text().toStdString(),
            "As the Atari shows it: " + Views.AtariFigure + "; " + Views.AtariLostCount + Where);
  EXPECT_EQ(Views.LostCount, "3072 pixels lost");

  using enum TPaletteChoice;
  struct TCase {
    int Render, Palette;
    TPreviewChoice Choice;
  };
  // The combo indices map as follows: render 0 is DataFiles and 1 is Viewer; palette 0 is Program,
  // 1 is Pal and 2 is Ntsc. Consecutive cases change only one box, so each box's change alone must
  // redraw the screen.
  const TCase Cases[] = {{0, 0, {TPreviewRender::DataFiles, Program}},
                         {0, 1, {TPreviewRender::DataFiles, Pal}},
                         {1, 1, {TPreviewRender::Viewer, Pal}},
                         {1, 2, {TPreviewRender::Viewer, Ntsc}},
                         {0, 2, {TPreviewRender::DataFiles, Ntsc}}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Render) + ", " + std::to_string(Case.Palette));
    Window.RenderBox()->setCurrentIndex(Case.Render);
    Window.PaletteBox()->setCurrentIndex(Case.Palette);
    EXPECT_TRUE(ShowsPicture(Views.Draw(Case.Choice)));
  }
  // PAL and NTSC draw the same value differently; the viewer's screen differs from the files.
  EXPECT_FALSE(Views.Draw({TPreviewRender::DataFiles, Pal}) ==
               Views.Draw({TPreviewRender::DataFiles, Ntsc}));
  EXPECT_FALSE(Views.Draw({TPreviewRender::Viewer, Pal}) ==
               Views.Draw({TPreviewRender::DataFiles, Pal}));
  // The last case leaves DataFiles in NTSC. The top-left pixel comes from table 0's line-0 value
  // 0x26.
  EXPECT_EQ(Shown(0, 0), NtscPalette[0x26]);

  // Saving writes what is shown; a new preview keeps the choice.
  Window.SetViews({Views.Draw, "f", "a", Dir.File("pic_atari.png"), {}, {}, {}, {}, {}, {}});
  EXPECT_EQ(Window.RenderBox()->currentIndex(), 0);
  EXPECT_EQ(Window.PaletteBox()->currentIndex(), 2);
  EXPECT_TRUE(ShowsPicture(Views.Draw({TPreviewRender::DataFiles, Ntsc})));
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  QImage Saved;
  ASSERT_TRUE(Saved.load(QString::fromStdString(Dir.File("pic_atari.png")), "PNG"));
  const QRgb Pixel = Saved.pixel(0, 0);
  EXPECT_EQ(TColor(qRed(Pixel)) | TColor(qGreen(Pixel)) << 8 | TColor(qBlue(Pixel)) << 16,
            NtscPalette[0x26]);
}

TEST_F(PreviewChoices, AreOfferedOnlyWithTheViewsBehindThem) {
  Window.SetViews(ChangingViews());
  // A plain bitmap preview replaces the views. The render and palette boxes turn off, the figure
  // label shows the given text verbatim, and the Atari figure label is emptied.
  Window.SetPreview(TBitmap(384, 240), "7 of 9 Atari pixels in their own colour (77.7%)", "x.png");
  EXPECT_FALSE(Window.RenderBox()->isEnabled());
  EXPECT_FALSE(Window.PaletteBox()->isEnabled());
  EXPECT_EQ(Window.FigureLabel()->text().toStdString(),
            "7 of 9 Atari pixels in their own colour (77.7%)");
  EXPECT_TRUE(Window.AtariFigureLabel()->text().isEmpty());
  // Choosing now changes nothing.
  Window.PaletteBox()->setCurrentIndex(1);
  // TBitmap(384, 240) shows black here, so the palette change caused no redraw.
  EXPECT_EQ(Shown(0, 0), clBlack);
}

TEST(QtUiAtariPreview, OpensThePreviewWindowWithItsChoices) {
  TQtUi Ui;
  // Unlike TScriptedUi, TQtUi creates a real preview window here, shows it and keeps a pointer to
  // it in PreviewWindow.
  Ui.ShowAtariPreview(ChangingViews());
  TPreviewWindow* Window = Ui.PreviewWindow();
  ASSERT_NE(Window, nullptr);
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Window->RenderBox()->isEnabled());
  EXPECT_FALSE(Window->AtariFigureLabel()->text().isEmpty());
}

} // namespace
} // namespace quorvel
