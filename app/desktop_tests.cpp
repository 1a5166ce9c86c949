// What a desktop tool is expected to do beyond the design: boxes that open over a window that
// is up to date, titles that are exactly their captions, pictures dropped on the window, the
// "Watch" toggle that converts a picture again whenever it is saved, shortcuts, and a preview
// window that opens beside the main window.

#include "window_tests.h"

#include "files/file_services.h"
#include "image/picture_file.h"
#include "preview_window.h"
#include "qt_ui.h"
#include "support/picture_writers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::AllPixels;
using test::FillCell;
using test::Filled;
using test::ReadBytes;
using test::WriteBytes;

constexpr TColor Red = 0x0000C0, Green = 0x00A000, Blue = 0xE00000, Sand = 0x80C0E0;

// A user interface that, whenever a box or the dialog opens, notes what the window shows at
// that moment: whether every view has painted its picture as the command has left it, and the
// first pixel of Image1.
class TSnapshotUi : public TScriptedUi {
public:
  struct TSnapshot {
    std::string Box;
    bool ViewsCurrent;
    bool ButtonsCurrent;
    TColor Picture;
  };
  TMainWindow* Window = nullptr;
  std::vector<TSnapshot> Snapshots;

  void MessageBox(const std::string& Text, const std::string& Caption) override {
    Take(Caption + ": " + Text);
    TScriptedUi::MessageBox(Text, Caption);
  }
  void ShowError(const std::string& Text) override {
    Take("error: " + Text.substr(0, Text.find(':')));
    TScriptedUi::ShowError(Text);
  }
  bool ChooseFile(const std::string& Filter, const std::string& InitialDir,
                  std::string& FileName) override {
    Take("dialog");
    return TScriptedUi::ChooseFile(Filter, InitialDir, FileName);
  }

private:
  void Take(const std::string& Box) {
    TState& S = Window->Form().State;
    bool Views = true;
    for (int Image = 1; Image <= 6; ++Image)
      Views = Views && Window->ImagePeer(Image)->PaintedCurrent();
    const bool Buttons = Window->ButtonPeer(2)->isEnabled() == S.Button2.Enabled &&
                         Window->ButtonPeer(6)->isEnabled() == S.ButtonPreview.Enabled;
    Snapshots.push_back({Box, Views, Buttons, S.Image1.Picture().Pixel(0, 0)});
  }
};

// One row of sand with five colours in its first cell: the cell warning.
TBitmap FiveInACell() {
  TBitmap Picture = Filled(384, 8, Sand);
  for (int X = 0; X < 8; X += 2)
    for (int Y = 0; Y < 4; ++Y) {
      const TColor Colors[] = {Red, Green, Blue, 0x404040};
      Picture.SetPixel(X, Y, Colors[X / 2]);
      Picture.SetPixel(X + 1, Y, Colors[X / 2]);
    }
  return Picture;
}

TBitmap ThirtyTwoColors() {
  TBitmap Picture(384, 8);
  for (int X = 0; X < 384; ++X)
    for (int Y = 0; Y < 8; ++Y)
      Picture.SetPixel(X, Y, TColor(0x10000 * (X / 12) + 0x40));
  return Picture;
}

