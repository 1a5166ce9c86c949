// The command line's way to the Atari: "convert --xex", "export", and the preview's choices
// --viewer and --palette, run as a real process. The program's path is the first argument.

#include "color/atari_palette.h"
#include "color/tv_palettes.h"
#include "image/bitmap.h"
#include "image/bitmap_file.h"
#include "support/run_quorvel.h"
#include "support/test_files.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;
using test::TTempDir;
using test::WriteBytes;
using TBytes = std::vector<unsigned char>;

using test::FilesIn;
using test::RunQuorvel;
using test::TRun;

// Splits on '\n' and drops any text after the last newline, so "a\nb" gives {"a"} and "a\nb\n"
// gives {"a", "b"}; empty text gives no lines.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  for (std::size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
    Result.push_back(Text.substr(Start, End - Start));
  return Result;
}

// Loads the PNG through Qt and packs red into the low byte, green into the next and blue into bits
// 16-23, the layout the palette tables are compared in. An unreadable file gives 0xFFFFFFFF, whose
// top byte no packed pixel sets.
TColor PixelOf(const std::string& Png, int X, int Y) {
  QImage Image;
  if (!Image.load(QString::fromStdString(Png), "PNG"))
    return 0xFFFFFFFF;
  const QRgb Pixel = Image.pixel(X, Y);
  return TColor(qRed(Pixel)) | TColor(qGreen(Pixel)) << 8 | TColor(qBlue(Pixel)) << 16;
}

// DataFiles are what a plain convert leaves, the picture included; AtariFiles are the six that
// --xex or export adds.
const std::set<std::string> DataFiles = {"pic.bmp", "pic.txt", "pic.mic", "pic.inv", "pic.col"};
const std::set<std::string> AtariFiles = {"pic.xex", "pic.fnt",        "pic.scr",
                                          "pic.asm", "pic_viewer.asm", "pic_viewer.cfg"};

// A is taken by value, so the caller's set is left as it was and the union is returned.
std::set<std::string> Both(std::set<std::string> A, const std::set<std::string>& B) {
  A.insert(B.begin(), B.end());
  return A;
}

