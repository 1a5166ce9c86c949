#pragma once

// What the window's test programs share: one QApplication per program, a shown window with a
// scripted dialog, pictures written as bitmap files, and real mouse input on the peers.

#include "main_window.h"
#include "image/bitmap_file.h"
#include "support/test_files.h"
#include "window/scripted_ui.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::test {

// The application lives from before the first test to after the last, so no window outlives
// it and nothing of Qt's is left for the static destructors.
class TQtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
  }
  void TearDown() override { FApp.reset(); }

private:
  int FArgc = 1;
  char FName[6] = "tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};

inline ::testing::Environment* const QtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// A window as the user sees it: shown, so that pointer moves reach it through the platform
// like a real mouse's, with its dialog answered from a script. Every test starts in a folder of
// its own; pictures live in another, so a test sees where the dialog moves the current folder.
class TWindowTest : public ::testing::Test {
protected:
  TWindowTest() : Here(Start.Path()) {}

  void SetUp() override {
    Window = std::make_unique<TMainWindow>(Ui, ProgramFolder.Path().string());
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }

  TState& S() { return Window->Form().State; }
  TSession& Session() { return Window->Form().Session; }
  TImagePeer* Peer(int Number) { return Window->ImagePeer(Number); }

  std::string WritePicture(const std::string& Name, const TBitmap& Picture) {
    SaveBitmapFile(Picture, Pictures.File(Name));
    return Pictures.File(Name);
  }

  // "Analyze BMP" with the dialog answering Answer; no answer cancels it.
  void AnalyzeBmp(const std::optional<std::string>& Answer) {
    Ui.Answers.push_back(Answer);
    QTest::mouseClick(Window->ButtonPeer(1), Qt::LeftButton);
    EXPECT_TRUE(Ui.Answers.empty()) << "the dialog was not shown";
  }

  void AnalyzeOk(const std::string& FileName) {
    AnalyzeBmp(FileName);
    ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
    ASSERT_TRUE(Session().AnalysisDone) << FileName;
  }

  // A pointer move. The platform drops a move to where the pointer already is, which a real
  // mouse never sends, so the pointer first leaves for a bare part of the window.
  void MoveTo(int Image, QPoint At) {
    const QPoint Global = Peer(Image)->mapToGlobal(At);
    if (QCursor::pos() == Global)
      QTest::mouseMove(Window.get(), QPoint(0, 0));
    QTest::mouseMove(Peer(Image), At);
  }

  // Press and release at At without a move in between, so only the last move tells where.
  void ClickAt(int Image, Qt::MouseButton Button, QPoint At) {
    QTest::mouseClick(Peer(Image), Button, Qt::NoModifier, At);
  }

  void Click(int Image, Qt::MouseButton Button, QPoint At) {
    MoveTo(Image, At);
    ClickAt(Image, Button, At);
  }

  TTempDir ProgramFolder;
  TTempDir Start;
  TTempDir Pictures;
  TCurrentDirGuard Here;
  TScriptedUi Ui;
  std::unique_ptr<TMainWindow> Window;
};

