// The Atari preview as the user meets it: the "Atari preview" button of the main window after
// each kind of conversion, and the second window with its zoomed picture, figure and Save button.

#include "window_tests.h"

#include "files/file_services.h"
#include "preview/atari_preview.h"
#include "preview_window.h"
#include "qt_ui.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <filesystem>

namespace quorvel {
namespace {

using test::PixelsAre;

namespace fs = std::filesystem;

constexpr TColor A = 0x000000, B = 0x0000FF, C = 0x00FF00, D = 0xFF0000, E = 0x00FFFF, F = 0xFF00FF;

// 16 x 8 pixels, every line alike, each colour on an Atari pixel (two screen pixels).
TBitmap Line16x8(const std::array<TColor, 8>& Pixels) {
  TBitmap Picture(16, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 16; ++X)
      Picture.SetPixel(X, Y, Pixels[std::size_t(X / 2)]);
  return Picture;
}

// Five colours, the fifth in a cell of its own that an inverse character shows.
const std::array<TColor, 8> FiveColors = {A, B, C, D, A, E, A, A};
// A sixth colour in the row: it gets no colour register and shows as the background.
const std::array<TColor, 8> SixColors = {A, B, C, D, A, E, A, F};

class AtariPreviewButton : public test::TWindowTest {
protected:
  QPushButton* Button() { return Window->ButtonPeer(6); }

