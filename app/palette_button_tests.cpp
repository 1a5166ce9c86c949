// "Save palette..." in the preview window: it sits beside the choices without moving them,
// writes the palette chosen there in the format chosen in its dialog, and says what it wrote.

#include "window_tests.h"

#include "palette/palette_files.h"
#include "preview_window.h"

#include <QComboBox>
#include <QLabel>

#include <filesystem>

namespace quorvel {
namespace {

class SavePaletteButton : public ::testing::Test {
protected:
  // Answers the dialog with Name and the format of index Format, or cancels it.
  void Answer(std::optional<std::string> Name, int Format = 0) {
    Window.SetPaletteDialog([=](std::string& FileName, int& Chosen) {
      if (!Name)
        return false;
      FileName = *Name;
      Chosen = Format;
      return true;
    });
  }
  std::vector<std::uint8_t> Expected(TPaletteChoice Shown, TPaletteFormat Format) {
    return PaletteFileBytes(MakeDrawingPalette(Shown), Format, PaletteTitle(Shown));
  }
  std::vector<std::uint8_t> Read(const std::string& File) {
    const std::vector<unsigned char> Bytes = test::ReadBytes(File);
    return {Bytes.begin(), Bytes.end()};
  }

  test::TTempDir Dir;
  TScriptedUi Ui;
  TPreviewWindow Window{Ui};
};

TEST_F(SavePaletteButton, SitsAfterTheChoicesWithoutMovingThem) {
  TPreviewWindow Bare{Ui};
  Bare.SavePaletteButton()->hide();
  for (TPreviewWindow* Shown : {&Window, &Bare})
    Shown->SetPreview(TBitmap(384, 240), "figure", Dir.File("x.png"));
  Window.show();
  Bare.show();
  EXPECT_EQ(Window.SavePaletteButton()->text().toStdString(), "Save palette...");
  EXPECT_TRUE(Window.SavePaletteButton()->isEnabled());
  EXPECT_EQ(Window.RenderBox()->geometry(), Bare.RenderBox()->geometry());
  EXPECT_EQ(Window.PaletteBox()->geometry(), Bare.PaletteBox()->geometry());
  // Where the choices and the button need more room than the picture (wider fonts), the
  // window grows: Save keeps its place at the right edge.
  EXPECT_EQ(Window.SaveButton()->size(), Bare.SaveButton()->size());
  EXPECT_EQ(Window.SaveButton()->y(), Bare.SaveButton()->y());
  EXPECT_EQ(Window.width() - Window.SaveButton()->x(), Bare.width() - Bare.SaveButton()->x());
  EXPECT_GT(Window.SavePaletteButton()->geometry().left(), Window.PaletteBox()->geometry().right());
}

TEST_F(SavePaletteButton, WritesThePaletteChosenForThePreview) {
  const std::string Gimp = Dir.File("atari.gpl");
  Answer(Gimp);
  QTest::mouseClick(Window.SavePaletteButton(), Qt::LeftButton);
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_EQ(Read(Gimp), Expected(TPaletteChoice::Program, TPaletteFormat::Gpl));
  EXPECT_EQ(Window.StatusLabel()->text().toStdString(),
            "Saved " + Gimp + ": the 128 Atari colours as the program shows them, GIMP palette");

  // A name without a palette extension gets the one of the format chosen in the dialog.
  Window.PaletteBox()->setCurrentIndex(2);
  Answer(Dir.File("ntsc"), 1);
  QTest::mouseClick(Window.SavePaletteButton(), Qt::LeftButton);
  EXPECT_EQ(Read(Dir.File("ntsc.act")), Expected(TPaletteChoice::Ntsc, TPaletteFormat::Act));

  // The name's own extension wins over the format chosen.
  Window.PaletteBox()->setCurrentIndex(1);
  Answer(Dir.File("pal.hex"), 0);
  QTest::mouseClick(Window.SavePaletteButton(), Qt::LeftButton);
  EXPECT_EQ(Read(Dir.File("pal.hex")), Expected(TPaletteChoice::Pal, TPaletteFormat::Hex));
}

TEST_F(SavePaletteButton, CancelledWritesNothingAndAFailureSaysWhy) {
  Answer(std::nullopt);
  QTest::mouseClick(Window.SavePaletteButton(), Qt::LeftButton);
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));

  const std::string Name = Dir.File("gone/atari.gpl");
  Answer(Name);
  QTest::mouseClick(Window.SavePaletteButton(), Qt::LeftButton);
  ASSERT_EQ(Ui.Errors.size(), 1u);
  EXPECT_EQ(Ui.Errors[0], "Path not found: \"" + Name + "\"");
  EXPECT_TRUE(Window.StatusLabel()->text().isEmpty());
  EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "gone"));
}

} // namespace
} // namespace quorvel
