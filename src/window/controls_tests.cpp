#include "window/controls.h"

#include "files/errors.h"
#include "files/file_services.h"
#include "support/test_files.h"
#include "window/scripted_ui.h"
#include "window/user_interface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::TCurrentDirGuard;
using test::TTempDir;

// Painting on the image or on the bitmap it was given afterwards leaves the other alone.
TEST(Image, KeepsItsOwnCopy) {
  TImage Image("Image1", {3, 54, 384, 240});
  TBitmap Given(4, 3);
  Given.SetPixel(1, 1, 0x0000FF);
  Image.SetPicture(Given);

  Given.Canvas().SetPixel(1, 1, 0x00FF00);
  EXPECT_EQ(Image.Canvas().Pixel(1, 1), 0x0000FFu);
  Image.Canvas().SetPixel(2, 2, 0xFF0000);
  EXPECT_EQ(Given.Pixel(2, 2), clBlack);
  EXPECT_EQ(Image.Picture().Width(), 4);

  // The same bitmap given to two images makes two pictures.
  TImage Other("Image3", {3, 302, 384, 240});
  Other.SetPicture(Image.Picture());
  Other.Canvas().SetPixel(0, 0, 0x111111);
  EXPECT_EQ(Image.Picture().Pixel(0, 0), clBlack);
}

// Painting on an image that was never given a picture paints on one of the control's size.
TEST(Image, CanvasOfAnEmptyImageHasTheControlsSize) {
  TImage Image("Image6", {464, 10, 72, 33});
  Image.Canvas().SetPixel(71, 32, 0x123456);
  EXPECT_EQ(Image.Picture().Width(), 72);
  EXPECT_EQ(Image.Picture().Height(), 33);
  EXPECT_EQ(Image.Picture().Pixel(71, 32), 0x123456u);
}

// What an image reports to its handlers, as one string per event.
struct TEvents {
  std::vector<std::string> Seen;
  void Attach(TImage& Image) {
    Image.OnMouseMove = [this](int X, int Y) {
      Seen.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    };
    Image.OnMouseDown = [this](TMouseButton B) {
      Seen.push_back(B == TMouseButton::mbRight ? "down right" : "down left");
    };
    Image.OnClick = [this] { Seen.push_back("click"); };
  }
};

TEST(Image, ClickNeedsLeftPressAndReleaseInside) {
  struct TCase {
    const char* Name;
    void (*Act)(TImage&);
    std::vector<std::string> Seen;
  };
  const std::vector<TCase> Cases{
      {"LeftInside",
       [](TImage& I) {
         I.MouseDown(TMouseButton::mbLeft);
         I.MouseUp(TMouseButton::mbLeft, true);
       },
       {"down left", "click"}},
      {"ReleasedOutside",
       [](TImage& I) {
         I.MouseDown(TMouseButton::mbLeft);
         I.MouseUp(TMouseButton::mbLeft, false);
       },
       {"down left"}},
      {"RightClick",
       [](TImage& I) {
         I.MouseDown(TMouseButton::mbRight);
         I.MouseUp(TMouseButton::mbRight, true);
       },
       {"down right"}},
      {"ReleaseWithoutPress", [](TImage& I) { I.MouseUp(TMouseButton::mbLeft, true); }, {}},
      // One press gives one click, however often the button is let go.
      {"OnePressOneClick",
       [](TImage& I) {
         I.MouseDown(TMouseButton::mbLeft);
         I.MouseUp(TMouseButton::mbLeft, true);
         I.MouseUp(TMouseButton::mbLeft, true);
       },
       {"down left", "click"}},
      {"RightReleaseKeepsLeftPress",
       [](TImage& I) {
         I.MouseDown(TMouseButton::mbLeft);
         I.MouseUp(TMouseButton::mbRight, true);
         I.MouseUp(TMouseButton::mbLeft, true);
       },
       {"down left", "click"}},
      {"Move", [](TImage& I) { I.MouseMove(5, 17); }, {"move 5,17"}},
  };
  for (const TCase& Case : Cases) {
    TImage Image("Image4", {407, 54, 128, 240});
    TEvents Events;
    Events.Attach(Image);
    Case.Act(Image);
    EXPECT_EQ(Events.Seen, Case.Seen) << Case.Name;
  }
}