inline TBitmap Filled(int Width, int Height, TColor Color) {
  TBitmap Bitmap(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Bitmap.SetPixel(X, Y, Color);
  return Bitmap;
}

inline void FillCell(TBitmap& Bitmap, int Column, int Row, TColor Color) {
  for (int Y = 8 * Row; Y < 8 * Row + 8; ++Y)
    for (int X = 8 * Column; X < 8 * Column + 8; ++X)
      Bitmap.SetPixel(X, Y, Color);
}

inline std::string Hex(TColor Color) {
  std::ostringstream Text;
  Text << std::hex << "$" << Color;
  return Text.str();
}

// Compares a picture with what is expected of it pixel by pixel and names the first few
// pixels that differ.
template <typename TExpected>
::testing::AssertionResult PixelsAre(const TBitmap& Picture, int Width, int Height,
                                     TExpected Expected) {
  if (Picture.Width() != Width || Picture.Height() != Height)
    return ::testing::AssertionFailure()
           << "the picture is " << Picture.Width() << " x " << Picture.Height() << ", not " << Width
           << " x " << Height;
  int Wrong = 0;
  std::ostringstream Text;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const TColor Want = Expected(X, Y);
      if (Picture.Pixel(X, Y) != Want && ++Wrong <= 5)
        Text << " (" << X << ", " << Y << ") is " << Hex(Picture.Pixel(X, Y)) << " not "
             << Hex(Want) << ";";
    }
  if (Wrong == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Wrong << " pixels differ:" << Text.str();
}

inline ::testing::AssertionResult AllPixels(const TBitmap& Picture, int Width, int Height,
                                            TColor Color) {
  return PixelsAre(Picture, Width, Height, [Color](int, int) { return Color; });
}

// What the peer paints on the screen is its model's picture, pixel for pixel.
inline ::testing::AssertionResult ShowsItsModel(TImagePeer* Peer) {
  const TBitmap& Picture = Peer->Model().Picture();
  const QImage Shown = Peer->grab().toImage();
  if (Picture.Width() > Shown.width() || Picture.Height() > Shown.height())
    return ::testing::AssertionFailure() << "the peer is smaller than its picture";
  TBitmap Screen(Picture.Width(), Picture.Height());
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X) {
      const QRgb C = Shown.pixel(X, Y);
      Screen.SetPixel(X, Y, TColor(qRed(C)) | TColor(qGreen(C)) << 8 | TColor(qBlue(C)) << 16);
    }
  return PixelsAre(Screen, Picture.Width(), Picture.Height(),
                   [&Picture](int X, int Y) { return Picture.Pixel(X, Y); });
}

// The digits of the target machine's font, top line first, bit $80 the leftmost pixel.
inline constexpr std::uint8_t DigitGlyphs[10][8] = {
    {0x00, 0x3C, 0x66, 0x6E, 0x76, 0x66, 0x3C, 0x00},
    {0x00, 0x18, 0x38, 0x18, 0x18, 0x18, 0x7E, 0x00},
    {0x00, 0x3C, 0x66, 0x0C, 0x18, 0x30, 0x7E, 0x00},
    {0x00, 0x7E, 0x0C, 0x18, 0x0C, 0x66, 0x3C, 0x00},
    {0x00, 0x0C, 0x1C, 0x3C, 0x6C, 0x7E, 0x0C, 0x00},
    {0x00, 0x7E, 0x60, 0x7C, 0x06, 0x66, 0x3C, 0x00},
    {0x00, 0x3C, 0x60, 0x7C, 0x66, 0x66, 0x3C, 0x00},
    {0x00, 0x7E, 0x06, 0x0C, 0x18, 0x30, 0x30, 0x00},
    {0x00, 0x3C, 0x66, 0x3C, 0x66, 0x66, 0x3C, 0x00},
    {0x00, 0x3C, 0x66, 0x3E, 0x06, 0x0C, 0x38, 0x00}};

// Whether pixel (X, Y) of an 8 x 8 glyph cell is set in the digit's glyph.
inline bool DigitPixel(int Digit, int X, int Y) {
  return (DigitGlyphs[Digit][Y % 8] & (0x80 >> (X % 8))) != 0;
}

// The count strip showing Counts[r] for row r (rows not listed show 0): two black digits per
// row on button face.
inline ::testing::AssertionResult StripShows(const TBitmap& Strip, std::vector<int> Counts) {
  Counts.resize(30, 0);
  return PixelsAre(Strip, 16, 240, [&Counts](int X, int Y) {
    const int N = Counts[std::size_t(Y / 8)];
    return DigitPixel(X < 8 ? N / 10 : N % 10, X, Y) ? clBlack : clBtnFace;
  });
}

} // namespace quorvel::test