TEST(CliAtari, ConvertWithXexWritesTheViewerAndTheDataAfterTheLastStep) {
  TTempDir Dir;
  SaveBitmapFile(test::FiveColorRow(), Dir.File("pic.bmp"));
  const TRun R = RunQuorvel(Dir.Path(), {"convert", "--preview", "--xex", "pic.bmp"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  const std::vector<std::string> Out = Lines(R.Out);
  ASSERT_EQ(Out.size(), 4u) << R.Out;
  const std::string Name = "pic.bmp: ";
  EXPECT_EQ(Out[0], Name + "preview pic_atari.png, 64 of 64 Atari pixels in their own colour "
                           "(100.0%)");
  EXPECT_EQ(Out[1].rfind(Name + "on the Atari, ", 0), 0u) << Out[1];
  EXPECT_EQ(Out[2].rfind(Name + "wrote pic.xex, pic.fnt, pic.scr, pic.asm, pic_viewer.asm, "
                                "pic_viewer.cfg: 1 character set, ",
                         0),
            0u)
      << Out[2];
  EXPECT_EQ(Out[3], Name + "converted, 5 colours");
  EXPECT_EQ(FilesIn(Dir.Path()), Both(Both(DataFiles, AtariFiles), {"pic_atari.png"}));
  EXPECT_EQ(ReadBytes(Dir.File("pic.scr")).size(), 1440u);
}

TEST(CliAtari, ExportWritesAllSixBesideTheDataFilesOrNoneNamingTheFault) {
  TTempDir Dir;
  SaveBitmapFile(test::FiveColorRow(), Dir.File("pic.bmp"));
  // This first conversion only proves the picture converts; each case converts again below.
  ASSERT_EQ(RunQuorvel(Dir.Path(), {"convert", "pic.bmp"}).Status, 0);

  struct TCase {
    const char* Name;
    std::string Spoiled; // the data file made wrong, none when empty
    TBytes Content;
    int Status;
    std::string Err;
  };
  const TCase Cases[] = {
      {"good", "", {}, 0, ""},
      {"short colours", "pic.col", TBytes(1000), 1,
       "quorvel: Wrong size: 1000 bytes, expected 1280 bytes: \"pic.col\"\n"},
      {"no inverse map", "pic.inv", {}, 1, "quorvel: File not found: \"pic.inv\"\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Every case starts from a fresh conversion with no Atari files, so a file spoiled by an
    // earlier case never carries over.
    for (const std::string& File : AtariFiles)
      fs::remove(Dir.File(File));
    ASSERT_EQ(RunQuorvel(Dir.Path(), {"convert", "pic.bmp"}).Status, 0);
    // A file name with empty Content means delete it; otherwise the file is overwritten, as with
    // 1000 zero bytes where 1280 are expected.
    if (!Case.Spoiled.empty() && Case.Content.empty())
      fs::remove(Dir.File(Case.Spoiled));
    else if (!Case.Spoiled.empty())
      WriteBytes(Dir.File(Case.Spoiled), Case.Content);

    const TRun R = RunQuorvel(Dir.Path(), {"export", "pic.mic"});
    EXPECT_EQ(R.Status, Case.Status);
    EXPECT_EQ(R.Err, Case.Err);
    std::set<std::string> Expected = DataFiles;
    if (Case.Status == 0) {
      Expected = Both(Expected, AtariFiles);
      EXPECT_EQ(R.Out.rfind("pic.mic: wrote pic.xex, pic.fnt, pic.scr, pic.asm, pic_viewer.asm, "
                            "pic_viewer.cfg: ",
                            0),
                0u)
          << R.Out;
    } else {
      // On failure no Atari file may appear; a deleted data file stays gone, and an overwritten
      // one is still there.
      Expected.erase(Case.Spoiled);
      if (!Case.Content.empty())
        Expected.insert(Case.Spoiled);
      EXPECT_EQ(R.Out, "");
    }
    EXPECT_EQ(FilesIn(Dir.Path()), Expected);
  }
}

TEST(CliAtari, PreviewDrawsInTheChosenPaletteAndRender) {
  TTempDir Dir;
  // One line of background in $46, the rest of the screen uncovered.
  TBytes Bitmap(388, 0);
  WriteBytes(Dir.File("s.mic"), Bitmap);
  WriteBytes(Dir.File("s.inv"), TBytes(1440, 0));
  // Only the first eight bytes of the 1280-byte register file hold 0x46; all the rest are zero.
  TBytes Registers(1280, 0);
  for (std::size_t Line = 0; Line < 8; ++Line)
    Registers[Line] = 0x46;
  WriteBytes(Dir.File("s.col"), Registers);

  struct TCase {
    std::vector<std::string> Options;
    TColor Shown;
  };
  const TCase Cases[] = {
      {{"--palette", "pal"}, PalPalette[0x46]},
      {{"--palette=ntsc"}, NtscPalette[0x46]},
      {{"--viewer", "--palette", "pal"}, PalPalette[0x46]},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = {"preview"};
    Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
    Arguments.push_back("s.mic");
    // Removing the old preview first keeps a stale file from passing for the next case.
    fs::remove(Dir.File("s_atari.png"));
    const TRun R = RunQuorvel(Dir.Path(), Arguments);
    ASSERT_EQ(R.Status, 0) << R.Err;
    // Pixel (100, 3) lies inside the covered line; Options.back() labels which case failed.
    EXPECT_EQ(PixelOf(Dir.File("s_atari.png"), 100, 3), Case.Shown) << Case.Options.back();
  }
  // As a television shows it, the outer columns are dimmed.
  ASSERT_EQ(RunQuorvel(Dir.Path(), {"preview", "--television", "s.mic"}).Status, 0);
  // With no --palette, the television render keeps the AtariPalette colour in the middle of the
  // screen.
  EXPECT_EQ(PixelOf(Dir.File("s_atari.png"), 100, 3), AtariPalette[0x46]);
  // Only the low byte, the red channel, is compared: the leftmost column must be darker there than
  // the middle.
  EXPECT_LT(PixelOf(Dir.File("s_atari.png"), 0, 3) & 0xFF, AtariPalette[0x46] & 0xFF);
}

TEST(CliAtari, ConvertWithViewerWritesTheViewersScreenAndBothFigures) {
  TTempDir Dir;
  SaveBitmapFile(test::FiveColorRow(), Dir.File("pic.bmp"));
  const TRun R =
      RunQuorvel(Dir.Path(), {"convert", "--preview", "--viewer", "--palette", "ntsc", "pic.bmp"});
  ASSERT_EQ(R.Status, 0) << R.Err;
  const std::vector<std::string> Out = Lines(R.Out);
  // Three lines, one fewer than with --xex, because no Atari files are written.
  ASSERT_EQ(Out.size(), 3u) << R.Out;
  EXPECT_NE(Out[0].find(", 64 of 64 Atari pixels in their own colour (100.0%)"), std::string::npos);
  EXPECT_EQ(Out[1], "pic.bmp: on the Atari, 64 of 64 Atari pixels in their own colour (100.0%)");
  // Below the picture's one row the viewer shows black, as NTSC draws it.
  EXPECT_EQ(PixelOf(Dir.File("pic_atari.png"), 0, 100), NtscPalette[0]);
}

TEST(CliAtari, WrongChoicesAreUsageErrors) {
  TTempDir Dir;
  SaveBitmapFile(test::FiveColorRow(), Dir.File("pic.bmp"));
  const std::vector<std::vector<std::string>> Cases = {
      {"convert", "--palette", "secam", "pic.bmp"},
      {"preview", "--palette", "PAL", "pic.mic"},
      {"convert", "pic.bmp", "--palette"},
      {"export"},
      {"export", "a.mic", "b.mic"},
      {"export", "--viewer", "pic.mic"},
  };
  // Every case must exit 2, print "Usage:" and leave pic.bmp alone in the folder. pic.mic never
  // exists here, so those cases are refused before any file is read.
  for (const std::vector<std::string>& Arguments : Cases) {
    const TRun R = RunQuorvel(Dir.Path(), Arguments);
    EXPECT_EQ(R.Status, 2) << Arguments.back();
    EXPECT_NE(R.Err.find("Usage:"), std::string::npos) << R.Err;
    EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{"pic.bmp"});
  }
}

TEST(CliAtari, HelpTellsOfTheNewCommandAndOptions) {
  TTempDir Dir;
  const TRun R = RunQuorvel(Dir.Path(), {"--help"});
  EXPECT_EQ(R.Status, 0);
  // Each part is searched for on standard output, in any order.
  for (const char* Part :
       {"quorvel export NAME.mic", "--xex", "--viewer", "--palette program|pal|ntsc"})
    EXPECT_NE(R.Out.find(Part), std::string::npos) << Part;
}

} // namespace
} // namespace quorvel

// The tests are run by RunCommandLineTests, which receives the program's path as the first
// argument.
int main(int argc, char** argv) {
  return quorvel::test::RunCommandLineTests(argc, argv);
}