TEST(DesktopWindow, BoxesOpenOverViewsThatAreUpToDate) {
  test::TTempDir ProgramFolder, Pictures;
  test::TCurrentDirGuard Here(Pictures.Path());
  TSnapshotUi Ui;
  TMainWindow Window(Ui, ProgramFolder.Path().string());
  Ui.Window = &Window;
  Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
  // Before each case the window shows an analysis of a green picture.
  const std::string Before = Pictures.File("green.bmp");
  SaveBitmapFile(Filled(384, 240, Green), Before);

  struct TCase {
    const char* Name;
    std::function<std::string()> Picture;
    std::vector<std::string> Boxes;
    TColor Shown; // Image1's first pixel while the box is open
  };
  const TCase Cases[] = {
      {"cell warning",
       [&] {
         SaveBitmapFile(FiveInACell(), Pictures.File("five.bmp"));
         return Pictures.File("five.bmp");
       },
       {"dialog", "BMP: Number of unique colors in cell > 4"},
       Red},
      {"too many colours",
       [&] {
         SaveBitmapFile(ThirtyTwoColors(), Pictures.File("many.bmp"));
         return Pictures.File("many.bmp");
       },
       {"dialog", "BMP: Number of unique colors > 31"},
       0x40},
      {"missing file",
       [&] { return Pictures.File("missing.bmp"); },
       {"dialog", "File...: File not exists."},
       clBlack},
      {"unreadable file",
       [&] {
         WriteBytes(Pictures.File("bad.png"), {0x89, 'P', 'N', 'G', '\r', '\n'});
         return Pictures.File("bad.png");
       },
       {"dialog", "error: PNG file damaged"},
       clBlack},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Ui.Answers.push_back(Before);
    Window.ButtonPeer(1)->click();
    ASSERT_TRUE(Window.Form().Session.AnalysisDone);
    Ui.Snapshots.clear();

    Ui.Answers.push_back(Case.Picture());
    Window.ButtonPeer(1)->click();

    ASSERT_EQ(Ui.Snapshots.size(), Case.Boxes.size());
    for (std::size_t I = 0; I < Case.Boxes.size(); ++I) {
      const TSnapshotUi::TSnapshot& Shot = Ui.Snapshots[I];
      EXPECT_EQ(Shot.Box, Case.Boxes[I]);
      EXPECT_TRUE(Shot.ViewsCurrent) << Shot.Box;
      EXPECT_TRUE(Shot.ButtonsCurrent) << Shot.Box;
    }
    // The dialog opens over the reset views; a box over what the command has loaded.
    EXPECT_EQ(Ui.Snapshots.front().Picture, clBlack);
    EXPECT_EQ(Ui.Snapshots.back().Picture, Case.Shown);
  }
}

// Whether the toolkit leaves titles alone: it appends the application's display name to
// every title when one is set, and only then. That is seen by the display name following the
// application name.
bool ToolkitAppendsToTitles() {
  const QString Name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("quorvel-title-probe");
  const bool Appends = QGuiApplication::applicationDisplayName() != "quorvel-title-probe";
  QCoreApplication::setApplicationName(Name);
  return Appends;
}

// Runs Show, which opens a modal box or dialog, closes that as soon as it is open and answers
// its title.
QString TitleOfModal(const std::function<void()>& Show) {
  QString Title = "(nothing opened)";
  QTimer Timer;
  Timer.setInterval(10);
  QObject::connect(&Timer, &QTimer::timeout, [&Title] {
    if (auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      Title = Box->windowTitle();
      Box->reject();
    }
  });
  Timer.start();
  Show();
  return Title;
}

class DesktopWindowTest : public test::TWindowTest {};

TEST_F(DesktopWindowTest, EveryTitleIsExactlyItsCaption) {
  ConfigureApplication();
  EXPECT_FALSE(ToolkitAppendsToTitles());

  EXPECT_EQ(Window->windowTitle(), "Quorvel Creator v1.4");
  AnalyzeOk(WritePicture("title.bmp", Filled(384, 240, Green)));
  EXPECT_EQ(Window->windowTitle().toStdString(), S().Caption);

  TQtUi Qt(Window.get());
  std::string Chosen;
  const std::pair<QString, std::function<void()>> Boxes[] = {
      {"BMP", [&] { Qt.MessageBox("Number of unique colors > 31", "BMP"); }},
      {"File...", [&] { Qt.MessageBox("File not exists.", "File..."); }},
      {"Quorvel Creator", [&] { Qt.ShowError("File not found"); }},
      {"Open", [&] { Qt.ChooseFile(PictureFilter, Pictures.Path().string(), Chosen); }},
  };
  for (const auto& [Title, Show] : Boxes)
    EXPECT_EQ(TitleOfModal(Show), Title);

  Qt.ShowPreview(Filled(384, 240, Red), "figure", Pictures.File("title_atari.png"));
  ASSERT_NE(Qt.PreviewWindow(), nullptr);
  EXPECT_EQ(Qt.PreviewWindow()->windowTitle(), "Atari preview");
}