  // Clicks "Atari preview" and answers the one preview it shows.
  TScriptedUi::TPreview Preview() {
    const std::size_t Before = Ui.Previews.size();
    QTest::mouseClick(Button(), Qt::LeftButton);
    EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
    EXPECT_EQ(Ui.Previews.size(), Before + 1);
    return Ui.Previews.empty() ? TScriptedUi::TPreview{} : Ui.Previews.back();
  }
};

TEST_F(AtariPreviewButton, SitsBetweenTheSaveButtonsAndWaitsForAConversion) {
  QPushButton* Peer = Button();
  ASSERT_NE(Peer, nullptr);
  EXPECT_EQ(Peer->objectName().toStdString(), "ButtonPreview");
  EXPECT_EQ(Peer->text().toStdString(), "Atari preview");
  EXPECT_EQ(Peer->geometry(), QRect(692, 10, 96, 33));
  EXPECT_FALSE(Peer->isEnabled());
  EXPECT_EQ(Window->ButtonPeer(4)->nextInFocusChain(), Peer);
  EXPECT_EQ(Peer->nextInFocusChain(), Window->ButtonPeer(5));

  AnalyzeBmp(std::nullopt);
  EXPECT_FALSE(Peer->isEnabled());
  AnalyzeOk(WritePicture("five.bmp", Line16x8(FiveColors)));
  EXPECT_TRUE(Peer->isEnabled());
  // A conversion that does not finish leaves nothing to preview.
  AnalyzeBmp(Pictures.File("missing.bmp"));
  EXPECT_FALSE(Peer->isEnabled());
}

TEST_F(AtariPreviewButton, ShowsTheDataFilesOfAnAnalysisThatFitsEntirely) {
  const std::string Picture = WritePicture("five.bmp", Line16x8(FiveColors));
  AnalyzeOk(Picture);
  const TScriptedUi::TPreview Shown = Preview();

  const int Cells[8] = {0, 1, 2, 3, 0, 4, 0, 0};
  const TColor Colors[5] = {A, B, C, D, E};
  EXPECT_TRUE(PixelsAre(Shown.Picture, 384, 240, [&](int X, int Y) -> TColor {
    if (Y >= 8)
      return clBlack;
    return AtariShownColor(X < 16 ? Colors[Cells[X / 2]] : A);
  }));
  EXPECT_EQ(Shown.Figure, "64 of 64 Atari pixels in their own colour (100.0%)");
  EXPECT_EQ(Shown.SaveName, Pictures.File("five_atari.png"));
  EXPECT_FALSE(fs::exists(Shown.SaveName)) << "only the preview window's Save writes it";
}

TEST_F(AtariPreviewButton, CountsTheSixthColourOfARowAsNotShown) {
  AnalyzeOk(WritePicture("six.bmp", Line16x8(SixColors)));
  const TScriptedUi::TPreview Shown = Preview();
  EXPECT_EQ(Shown.Figure, "56 of 64 Atari pixels in their own colour (87.5%)");
  for (int Y = 0; Y < 8; ++Y)
    EXPECT_EQ(Shown.Picture.Pixel(14, Y), AtariShownColor(A)) << Y;
  // Where: the eighth Atari pixel, x 14-15 of the picture, on all eight lines.
  EXPECT_EQ(Shown.Lost, std::vector<std::string>{"lines 0-7: 1 lost pixel each at x 14-15"});
}

// An open preview follows every conversion, named after the picture it shows; a cancel
// empties it.
TEST_F(AtariPreviewButton, OpenPreviewFollowsEveryConversion) {
  const std::string Six = WritePicture("six.bmp", Line16x8(SixColors));
  const std::string Five = WritePicture("five.bmp", Line16x8(FiveColors));
  AnalyzeOk(Six);
  ASSERT_EQ(Preview().Source, Six);

  QTest::mouseClick(Window->ButtonPeer(3), Qt::LeftButton);
  ASSERT_EQ(Ui.Previews.size(), 2u) << "\"Analyze ROWs\" left the preview behind";
  EXPECT_EQ(Ui.Previews.back().Figure, "46072 of 46080 Atari pixels in their own colour (99.9%)");
  EXPECT_EQ(Ui.Previews.back().Source, Six);

  AnalyzeOk(Five);
  ASSERT_EQ(Ui.Previews.size(), 3u);
  EXPECT_EQ(Ui.Previews.back().Figure, "64 of 64 Atari pixels in their own colour (100.0%)");
  EXPECT_EQ(Ui.Previews.back().Source, Five);

  AnalyzeBmp(std::nullopt);
  EXPECT_EQ(Ui.PreviewsCleared, 1);
  EXPECT_EQ(Ui.Previews.size(), 3u);
  // So does a conversion that stopped: nothing of the last picture stays under the new one.
  AnalyzeBmp(Pictures.File("missing.bmp"));
  EXPECT_EQ(Ui.PreviewsCleared, 2);
}

TEST_F(AtariPreviewButton, AfterAnalyzeRowsComparesThePictureThatWasCut) {
  AnalyzeOk(WritePicture("six.bmp", Line16x8(SixColors)));
  QTest::mouseClick(Window->ButtonPeer(3), Qt::LeftButton);
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  ASSERT_FALSE(S().Button3.Enabled);
  EXPECT_TRUE(Button()->isEnabled());

  // Image1 was cut whole, 384 x 240 with the picture at its top left, and the merged
  // bitmap file covers all 240 lines; the sixth colour still finds no register.
  const TScriptedUi::TPreview Shown = Preview();
  EXPECT_EQ(Shown.Figure, "46072 of 46080 Atari pixels in their own colour (99.9%)");
  EXPECT_EQ(Shown.SaveName, Pictures.File("six_atari.png"));
  EXPECT_EQ(Shown.Picture.Pixel(10, 0), AtariShownColor(E));
}

TEST_F(AtariPreviewButton, ReportsDataFilesThatAreGoneAndShowsNothing) {
  const std::string Picture = WritePicture("five.bmp", Line16x8(FiveColors));
  AnalyzeOk(Picture);
  fs::remove(ChangeFileExt(Picture, ".col"));
  QTest::mouseClick(Button(), Qt::LeftButton);
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_EQ(Ui.Errors[0], "File not found: \"" + ChangeFileExt(Picture, ".col") + "\"");
  EXPECT_TRUE(Ui.Previews.empty());
}

// Alternate colours on every screen pixel, so any blending by the zoom shows.
TBitmap Checkers() {
  TBitmap Picture(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Picture.SetPixel(X, Y, (X + Y) % 2 ? 0x3060F0 : TColor(X * 0x10101 ^ Y));
  return Picture;
}

TBitmap FromQImage(const QImage& Image) {
  TBitmap Bitmap(Image.width(), Image.height());
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QRgb Pixel = Image.pixel(X, Y);
      Bitmap.SetPixel(
          X, Y, TColor(qRed(Pixel)) | TColor(qGreen(Pixel)) << 8 | TColor(qBlue(Pixel)) << 16);
    }
  return Bitmap;
}

class PreviewWindow : public ::testing::Test {
protected:
  test::TTempDir Dir;
  TScriptedUi Ui;
  TPreviewWindow Window{Ui};
};

TEST_F(PreviewWindow, ShowsThePreviewTwiceAsLargeWithCrispPixels) {
  const TBitmap Picture = Checkers();
  Window.SetPreview(Picture, "7 of 9 Atari pixels in their own colour (77.7%)", Dir.File("x.png"));
  Window.show();
  const TBitmap Shown = FromQImage(Window.PictureLabel()->pixmap().toImage());
  EXPECT_TRUE(
      PixelsAre(Shown, 768, 480, [&](int X, int Y) { return Picture.Pixel(X / 2, Y / 2); }));
  EXPECT_EQ(Window.FigureLabel()->text().toStdString(),
            "7 of 9 Atari pixels in their own colour (77.7%)");
  EXPECT_TRUE(Window.StatusLabel()->text().isEmpty());
}

TEST_F(PreviewWindow, SavesThePreviewUnzoomedWhereItWasTold) {
  const TBitmap Picture = Checkers();
  const std::string Name = Dir.File("sunset_atari.png");
  Window.SetPreview(Picture, "figure", Name);
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  EXPECT_TRUE(Ui.Errors.empty());
  QImage Saved;
  ASSERT_TRUE(Saved.load(QString::fromStdString(Name), "PNG"));
  EXPECT_TRUE(
      PixelsAre(FromQImage(Saved), 384, 240, [&](int X, int Y) { return Picture.Pixel(X, Y); }));
  EXPECT_EQ(Window.StatusLabel()->text().toStdString(), "Saved " + Name);
}

// Save replaces the file it wrote itself at once, and asks before it replaces any other: a
// preview touched up in a paint program is not lost to a second click.
TEST_F(PreviewWindow, AsksBeforeReplacingAFileItDidNotWrite) {
  const std::string Name = Dir.File("sunset_atari.png");
  const std::vector<unsigned char> Own{'o', 'w', 'n'};
  test::WriteBytes(Name, Own);
  Window.SetPreview(Checkers(), "figure", Name);
  Ui.Replies = {false};
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  ASSERT_EQ(Ui.Questions.size(), 1u);
  EXPECT_EQ(Ui.Questions[0].Text, "sunset_atari.png exists: replace it?");
  EXPECT_EQ(Ui.Questions[0].Caption, "Atari preview");
  EXPECT_EQ(test::ReadBytes(Name), Own);
  EXPECT_EQ(Window.StatusLabel()->text().toStdString(),
            "Kept sunset_atari.png: nothing was written.");

  Ui.Replies = {true};
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  EXPECT_NE(test::ReadBytes(Name), Own);
  EXPECT_EQ(Window.StatusLabel()->text().toStdString(), "Saved " + Name);
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(Ui.Questions.size(), 2u);
  test::WriteBytes(Name, Own);
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(Ui.Questions.size(), 3u);
  EXPECT_EQ(test::ReadBytes(Name), Own);
  EXPECT_TRUE(Ui.Errors.empty());
}

TEST_F(PreviewWindow, ShowsWhySavingFailed) {
  const std::string Name = Dir.File("gone/sunset_atari.png");
  Window.SetPreview(Checkers(), "figure", Name);
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_EQ(Ui.Errors[0], "Path not found: \"" + Name + "\"");
  EXPECT_TRUE(Window.StatusLabel()->text().isEmpty());
  EXPECT_FALSE(fs::exists(Name));
}

// The lost pixels of the render shown, listed and, on request, marked over the screen; Save
// says the size it writes, and writes the screen without the marks.
TEST_F(PreviewWindow, ListsAndMarksTheLostPixels) {
  TScreenData Data;
  Data.Lines = 8;
  TBitmap Picture(384, 8);
  // Black files against a picture with one white Atari pixel at column 5, lines 2 and 3.
  for (int Y : {2, 3})
    for (int X : {10, 11})
      Picture.SetPixel(X, Y, 0xFFFFFF);
  TPreviewViews Views = MakePreviewViews(Data, Picture, Dir.File("pic_atari.png"));
  Views.Source = "/pics/pic.bmp";
  Window.SetViews(Views);
  Window.show();

  EXPECT_EQ(Window.windowTitle().toStdString(), "Atari preview (/pics/pic.bmp)");
  EXPECT_EQ(Window.SaveButton()->text().toStdString(), "Save 384 x 240 PNG");
  EXPECT_EQ(Window.LostLabel()->text().toStdString(), "lines 2-3: 1 lost pixel each at x 10-11");
  // The figure says how many and where to see them.
  EXPECT_EQ(
      Window.FigureLabel()->text().toStdString(),
      "As the data files say: 1534 of 1536 Atari pixels in their own colour (99.8%); 2 pixels "
      "lost: listed below, and drawn by \"Mark lost pixels\"");
  ASSERT_TRUE(Window.MarkLostBox()->isEnabled());
  EXPECT_EQ(Window.MarkLostBox()->text().toStdString(), "Mark lost pixels");
  EXPECT_FALSE(Window.MarkLostBox()->isChecked());
  EXPECT_EQ(Window.Shown().Pixel(10, 2), clBlack);

  Window.MarkLostBox()->setChecked(true);
  const TBitmap Plain = Views.Draw({});
  EXPECT_TRUE(PixelsAre(Window.Shown(), 384, 240, [&](int X, int Y) {
    return (X == 10 || X == 11) && (Y == 2 || Y == 3) ? LostMarkColor(Plain, Picture)
                                                      : Plain.Pixel(X, Y);
  }));
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  QImage Saved;
  ASSERT_TRUE(Saved.load(QString::fromStdString(Dir.File("pic_atari.png")), "PNG"));
  EXPECT_EQ(Saved.pixel(10, 2) & 0xFFFFFF, 0u) << "the marks were saved";

  // Emptied, it offers nothing and saves nothing.
  Window.Clear();
  EXPECT_EQ(Window.windowTitle().toStdString(), "Atari preview");
  EXPECT_FALSE(Window.MarkLostBox()->isEnabled());
  EXPECT_FALSE(Window.SaveButton()->isEnabled());
  EXPECT_TRUE(Window.LostLabel()->text().isEmpty());
}

// As a television shows it: the outer columns dimmed on the screen, and saved as they are.
TEST_F(PreviewWindow, DimsTheColumnsATelevisionHides) {
  TScreenData Data;
  Data.Lines = 8;
  for (int Line = 0; Line < 8; ++Line)
    Data.Registers[std::size_t(Line)] = 0x0E;
  const TPreviewViews Views = MakePreviewViews(Data, TBitmap(384, 8), Dir.File("tv_atari.png"));
  Window.SetViews(Views);
  Window.show();
  ASSERT_TRUE(Window.TelevisionBox()->isEnabled());
  const TBitmap Plain = Views.Draw({});
  EXPECT_EQ(Window.Shown().Pixel(0, 0), Plain.Pixel(0, 0));

  Window.TelevisionBox()->setChecked(true);
  EXPECT_LT(Window.Shown().Pixel(0, 0) & 0xFF, Plain.Pixel(0, 0) & 0xFF);
  EXPECT_LT(Window.Shown().Pixel(383, 0) & 0xFF, Plain.Pixel(383, 0) & 0xFF);
  EXPECT_EQ(Window.Shown().Pixel(24, 0), Plain.Pixel(24, 0));
  QTest::mouseClick(Window.SaveButton(), Qt::LeftButton);
  QImage Saved;
  ASSERT_TRUE(Saved.load(QString::fromStdString(Dir.File("tv_atari.png")), "PNG"));
  EXPECT_EQ(Saved.pixel(0, 0) & 0xFFFFFF, Saved.pixel(200, 0) & 0xFFFFFF);

  Window.Clear();
  EXPECT_FALSE(Window.TelevisionBox()->isEnabled());
}

TEST_F(PreviewWindow, ClosesOnEscape) {
  Window.SetPreview(Checkers(), "figure", Dir.File("x.png"));
  Window.show();
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  QTest::keyClick(&Window, Qt::Key_Escape);
  EXPECT_FALSE(Window.isVisible());
}

TEST(QtUiPreview, OpensOneWindowAndBringsItBackWithEachPreview) {
  TQtUi Ui;
  EXPECT_EQ(Ui.PreviewWindow(), nullptr);
  Ui.ShowPreview(Checkers(), "first", "a.png");
  TPreviewWindow* First = Ui.PreviewWindow();
  ASSERT_NE(First, nullptr);
  EXPECT_TRUE(First->isVisible());
  First->close();
  Ui.ShowPreview(TBitmap(384, 240), "second", "b.png");
  EXPECT_EQ(Ui.PreviewWindow(), First);
  EXPECT_TRUE(First->isVisible());
  EXPECT_EQ(First->FigureLabel()->text().toStdString(), "second");
}

} // namespace
} // namespace quorvel