TEST(Image, DisabledImageGetsNoMouseEvents) {
  TImage Image("Image2", {389, 54, 16, 240});
  TEvents Events;
  Events.Attach(Image);
  Image.Enabled = false;
  Image.MouseMove(1, 2);
  Image.MouseDown(TMouseButton::mbLeft);
  Image.MouseDown(TMouseButton::mbRight);
  Image.MouseUp(TMouseButton::mbLeft, true);
  EXPECT_TRUE(Events.Seen.empty());

  // A press while disabled is not half of a click once enabled; a press before disabling
  // is not completed by a release after it.
  Image.MouseDown(TMouseButton::mbLeft);
  Image.Enabled = true;
  Image.MouseUp(TMouseButton::mbLeft, true);
  EXPECT_TRUE(Events.Seen.empty());
  Image.MouseDown(TMouseButton::mbLeft);
  Image.Enabled = false;
  Image.MouseUp(TMouseButton::mbLeft, true);
  EXPECT_EQ(Events.Seen, std::vector<std::string>{"down left"});
}

TEST(Button, DisabledButtonDoesNotClick) {
  TButton Button("Button3", {280, 10, 96, 33}, "Analyze ROWs");
  int Clicks = 0;
  Button.OnClick = [&] { ++Clicks; };
  Button.Click();
  Button.Enabled = false;
  Button.Click();
  EXPECT_EQ(Clicks, 1);
}

class OpenDialog : public ::testing::Test {
protected:
  TTempDir Dir;
  TCurrentDirGuard Guard{fs::current_path()};
  TScriptedUi Ui;
  TOpenDialog Dialog;
};

// Confirming a file gives its absolute name and makes its folder the current folder, where
// the commands then put their bare file names.
TEST_F(OpenDialog, ConfirmSetsAbsoluteNameAndCurrentFolder) {
  fs::create_directory(Dir.Path() / "pics");
  Dialog.Filter = "Windows Bitmap (*.bmp)|*.bmp";
  Dialog.InitialDir = "/program/";
  SetCurrentDir(Dir.Path().string());
  Ui.Answers.push_back("pics/title.bmp"); // typed, relative, and need not exist

  ASSERT_TRUE(Dialog.Execute(Ui));

  EXPECT_EQ(Dialog.FileName, (fs::current_path() / "title.bmp").string());
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Dir.Path() / "pics"));
  EXPECT_EQ(Ui.LastFilter, "Windows Bitmap (*.bmp)|*.bmp");
  EXPECT_EQ(Ui.LastInitialDir, "/program/");
}

TEST_F(OpenDialog, CancelKeepsTheLastNameAndFolder) {
  fs::create_directory(Dir.Path() / "pics");
  const std::string Picture = (Dir.Path() / "pics" / "title.bmp").string();
  Ui.Answers.push_back(Picture);
  ASSERT_TRUE(Dialog.Execute(Ui));
  SetCurrentDir(Dir.Path().string());

  Ui.Answers.push_back(std::nullopt);
  EXPECT_FALSE(Dialog.Execute(Ui));
  EXPECT_EQ(Dialog.FileName, Picture);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Dir.Path()));
}

// A typed name in a folder that does not exist: the name is taken, the current folder stays,
// and loading it then reports the file missing.
TEST_F(OpenDialog, NameInAMissingFolderKeepsTheCurrentFolder) {
  SetCurrentDir(Dir.Path().string());
  const std::string Picture = (Dir.Path() / "none" / "title.bmp").string();
  Ui.Answers.push_back(Picture);
  ASSERT_TRUE(Dialog.Execute(Ui));
  EXPECT_EQ(Dialog.FileName, Picture);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Dir.Path()));
}

TEST(Dispatch, ShowsTheErrorThatEndsAHandler) {
  TScriptedUi Ui;
  int Steps = 0;
  EXPECT_FALSE(Dispatch(Ui, [&] {
    ++Steps;
    throw EInOutError("/pics/title.txt", "Access denied");
    ++Steps;
  }));
  EXPECT_EQ(Steps, 1);
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_NE(Ui.Errors[0].find("/pics/title.txt"), std::string::npos) << Ui.Errors[0];
  EXPECT_NE(Ui.Errors[0].find("Access denied"), std::string::npos) << Ui.Errors[0];

  EXPECT_FALSE(Dispatch(Ui, [] { throw EInvalidGraphic("/pics/bad.bmp", "truncated"); }));
  EXPECT_FALSE(Dispatch(Ui, [] { throw std::bad_alloc(); }));
  ASSERT_EQ(Ui.Errors.size(), 3u);
  EXPECT_NE(Ui.Errors[1].find("/pics/bad.bmp"), std::string::npos) << Ui.Errors[1];
  EXPECT_FALSE(Ui.Errors[2].empty());

  EXPECT_TRUE(Dispatch(Ui, [&] { ++Steps; }));
  EXPECT_EQ(Steps, 2);
  EXPECT_EQ(Ui.Errors.size(), 3u);
  EXPECT_TRUE(Ui.Messages.empty());
}

} // namespace
} // namespace quorvel