// Drops a drag of Data on the window and answers whether the window took it.
bool Drop(QWidget* Window, QMimeData& Data) {
  const QPoint At(300, 400);
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window, &Enter);
  if (!Enter.isAccepted())
    return false;
  QDropEvent Dropped(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window, &Dropped);
  QApplication::processEvents();
  return Dropped.isAccepted();
}

TEST_F(DesktopWindowTest, DroppedPictureIsAnalysedAsIfChosen) {
  const std::string File = Pictures.File("dropped.png");
  test::WritePngFile(File, Filled(384, 240, Blue), {});
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(File))});

  ASSERT_TRUE(Drop(Window.get(), Data));

  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_TRUE(Session().AnalysisDone);
  EXPECT_TRUE(Ui.LastFilter.empty()) << "the dialog was shown";
  EXPECT_EQ(Window->windowTitle().toStdString(), "Quorvel Creator v1.4 (" + File + ")");
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Blue));
  EXPECT_TRUE(test::ShowsItsModel(Peer(1)));
  EXPECT_EQ(fs::current_path(), Pictures.Path());
  EXPECT_TRUE(Window->ButtonPeer(2)->isEnabled());
  EXPECT_TRUE(fs::exists(Pictures.File("dropped.txt")));

  // What is not one picture file is not taken.
  QMimeData Text, Two, Remote;
  Text.setText("dropped.png");
  Two.setUrls({QUrl::fromLocalFile("/a.png"), QUrl::fromLocalFile("/b.png")});
  Remote.setUrls({QUrl("https://example.org/a.png")});
  for (QMimeData* Other : {&Text, &Two, &Remote})
    EXPECT_FALSE(Drop(Window.get(), *Other));
}

// The name goes from Qt to the program's files and back into the title unchanged: UTF-8 on
// every system, in the system's own path form (C:\folder\name on Windows).
TEST_F(DesktopWindowTest, DroppedPictureNamedInAnyScriptIsAnalysed) {
  const std::string File = FromPath(Pictures.Path() / ToPath("Zażółć Картина 絵.png"));
  // The test's own writer takes a name in the system's code page: a plain one, renamed.
  test::WritePngFile(Pictures.File("plain.png"), Filled(384, 240, Green), {});
  fs::rename(Pictures.File("plain.png"), ToPath(File));
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(File))});

  ASSERT_TRUE(Drop(Window.get(), Data));

  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_EQ(Window->windowTitle().toStdString(), "Quorvel Creator v1.4 (" + File + ")");
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Green));
  EXPECT_TRUE(fs::exists(Pictures.Path() / ToPath("Zażółć Картина 絵.txt")));
}

class WatchTest : public test::TWindowTest {
protected:
  void SetUp() override {
    test::TWindowTest::SetUp();
    Window->SetWatchClock([this] { return Now; });
  }

  // Time passes, and the watch has a look.
  void At(int Ms) {
    Now = TFileWatch::TTime{} + std::chrono::milliseconds(Ms);
    Window->PollWatch();
  }

  TFileWatch::TTime Now{};
};

