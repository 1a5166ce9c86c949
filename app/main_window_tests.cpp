// The window as the user meets it: its controls, "Analyze BMP" through the real button with a
// scripted file dialog, and the three save buttons.

#include "window_tests.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

namespace quorvel {
namespace {

using test::AllPixels;
using test::FillCell;
using test::Filled;
using test::PixelsAre;
using test::ReadBytes;
using test::ShowsItsModel;
using test::StripShows;

namespace fs = std::filesystem;

constexpr TColor Red = 0x0000C0, Green = 0x00A000, Blue = 0xE00000, Sand = 0x80C0E0;

// A 24-bit bitmap file of 384 x 240 pixels: header and 1152 bytes per line.
constexpr std::uintmax_t FullPictureBytes = 54 + 384 * 3 * 240;

// Four rows of 2, 3, 2 and 1 colours, one colour per cell.
TBitmap Bands() {
  const TColor Colors[] = {Red, Green, Blue};
  TBitmap Picture(384, 32);
  for (int C = 0; C < 48; ++C) {
    FillCell(Picture, C, 0, Colors[C % 2]);
    FillCell(Picture, C, 1, Colors[C % 3]);
    FillCell(Picture, C, 2, C % 2 ? Blue : Red);
    FillCell(Picture, C, 3, Sand);
  }
  return Picture;
}

// Six colours in blocks of 40 pixels: every cell holds one colour, and the blocks go on past
// 384 x 240 where the picture does.
TColor Blocks(int X, int Y) {
  const TColor Colors[] = {Red, Green, Blue, Sand, 0x808080, 0x40E0E0};
  return Colors[(X / 40 + 2 * (Y / 40)) % 6];
}

TBitmap BlockPicture(int Width, int Height) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, Blocks(X, Y));
  return Picture;
}

// The names of Names that are among Designed, in their order: the window may hold controls
// of its own beside the designed ones.
std::vector<std::string> Only(const std::vector<std::string>& Designed,
                              const std::vector<std::string>& Names) {
  std::vector<std::string> Kept;
  for (const std::string& Name : Names)
    if (std::find(Designed.begin(), Designed.end(), Name) != Designed.end())
      Kept.push_back(Name);
  return Kept;
}

const std::vector<std::string> TabControls = {"Button1", "Button2", "RadioGroup1", "RadioGroup2",
                                              "Button3", "Button4", "Button5",     "RadioGroup3"};

class MainWindow : public test::TWindowTest {
protected:
  QWidget* Control(const char* Name) {
    return Window->findChild<QWidget*>(Name, Qt::FindDirectChildrenOnly);
  }