TEST_F(WatchTest, PictureWrittenInTwoStepsIsConvertedOnceWithItsNewPixels) {
  const std::string File = WritePicture("art.bmp", Filled(384, 240, Green));
  AnalyzeOk(File);
  QTest::mouseClick(Window->ButtonPeer(6), Qt::LeftButton); // the preview is open
  ASSERT_EQ(Ui.Previews.size(), 1u);

  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  EXPECT_TRUE(Window->WatchButton()->isChecked());
  EXPECT_EQ(Window->WatchLabel()->text(), "Watching art.bmp");
  At(0);
  fs::remove(Pictures.File("art.txt"));

  // The painting program writes the first half, and the rest a while later.
  SaveBitmapFile(Filled(384, 240, Red), Pictures.File("new.bmp"));
  const std::vector<unsigned char> Whole = ReadBytes(Pictures.File("new.bmp"));
  WriteBytes(File, {Whole.begin(), Whole.begin() + std::ptrdiff_t(Whole.size() / 2)});
  for (int Ms : {100, 600, 1200, 2000})
    At(Ms);
  EXPECT_FALSE(fs::exists(Pictures.File("art.txt"))) << "converted half a picture";
  WriteBytes(File, Whole);
  At(2100);
  At(2600);

  EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_TRUE(Ui.Messages.empty());
  EXPECT_TRUE(fs::exists(Pictures.File("art.txt")));
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Red));
  EXPECT_TRUE(test::ShowsItsModel(Peer(1)));
  ASSERT_EQ(Ui.Previews.size(), 2u) << "the open preview did not follow";
  EXPECT_EQ(Ui.Previews.back().Picture.Pixel(0, 0), Ui.Previews.back().Picture.Pixel(383, 200));
  EXPECT_NE(Ui.Previews.back().Picture.Pixel(0, 0), Ui.Previews.front().Picture.Pixel(0, 0));

  // Once: nothing more happens while the file stays as it is.
  fs::remove(Pictures.File("art.txt"));
  At(10000);
  EXPECT_FALSE(fs::exists(Pictures.File("art.txt")));

  // Switched off (here by its shortcut), the watch lets a save be.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  QTest::keyClick(Window.get(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(Window->WatchButton()->isChecked());
  EXPECT_EQ(Window->WatchLabel()->text(), "");
  SaveBitmapFile(Filled(384, 240, Blue), File);
  At(20000);
  At(30000);
  EXPECT_FALSE(fs::exists(Pictures.File("art.txt")));
}

// A picture chosen while the watch is on is watched from then on, with the choices of the
// moment; a picture removed for a while is no error.
TEST_F(WatchTest, FollowsTheLastPictureChosenAndWaitsForAMissingOne) {
  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  EXPECT_EQ(Window->WatchLabel()->text(), "Watching the next picture analysed");
  At(0);
  const std::string First = WritePicture("first.bmp", Filled(384, 240, Green));
  const std::string Second = WritePicture("second.gif", Filled(384, 240, Green));
  test::WriteGifFile(Second, Filled(384, 240, Green), {});
  AnalyzeOk(First);
  AnalyzeOk(Second);
  At(100);
  EXPECT_EQ(Window->WatchLabel()->text(), "Watching second.gif");
  EXPECT_EQ(Window->StatusLabel()->text(), "wrote second.inv, second.mic, second.col, second.txt");

  fs::remove(Second);
  for (int Ms : {200, 1000, 5000})
    At(Ms);
  EXPECT_TRUE(Ui.Messages.empty());
  test::WriteGifFile(Second, Filled(384, 240, Blue), {});
  SaveBitmapFile(Filled(384, 240, Red), First);
  S().RadioGroup2.ItemIndex = 1;
  At(5100);
  At(5600);
  EXPECT_TRUE(Ui.Messages.empty());
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Blue));
  EXPECT_EQ(S().RadioGroup2.ItemIndex, 1);
}

// While watching, no message stops the watch in a box: the refusal, the cell warning and an
// unreadable file go to the status text alone. Without it the boxes come back.
TEST_F(WatchTest, SaysEverythingInTheStatusTextNeverInABox) {
  const std::string File = WritePicture("art.bmp", Filled(384, 240, Green));
  AnalyzeOk(File);
  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  At(0);

  TBitmap Many = Filled(384, 240, Green);
  for (int I = 0; I < 32; ++I)
    test::FillCell(Many, I, 5, 0x010203 * TColor(I + 1) + 0x40);
  TBitmap Crowded = Filled(384, 240, Green);
  for (int Y = 0; Y < 8; ++Y)
    for (int X : {0, 1})
      Crowded.SetPixel(X, Y, 0x203040 * TColor(Y % 5 + 1));
  struct TCase {
    const char* Name;
    std::function<void()> Save;
    std::string Said;
  };
  const TCase Cases[] = {
      {"too many colors", [&] { SaveBitmapFile(Many, File); },
       "Number of unique colors > 31\n33 colours; the Atari shows 31 in one picture. \"Fit to "
       "Atari\" makes any picture fit; \"Analyze ROWs\" takes 31 per row strip; \"Analyze "
       "LINEs\" gives every line colours of its own, the way for raster bars and vertical "
       "gradients."},
      {"five colors in a cell", [&] { SaveBitmapFile(Crowded, File); },
       "Number of unique colors in cell > 4\nwrote art.inv, art.mic, art.col, art.txt"},
      {"not a picture",
       [&] {
         WriteBytes(File, {'n', 'o', 't'});
       },
       ""},
  };
  int Ms = 1000;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Save();
    // An unreadable file is converted once it has stayed so for a while.
    for (int Step = 0; Step < 20 && Window->StatusLabel()->text().isEmpty(); ++Step)
      At(Ms += 500);
    EXPECT_TRUE(Ui.Messages.empty()) << Ui.Messages.front().Text;
    EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
    EXPECT_EQ(Window->WatchLabel()->text(), "Watching art.bmp");
    const std::string Label = Window->StatusLabel()->text().toStdString();
    // The loader's own words for the unreadable file are its business.
    if (Case.Said.empty())
      EXPECT_FALSE(Label.empty());
    else
      EXPECT_EQ(Label, Case.Said);
    S().StatusText.clear();
    Window->Sync();
  }

  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  SaveBitmapFile(Many, File);
  AnalyzeBmp(File);
  ASSERT_EQ(Ui.Messages.size(), 1u);
  EXPECT_EQ(Ui.Messages[0].Text, "Number of unique colors > 31");
}

// Left to its own timer and the real clock, the watch converts a saved picture.
TEST_F(DesktopWindowTest, WatchRunsOnItsOwnTimer) {
  const std::string File = WritePicture("live.bmp", Filled(384, 240, Green));
  AnalyzeOk(File);
  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  SaveBitmapFile(Filled(384, 240, Blue), Pictures.File("live.tmp"));
  fs::rename(Pictures.File("live.tmp"), File);
  // The limit only keeps a broken watch from hanging the test.
  EXPECT_TRUE(QTest::qWaitFor([&] { return S().Image1.Picture().Pixel(0, 0) == Blue; }, 60000));
  EXPECT_TRUE(test::ShowsItsModel(Peer(1)));
  EXPECT_TRUE(Ui.Errors.empty());
}

// A box that is open belongs to a command that has not ended: the watch waits for it.
TEST_F(WatchTest, WaitsWhileABoxIsOpen) {
  const std::string File = WritePicture("art.bmp", Filled(384, 240, Green));
  AnalyzeOk(File);
  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  At(0);
  SaveBitmapFile(Filled(384, 240, Red), File);
  QMessageBox Box(QMessageBox::Critical, "BMP", "Number of unique colors > 31", QMessageBox::Ok,
                  Window.get());
  Box.open();
  for (int Ms : {100, 600, 1000})
    At(Ms);
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Green));
  Box.close();
  At(1100);
  At(1600);
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Red));
}