  // The controls that take the focus as the Tab key goes round once from "Analyze BMP".
  std::vector<std::string> TabRound() {
    Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->ButtonPeer(1)->setFocus();
    std::vector<std::string> Names;
    for (int I = 0; I < 20; ++I) {
      QWidget* Focus = QApplication::focusWidget();
      if (!Focus)
        break;
      // A radio group takes the focus through its checked item.
      if (qobject_cast<QRadioButton*>(Focus))
        Focus = Focus->parentWidget();
      Names.push_back(Focus->objectName().toStdString());
      if (Names.size() > 1 && Names.back() == Names.front())
        break;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return Names;
  }

  // The named controls from back to front.
  std::vector<std::string> Stacking() {
    std::vector<std::string> Names;
    for (QObject* Child : Window->children())
      if (Child->isWidgetType() && !Child->objectName().isEmpty())
        Names.push_back(Child->objectName().toStdString());
    return Names;
  }

  void ExpectEnabled(const std::vector<std::string>& Names, bool Enabled) {
    for (const std::string& Name : Names) {
      QWidget* Widget = Control(Name.c_str());
      ASSERT_NE(Widget, nullptr) << Name;
      EXPECT_EQ(Widget->isEnabled(), Enabled) << Name;
    }
  }

  bool NoMarks() {
    for (const auto& Column : Session().PmgMarks)
      for (const auto& Row : Column)
        for (std::uint8_t Mark : Row)
          if (Mark)
            return false;
    return true;
  }

  void ExpectViewsReset() {
    EXPECT_TRUE(AllPixels(S().Image1.Picture(), 384, 240, clBlack)) << "Image1";
    EXPECT_TRUE(AllPixels(S().Image3.Picture(), 384, 240, clBlack)) << "Image3";
    EXPECT_TRUE(AllPixels(S().Image5.Picture(), 384, 240, clBlack)) << "Image5";
    EXPECT_TRUE(AllPixels(S().Image4.Picture(), 128, 240, clBtnFace)) << "Image4";
    for (int Image : {1, 3, 4, 5})
      EXPECT_TRUE(ShowsItsModel(Peer(Image))) << "Image" << Image;
  }
};

TEST_F(MainWindow, IsLaidOutAsDesigned) {
  EXPECT_EQ(Window->windowTitle(), "Quorvel Creator v1.4");
  EXPECT_EQ(Window->size(), QSize(934, 545));
  EXPECT_EQ(Window->minimumSize(), QSize(934, 545));
  EXPECT_EQ(Window->maximumSize(), QSize(934, 545));
  EXPECT_EQ(Window->pos(), QPoint(56, 125));
  const Qt::WindowFlags Flags = Window->windowFlags();
  EXPECT_FALSE(Flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(Flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(Flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_EQ(Window->font().family(), "MS Sans Serif");
  EXPECT_EQ(Window->font().pointSize(), 8);
  // A bare spot between "COLORS" and "Analyze BMP".
  EXPECT_EQ(Window->grab().toImage().pixel(160, 30) & 0xFFFFFF, 0xF0F0F0u);

  struct TPlace {
    const char* Name;
    QRect Bounds;
  };
  // In the order of creation, which is also the order from back to front.
  const TPlace Places[] = {
      {"Bevel3", {542, 8, 390, 288}},    {"Bevel2", {1, 300, 538, 244}},
      {"Bevel1", {1, 52, 538, 244}},     {"Image1", {3, 54, 384, 240}},
      {"Image2", {389, 54, 16, 240}},    {"Image3", {3, 302, 384, 240}},
      {"Image4", {407, 54, 128, 240}},   {"Image5", {544, 54, 384, 240}},
      {"Image6", {464, 10, 72, 33}},     {"Button1", {170, 10, 96, 33}},
      {"Button2", {402, 304, 119, 33}},  {"RadioGroup1", {9, 0, 64, 49}},
      {"RadioGroup2", {88, 0, 64, 49}},  {"Button3", {280, 10, 96, 33}},
      {"Button4", {568, 10, 96, 33}},    {"Button5", {816, 10, 96, 33}},
      {"RadioGroup3", {400, 0, 57, 49}},
  };
  std::vector<std::string> Designed;
  for (const TPlace& Place : Places) {
    Designed.push_back(Place.Name);
    QWidget* Widget = Control(Place.Name);
    ASSERT_NE(Widget, nullptr) << Place.Name;
    EXPECT_EQ(Widget->geometry(), Place.Bounds) << Place.Name;
  }
  EXPECT_EQ(Only(Designed, Stacking()), Designed);
  // The working picture lies over its bevel.
  EXPECT_EQ(Window->childAt(10, 60), Peer(1));
  EXPECT_EQ(Window->childAt(2, 60), Control("Bevel1"));

  const std::pair<const char*, const char*> Captions[] = {{"Button1", "Analyze BMP"},
                                                          {"Button2", "Save unused colors"},
                                                          {"Button3", "Analyze ROWs"},
                                                          {"Button4", "Save New BMP"},
                                                          {"Button5", "Save Color Map"}};
  for (const auto& [Name, Caption] : Captions) {
    auto* Button = qobject_cast<QPushButton*>(Control(Name));
    ASSERT_NE(Button, nullptr) << Name;
    EXPECT_EQ(Button->text(), Caption);
  }
  struct TGroup {
    const char* Name;
    const char* Caption;
    QStringList Items;
  };
  const TGroup Groups[] = {{"RadioGroup1", "INVERS", {">4", "=5"}},
                           {"RadioGroup2", "COLORS", {"0..4", "0..15"}},
                           {"RadioGroup3", "change", {"row", "rows"}}};
  for (const TGroup& Group : Groups) {
    auto* Box = qobject_cast<QGroupBox*>(Control(Group.Name));
    ASSERT_NE(Box, nullptr) << Group.Name;
    EXPECT_EQ(Box->title(), Group.Caption);
    QStringList Items;
    QStringList Checked;
    for (QRadioButton* Radio : Box->findChildren<QRadioButton*>()) {
      Items << Radio->text();
      if (Radio->isChecked())
        Checked << Radio->text();
    }
    EXPECT_EQ(Items, Group.Items) << Group.Name;
    EXPECT_EQ(Checked, QStringList{Group.Items.front()}) << Group.Name;
  }

  ExpectEnabled({"Button1", "Button4", "Button5", "RadioGroup1", "RadioGroup2", "RadioGroup3",
                 "Image1", "Image3", "Image5", "Image6"},
                true);
  ExpectEnabled({"Button2", "Button3", "Image2", "Image4"}, false);
  // The count strip's hint, and what a click does there and on the other controls that show
  // no words of their own.
  EXPECT_TRUE(Peer(2)->toolTip().startsWith("How many colors\nA click shows the picture as "
                                            "analysed"))
      << Peer(2)->toolTip().toStdString();
  for (QWidget* Control :
       std::initializer_list<QWidget*>{Peer(4), Peer(5), Peer(6), Window->RadioGroupPeer(3)}) {
    SCOPED_TRACE(Control->objectName().toStdString());
    EXPECT_TRUE(Control->toolTip().contains("click")) << Control->toolTip().toStdString();
  }
  EXPECT_EQ(Peer(2)->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Peer(4)->cursor().shape(), Qt::CrossCursor);

  // The disabled buttons are passed over.
  EXPECT_EQ(Only(TabControls, TabRound()),
            (std::vector<std::string>{"Button1", "RadioGroup1", "RadioGroup2", "Button4", "Button5",
                                      "RadioGroup3", "Button1"}));
}

TEST_F(MainWindow, CancelBeforeAnyAnalysisResetsTheViews) {
  AnalyzeBmp(std::nullopt);

  // Every kind of picture the readers take, together and one by one.
  EXPECT_EQ(Ui.LastFilter, "Pictures (*.bmp *.png *.gif *.jpg *.jpeg)|*.bmp;*.png;*.gif;*.jpg;"
                           "*.jpeg|Windows Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png|GIF (*.gif)|"
                           "*.gif|JPEG (*.jpg *.jpeg)|*.jpg;*.jpeg");
  EXPECT_EQ(Ui.LastInitialDir, ProgramFolder.Path().string() + "/");
  EXPECT_TRUE(Ui.Messages.empty());
  EXPECT_TRUE(Ui.Errors.empty());
  ExpectViewsReset();
  EXPECT_TRUE(StripShows(S().Image2.Picture(), {}));
  EXPECT_TRUE(ShowsItsModel(Peer(2)));
  EXPECT_TRUE(S().Image6.Picture().Empty());
  EXPECT_EQ(Window->windowTitle(), "Quorvel Creator v1.4");
  ExpectEnabled({"Button2", "Button3", "Image2", "Image4"}, false);
  EXPECT_EQ(fs::current_path(), Start.Path());
}

TEST_F(MainWindow, ImagesIgnoreTheMouseUntilAnAnalysisCompletes) {
  AnalyzeBmp(Pictures.File("missing.bmp"));
  const TBitmap Shown = S().Image1.Picture();

  Click(2, Qt::LeftButton, {8, 100});
  Click(4, Qt::RightButton, {50, 100});
  Click(4, Qt::LeftButton, {10, 10});

  EXPECT_EQ(S().HoverRow, 0);
  EXPECT_EQ(S().PickColumn, 0);
  EXPECT_EQ(S().PickRow, 0);
  EXPECT_TRUE(S().Image6.Picture().Empty());
  EXPECT_TRUE(S().Image1.Picture() == Shown);
}

TEST_F(MainWindow, SuccessShowsThePathAndEnablesInspection) {
  struct TCase {
    const char* Name;
    TBitmap Picture;
    TColor Replacement;
  };
  // The replacement colour is the first swatch of row 0, or button face where a picture too
  // short for one row has none.
  const TCase Cases[] = {{"bands.bmp", Bands(), Red},
                         {"thin.bmp", Filled(384, 4, Green), clBtnFace}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string File = WritePicture(Case.Name, Case.Picture);
    AnalyzeOk(File);

    EXPECT_EQ(Window->windowTitle().toStdString(), "Quorvel Creator v1.4 (" + File + ")");
    ExpectEnabled({"Button2", "Button3", "Image2", "Image4"}, true);
    EXPECT_TRUE(AllPixels(S().Image6.Picture(), 72, 33, Case.Replacement));
    EXPECT_TRUE(ShowsItsModel(Peer(6)));
    EXPECT_TRUE(S().Analyzed == S().Image1.Picture());
    EXPECT_EQ(fs::current_path(), Pictures.Path());
  }
  EXPECT_TRUE(StripShows(S().Image2.Picture(), {}));
  EXPECT_EQ(Only(TabControls, TabRound()),
            (std::vector<std::string>{"Button1", "Button2", "RadioGroup1", "RadioGroup2", "Button3",
                                      "Button4", "Button5", "RadioGroup3", "Button1"}));
}

TEST_F(MainWindow, LoadedPictureSitsInTheTopLeftCorner) {
  for (const auto& [Width, Height] : {std::pair{100, 50}, std::pair{500, 300}}) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    const TBitmap Picture = BlockPicture(Width, Height);
    AnalyzeOk(WritePicture("blocks.bmp", Picture));

    const auto Corner = [&](int X, int Y) {
      return X < Width && Y < Height ? Blocks(X, Y) : clBlack;
    };
    EXPECT_TRUE(PixelsAre(S().Image1.Picture(), 384, 240, Corner));
    EXPECT_TRUE(PixelsAre(Session().Reference, 384, 240, Corner));
    EXPECT_TRUE(ShowsItsModel(Peer(1)));
    EXPECT_TRUE(PixelsAre(Session().Loaded, Width, Height, Blocks));

    // "Save New BMP" writes the loaded picture's size; what lies beyond Image1 keeps its pixels.
    QTest::mouseClick(Window->ButtonPeer(4), Qt::LeftButton);
    EXPECT_TRUE(PixelsAre(LoadBitmapFile(Pictures.File("test.bmp")), Width, Height, Blocks));
  }
}

// Cancelling, a file that is not there and a file that is not a bitmap, each after a picture
// was analysed and a colour marked.
TEST_F(MainWindow, FailedAttemptResetsTheViewsAndKeepsTheTitle) {
  const TBitmap Picture = Bands();
  const std::string Good = WritePicture("bands.bmp", Picture);
  const auto Whole = ReadBytes(Good);
  test::WriteBytes(Pictures.File("truncated.bmp"),
                   {Whole.begin(), Whole.begin() + std::ptrdiff_t(Whole.size() / 2)});
  test::WriteBytes(Pictures.File("words.bmp"), {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'});

  struct TCase {
    const char* Name;
    std::optional<std::string> Answer;
    bool Missing;    // "File not exists." in a message box
    bool Unreadable; // the loader's error in the error box; the strip is not redrawn
  };
  const TCase Cases[] = {
      {"cancel", std::nullopt, false, false},
      {"missing file", Pictures.File("gone.bmp"), true, false},
      {"truncated bitmap", Pictures.File("truncated.bmp"), false, true},
      {"not a bitmap", Pictures.File("words.bmp"), false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Ui.Messages.clear();
    Ui.Errors.clear();
    AnalyzeOk(Good);
    Click(4, Qt::LeftButton, {2, 2});
    ASSERT_FALSE(NoMarks());
    const TBitmap Strip = S().Image2.Picture();
    const TBitmap Replacement = S().Image6.Picture();
    ASSERT_TRUE(StripShows(Strip, {2, 3, 2, 1}));

    AnalyzeBmp(Case.Answer);

    EXPECT_FALSE(Session().AnalysisDone);
    EXPECT_TRUE(NoMarks());
    ExpectViewsReset();
    if (Case.Unreadable)
      EXPECT_TRUE(S().Image2.Picture() == Strip);
    else
      EXPECT_TRUE(StripShows(S().Image2.Picture(), {}));
    EXPECT_TRUE(ShowsItsModel(Peer(2)));
    EXPECT_TRUE(S().Image6.Picture() == Replacement);
    EXPECT_EQ(Window->windowTitle().toStdString(), "Quorvel Creator v1.4 (" + Good + ")");
    ExpectEnabled({"Button2"}, false);
    ExpectEnabled({"Button3", "Image2", "Image4"}, true);

    ASSERT_EQ(Ui.Messages.size(), Case.Missing ? 1u : 0u);
    if (Case.Missing) {
      EXPECT_EQ(Ui.Messages[0].Text, "File not exists.");
      EXPECT_EQ(Ui.Messages[0].Caption, "File...");
    }
    EXPECT_EQ(Ui.Errors.size(), Case.Unreadable ? 1u : 0u);
  }
}

// Nothing to save yet writes nothing, not an empty file, and says so in a box.
TEST_F(MainWindow, SavesBeforeAnyAnalysisWriteNothingAndSaySo) {
  QTest::mouseClick(Window->ButtonPeer(2), Qt::LeftButton);
  QTest::mouseClick(Window->ButtonPeer(4), Qt::LeftButton);
  QTest::mouseClick(Window->ButtonPeer(5), Qt::LeftButton);

  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(Start.Path()), fs::directory_iterator()), 0);
  ASSERT_EQ(Ui.Messages.size(), 2u);
  EXPECT_EQ(Ui.Messages[0].Text,
            "No picture to save yet: nothing was written to test.bmp. Analyze a picture first.");
  // Without a picture chosen the colour map has no name yet: the message names the command's
  // file as the colour map.
  EXPECT_EQ(Ui.Messages[1].Text,
            "No colour map to save yet: nothing was written. Analyze a picture first.");
  for (const auto& Message : Ui.Messages)
    EXPECT_EQ(Message.Caption, "File...");
  EXPECT_EQ(S().StatusText, Ui.Messages[1].Text);

  // After a cancel the views hold a black screen, a picture, but still no file to name the
  // colour map after.
  AnalyzeBmp(std::nullopt);
  Ui.Messages.clear();
  QTest::mouseClick(Window->ButtonPeer(5), Qt::LeftButton);
  EXPECT_EQ(Ui.Messages.size(), 1u);
  EXPECT_FALSE(fs::exists(Start.File("_pmg.bmp")));
}

TEST_F(MainWindow, SaveNewBmpAfterCancelIsBlack) {
  AnalyzeBmp(std::nullopt);
  QTest::mouseClick(Window->ButtonPeer(4), Qt::LeftButton);

  EXPECT_EQ(fs::file_size(Start.File("test.bmp")), FullPictureBytes);
  EXPECT_TRUE(AllPixels(LoadBitmapFile(Start.File("test.bmp")), 384, 240, clBlack));
  EXPECT_EQ(S().StatusText, "wrote test.bmp");
}

TEST_F(MainWindow, SavedFilesAreNamedAfterTheChosenFile) {
  struct TCase {
    const char* Picture;
    const char* Unused;
    const char* Map;
  };
  const TCase Cases[] = {{"title.bmp", "title.bmp_unused.bmp", "title_pmg.bmp"},
                         {"title", "title_unused.bmp", "title_pmg.bmp"},
                         {"my.pic.bmp", "my.pic.bmp_unused.bmp", "my.pic_pmg.bmp"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Picture);
    // A single pixel of its own colour has no colour register, so the unused colours are not
    // all black.
    TBitmap Picture = BlockPicture(100, 50);
    Picture.SetPixel(10, 10, 0xFFFFFF);
    AnalyzeOk(WritePicture(Case.Picture, Picture));
    fs::current_path(Start.Path());

    QTest::mouseClick(Window->ButtonPeer(2), Qt::LeftButton);
    QTest::mouseClick(Window->ButtonPeer(4), Qt::LeftButton);
    QTest::mouseClick(Window->ButtonPeer(5), Qt::LeftButton);
    ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();

    // Only the colour map is named with the folder; the others land in the current folder.
    // The status text says what the last of them wrote.
    EXPECT_EQ(S().StatusText, std::string("wrote ") + Case.Map);
    EXPECT_TRUE(LoadBitmapFile(Start.File(Case.Unused)) == S().Image3.Picture());
    EXPECT_EQ(fs::file_size(Start.File(Case.Unused)), FullPictureBytes);
    EXPECT_TRUE(LoadBitmapFile(Pictures.File(Case.Map)) == S().Image5.Picture());
    EXPECT_TRUE(PixelsAre(LoadBitmapFile(Start.File("test.bmp")), 100, 50,
                          [&Picture](int X, int Y) { return Picture.Pixel(X, Y); }));
  }
}

TEST_F(MainWindow, SaveColorMapAfterAFailedAnalysisNamesTheLastChosenFile) {
  AnalyzeBmp(Pictures.File("gone.bmp"));
  QTest::mouseClick(Window->ButtonPeer(2), Qt::LeftButton);
  QTest::mouseClick(Window->ButtonPeer(5), Qt::LeftButton);

  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_TRUE(AllPixels(LoadBitmapFile(Pictures.File("gone_pmg.bmp")), 384, 240, clBlack));
  EXPECT_FALSE(fs::exists(Pictures.File("gone.bmp_unused.bmp")));
}

// What each command wrote, in the status text, file names without folders.
TEST_F(MainWindow, StatusTextSaysWhatEachCommandWrote) {
  AnalyzeOk(WritePicture("title.bmp", BlockPicture(384, 240)));
  // In the order they were completed.
  EXPECT_EQ(S().StatusText, "wrote title.inv, title.mic, title.col, title.txt");
  EXPECT_EQ(Window->StatusLabel()->text().toStdString(), S().StatusText);
  const std::pair<int, const char*> Saves[] = {
      {2, "wrote title.bmp_unused.bmp"}, {4, "wrote test.bmp"}, {5, "wrote title_pmg.bmp"}};
  for (const auto& [Button, Note] : Saves) {
    QTest::mouseClick(Window->ButtonPeer(Button), Qt::LeftButton);
    EXPECT_EQ(S().StatusText, Note);
    EXPECT_EQ(Window->StatusLabel()->text().toStdString(), Note);
  }
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  // A cancel says nothing, and forgets what was said.
  AnalyzeBmp(std::nullopt);
  EXPECT_EQ(S().StatusText, "");
  EXPECT_TRUE(Ui.Messages.empty());
}

// The status text has a place of its own in free space, inside the frame of the unused
// pixels: it covers no control but that frame, and its whole text can be read there, the
// area scrolling where the text is longer than it.
TEST_F(MainWindow, StatusTextShowsItsWholeTextWhereItCoversNothing) {
  QWidget* Area = Control("StatusArea");
  ASSERT_NE(Area, nullptr);
  EXPECT_TRUE(Window->rect().contains(Area->geometry()));
  for (QWidget* Other : Window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (Other != Area && Other->objectName() != "Bevel2" && !Other->isWindow()) {
      EXPECT_FALSE(Area->geometry().intersects(Other->geometry()))
          << Other->objectName().toStdString();
    }

  // A picture of another size and of too many colours: the longest the status text gets.
  TBitmap Many(500, 300);
  for (int Y = 0; Y < 300; ++Y)
    for (int X = 0; X < 500; ++X)
      Many.SetPixel(X, Y, 0x050505 * TColor((X / 2 + Y) % 40));
  AnalyzeBmp(WritePicture("many.bmp", Many));
  ASSERT_EQ(Ui.Messages.size(), 1u);
  QLabel* Label = Window->StatusLabel();
  EXPECT_EQ(Label->text().toStdString(), S().StatusText);
  EXPECT_NE(S().StatusText.find("\"Analyze LINEs\""), std::string::npos) << S().StatusText;
  auto* Scroll = qobject_cast<QScrollArea*>(Area);
  ASSERT_NE(Scroll, nullptr);
  QApplication::processEvents();
  EXPECT_GE(Label->height(), Label->heightForWidth(Scroll->viewport()->width()));
  EXPECT_GT(Label->height(), Scroll->viewport()->height()) << "too short a text to scroll";
  EXPECT_GE(Scroll->verticalScrollBar()->maximum(), Label->height() - Scroll->viewport()->height());
  EXPECT_TRUE(Label->wordWrap());
}

// A picture of another size than the screen's is taken, with a warning in the status text (no
// box) that names its size and what the conversion uses, and points to the fit.
TEST_F(MainWindow, WrongSizeIsTakenWithAWarning) {
  struct TCase {
    int Width, Height;
    const char* Warning;
  };
  const TCase Cases[] = {
      {192, 240,
       "The picture is 192 x 240, not 384 x 240: the conversion puts it at the top left, the "
       "rest of the screen black. \"Fit to Atari\" doubles every pixel across."},
      {100, 50,
       "The picture is 100 x 50, not 384 x 240: the conversion puts it at the top left, the "
       "rest of the screen black. \"Fit to Atari\" keeps its size and centres it on black."},
      {360, 200,
       "The picture is 360 x 200, not 384 x 240: the conversion puts it at the top left, the "
       "rest of the screen black. \"Fit to Atari\" scales it down to the 336 pixels a "
       "television shows across and centres it on black."},
      {640, 480,
       "The picture is 640 x 480, not 384 x 240: the conversion uses only its top left 384 x 240 "
       "pixels. \"Fit to Atari\" scales it down to cover the screen and keeps the middle."},
      {500, 100,
       "The picture is 500 x 100, not 384 x 240: the conversion uses only its top left 384 x 100 "
       "pixels, the rest of the screen black. \"Fit to Atari\" scales it up to cover the "
       "screen and keeps the middle."},
      {384, 240, nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
    AnalyzeOk(WritePicture("size.bmp", BlockPicture(Case.Width, Case.Height)));
    EXPECT_TRUE(Ui.Messages.empty());
    const std::string Wrote = "wrote size.inv, size.mic, size.col, size.txt";
    EXPECT_EQ(S().StatusText, Case.Warning ? Case.Warning + std::string("\n") + Wrote : Wrote);
  }
}

// The dialog opens in the folder of the picture chosen last, not the program's.
TEST_F(MainWindow, DialogOpensInTheFolderOfTheLastPicture) {
  AnalyzeBmp(std::nullopt);
  EXPECT_EQ(fs::path(Ui.LastInitialDir), fs::path(ProgramFolder.Path().string() + "/"));
  AnalyzeOk(WritePicture("first.bmp", Bands()));
  AnalyzeBmp(std::nullopt);
  EXPECT_EQ(fs::path(Ui.LastInitialDir), fs::path(Pictures.Path().string() + "/"));
}

} // namespace
} // namespace quorvel