TEST_F(DesktopWindowTest, ShortcutsReachTheCommandsAndShowInTheTooltips) {
  const std::pair<int, const char*> Tips[] = {
      {1, "Analyze BMP (Ctrl+O); F5 analyses the same picture again"},
      {2, "Save unused colors (Ctrl+U)"},
      {3, "Analyze ROWs (Ctrl+R)"},
      {4, "Save New BMP (Ctrl+S)"},
      {5, "Save Color Map (Ctrl+M)"},
      {6, "Atari preview (Ctrl+P)"},
      {7, "Export for Atari (Ctrl+E)"}};
  for (const auto& [Button, Tip] : Tips)
    EXPECT_EQ(Window->ButtonPeer(Button)->toolTip().toStdString(), Tip);
  EXPECT_EQ(Window->WatchButton()->toolTip().toStdString(),
            "Watch (Ctrl+W): analyses the picture again whenever it is saved");

  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  // F5 before any picture was chosen opens the dialog, as Ctrl+O does.
  const std::string File = WritePicture("keys.bmp", Filled(384, 240, Green));
  for (const QKeyCombination Keys : {QKeyCombination(Qt::Key_F5), Qt::CTRL | Qt::Key_O}) {
    Ui.Answers.push_back(File);
    QTest::keyClick(Window.get(), Keys.key(), Keys.keyboardModifiers());
    EXPECT_TRUE(Ui.Answers.empty()) << "the dialog was not shown";
    EXPECT_TRUE(Session().AnalysisDone);
  }

  // F5 then analyses the same file again without asking.
  fs::remove(Pictures.File("keys.txt"));
  SaveBitmapFile(Filled(384, 240, Blue), File);
  QTest::keyClick(Window.get(), Qt::Key_F5);
  EXPECT_TRUE(Ui.Answers.empty());
  EXPECT_TRUE(fs::exists(Pictures.File("keys.txt")));
  EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, Blue));

  // Ctrl+R runs "Analyze ROWs", which disables itself once it is done.
  QTest::keyClick(Window.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(Window->ButtonPeer(3)->isEnabled());
}

TEST(PreviewPlace, BesideTheMainWindowWhereThereIsRoomOtherwiseOverIt) {
  const QRect Screen(0, 0, 1920, 1080);
  const QSize Preview(790, 540);
  const struct {
    const char* Name;
    QRect Main;
    QPoint Expected;
  } Cases[] = {
      {"room on the right", {56, 125, 934, 545}, {56 + 934 + 8, 125}},
      {"room on the left only", {1000, 100, 900, 545}, {1000 - 8 - 790, 100}},
      {"no room either side", {400, 125, 934, 545}, {400 + 72, 125 + 2}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(PlaceBeside(Case.Main, Preview, Screen), Case.Expected);
  }
}

TEST_F(DesktopWindowTest, PreviewOpensOverTheMainWindowAndKeepsItsPlace) {
  TQtUi Qt(Window.get());
  Qt.ShowPreview(Filled(384, 240, Red), "figure", Pictures.File("a_atari.png"));
  TPreviewWindow* Preview = Qt.PreviewWindow();
  ASSERT_NE(Preview, nullptr);
  EXPECT_TRUE(Qt.PreviewOpen());
  // The test screen has no room beside the main window: the preview is centred on it.
  const QRect Main = Window->frameGeometry();
  EXPECT_NE(Preview->pos(), QPoint(0, 0));
  EXPECT_LE(std::abs(Preview->frameGeometry().center().x() - Main.center().x()), 3);
  EXPECT_LE(std::abs(Preview->frameGeometry().center().y() - Main.center().y()), 3);

  Preview->move(123, 77);
  Preview->close();
  EXPECT_FALSE(Qt.PreviewOpen());
  Qt.ShowPreview(Filled(384, 240, Blue), "figure", Pictures.File("a_atari.png"));
  EXPECT_EQ(Qt.PreviewWindow(), Preview);
  EXPECT_EQ(Preview->pos(), QPoint(123, 77));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A picture of many colours in every row: "Analyze BMP" refuses it, "Fit to Atari" makes it
// into one the Atari shows exactly, shows it, and an open preview follows.
class FitWindowTest : public test::TWindowTest {};

TEST_F(FitWindowTest, RefusedPictureIsFittedShownAndSaved) {
  TBitmap Gradient(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Gradient.SetPixel(X, Y, TColor((X / 2) | (Y << 8) | ((X + Y) / 3 % 256) << 16));
  const std::string File = WritePicture("sky.bmp", Gradient);
  EXPECT_FALSE(Window->FitButton()->isEnabled());
  AnalyzeBmp(File);
  ASSERT_FALSE(Session().AnalysisDone);
  ASSERT_FALSE(Ui.Messages.empty());
  EXPECT_EQ(Ui.Messages.back().Text, "Number of unique colors > 31");
  ASSERT_TRUE(Window->FitButton()->isEnabled());
  EXPECT_FALSE(Window->SaveFitButton()->isEnabled());
  EXPECT_NE(Window->FitButton()->toolTip().indexOf("brings it back"), -1);
  Ui.PreviewShown = true;
  Window->FitDither()->setCurrentIndex(2);

  QTest::mouseClick(Window->FitButton(), Qt::LeftButton);

  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  const TBitmap Fitted = LoadPictureFile(Pictures.File("sky_fit.png"));
  EXPECT_EQ(Window->Form().FitChoice.Dither, TFitDither::Diffusion);
  EXPECT_TRUE(S().Image1.Picture() == Fitted);
  EXPECT_TRUE(Window->FitNote()->text().startsWith("fitted, mean"));
  EXPECT_NE(Window->FitNote()->text().indexOf("240 of 240 lines"), -1);
  EXPECT_TRUE(Window->SaveFitButton()->isEnabled());
  for (const char* Name : {"sky.mic", "sky.inv", "sky.col"})
    EXPECT_TRUE(std::filesystem::is_regular_file(Pictures.File(Name))) << Name;
  // The open preview shows the fitted picture, every Atari pixel in its own colour.
  ASSERT_FALSE(Ui.Previews.empty());
  EXPECT_NE(Ui.Previews.back().Figure.find("(100.0%)"), std::string::npos)
      << Ui.Previews.back().Figure;

  std::filesystem::remove(Pictures.File("sky_fit.png"));
  QTest::mouseClick(Window->SaveFitButton(), Qt::LeftButton);
  EXPECT_TRUE(LoadPictureFile(Pictures.File("sky_fit.png")) == Fitted);

  // Analysing the original again brings it back, and the fitted picture is gone.
  AnalyzeBmp(File);
  EXPECT_FALSE(S().Image1.Picture() == Fitted);
  EXPECT_FALSE(Window->SaveFitButton()->isEnabled());
}

// After a fit, "Watch" fits each save of the original again with the same choices, instead of
// analysing it and refusing it for its colours; the preview opens in the fit's palette.
TEST_F(FitWindowTest, WatchFitsAgainAfterAFit) {
  const auto Sky = [](int Shift) {
    TBitmap Picture(384, 240);
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 384; ++X)
        Picture.SetPixel(X, Y,
                         TColor((X / 2 + Shift) % 256 | (Y << 8) | ((X + Y) / 3 % 256) << 16));
    return Picture;
  };
  const std::string File = WritePicture("sky.bmp", Sky(0));
  AnalyzeBmp(File);
  ASSERT_FALSE(Session().AnalysisDone);
  Ui.PreviewShown = true;
  Window->FitDither()->setCurrentIndex(1);
  Window->FitPalette()->setCurrentIndex(1);
  ASSERT_EQ(Window->Form().FitChoice.Palette, TPaletteChoice::Ntsc);
  QTest::mouseClick(Window->FitButton(), Qt::LeftButton);
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  ASSERT_FALSE(Ui.Previews.empty());
  EXPECT_EQ(Ui.Previews.back().Palette, TPaletteChoice::Ntsc);
  const TBitmap First = LoadPictureFile(Pictures.File("sky_fit.png"));

  TFileWatch::TTime Now{};
  Window->SetWatchClock([&Now] { return Now; });
  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
  Window->PollWatch();
  SaveBitmapFile(Sky(64), File);
  for (int Ms : {100, 600, 1200, 2000}) {
    Now = TFileWatch::TTime{} + std::chrono::milliseconds(Ms);
    Window->PollWatch();
  }

  EXPECT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_EQ(Window->Form().State.StatusText.find("Number of unique colors"), std::string::npos)
      << Window->Form().State.StatusText;
  const TBitmap Second = LoadPictureFile(Pictures.File("sky_fit.png"));
  EXPECT_FALSE(Second == First);
  EXPECT_TRUE(S().Image1.Picture() == Second);
  EXPECT_TRUE(Window->FitNote()->text().startsWith("fitted, mean"));
  EXPECT_EQ(Window->Form().FitChoice.Dither, TFitDither::Ordered);
  EXPECT_EQ(Ui.Previews.back().Palette, TPaletteChoice::Ntsc);
  QTest::mouseClick(Window->WatchButton(), Qt::LeftButton);
}

// A sky of a new shade on every line, far more than 31 colours: "Analyze BMP" refuses it,
// "Analyze LINEs" (Ctrl+L) converts it, every Atari pixel in its own colour, and an open
// preview follows.
TEST_F(FitWindowTest, RefusedSkyIsConvertedLineByLine) {
  TBitmap Sky(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      Sky.SetPixel(X, Y,
                   X >= 300 && Y >= 40 && Y < 80 ? TColor(0x40E0FF)
                                                 : TColor((Y / 2) << 16 | (Y / 3) << 8 | Y / 4));
  const std::string File = WritePicture("lines.bmp", Sky);
  EXPECT_FALSE(Window->LinesButton()->isEnabled());
  AnalyzeBmp(File);
  ASSERT_FALSE(Session().AnalysisDone);
  ASSERT_TRUE(Window->LinesButton()->isEnabled());
  EXPECT_EQ(Window->LinesButton()->toolTip().toStdString(),
            "Analyze LINEs (Ctrl+L): converts the picture line by line, every line its own "
            "colour registers");
  Ui.PreviewShown = true;
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));

  QTest::keyClick(Window.get(), Qt::Key_L, Qt::ControlModifier);

  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_EQ(test::ReadBytes(Pictures.File("lines.mic")).size(), 11520u);
  for (const char* Name : {"lines.inv", "lines.col", "lines.txt"})
    EXPECT_TRUE(std::filesystem::is_regular_file(Pictures.File(Name))) << Name;
  ASSERT_FALSE(Ui.Previews.empty());
  EXPECT_NE(Ui.Previews.back().AtariFigure.find("46080 of 46080"), std::string::npos)
      << Ui.Previews.back().AtariFigure;
  EXPECT_TRUE(Window->ButtonPeer(7)->isEnabled()); // "Export for Atari"

  // Fitted line by line, it is written as the line conversion writes it, and shown exactly.
  Window->FitLines()->setChecked(true);
  EXPECT_TRUE(Window->Form().FitByLines);
  QTest::mouseClick(Window->FitButton(), Qt::LeftButton);
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_NE(Window->FitNote()->text().indexOf("240 of 240 lines"), -1)
      << Window->FitNote()->text().toStdString();
  const std::vector<std::uint8_t> Report = test::ReadBytes(Pictures.File("lines.txt"));
  EXPECT_NE(std::string(Report.begin(), Report.end()).find("Used colors in cell, line by line:"),
            std::string::npos);
}

} // namespace
} // namespace quorvel
