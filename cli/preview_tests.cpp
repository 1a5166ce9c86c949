// The command line's preview: "quorvel preview" on data files that exist, and "convert
// --preview", run as a user runs them, checking what they print, write and exit with.

#include "image/bitmap.h"
#include "image/bitmap_file.h"
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::ReadBytes;
using test::ReadText;
using test::TTempDir;
using test::WriteBytes;
using TBytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

class QuorvelCommand : public ::testing::Test {
protected:
  // Builds a shell line that runs the program with its output sent to out.txt and its errors to
  // err.txt in the temporary folder. Arguments go in as given, so each caller quotes its own
  // paths. The status is -1 when the program did not exit normally.
  TRun Run(const std::string& Arguments) {
    const std::string Command = std::string("\"") + QUORVEL_PROGRAM + "\" " + Arguments + " >\"" +
                                Dir.File("out.txt") + "\" 2>\"" + Dir.File("err.txt") + "\"";
    const int Result = std::system(Command.c_str());
    return {WIFEXITED(Result) ? WEXITSTATUS(Result) : -1, ReadText(Dir.File("out.txt")),
            ReadText(Dir.File("err.txt"))};
  }

  // Writes three zero-filled data files of the given sizes. The default sizes, 1440 and 1280, are
  // the ones the preview accepts, so a call that passes only Bitmap sets up a valid screen.
  void WriteScreen(const std::string& Name, std::size_t Bitmap, std::size_t Inverse = 1440,
                   std::size_t Registers = 1280) {
    WriteBytes(Dir.File(Name + ".mic"), TBytes(Bitmap, 0));
    WriteBytes(Dir.File(Name + ".inv"), TBytes(Inverse, 0));
    WriteBytes(Dir.File(Name + ".col"), TBytes(Registers, 0));
  }

  // A file counts as a PNG only if it starts with the eight-byte PNG signature and at least one
  // byte follows it.
  static bool IsPng(const std::string& FileName) {
    if (!fs::exists(FileName))
      return false;
    const TBytes Bytes = ReadBytes(FileName);
    const TBytes Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return Bytes.size() > Signature.size() &&
           std::equal(Signature.begin(), Signature.end(), Bytes.begin());
  }

  TTempDir Dir;
};

TEST_F(QuorvelCommand, PreviewWritesThePngBesideTheDataFilesOrWhereItIsTold) {
  // 388 bytes is 4 + 384 x 1, a bitmap of a single row.
  WriteScreen("title", 388);
  const std::string Mic = Dir.File("title.mic");
  TRun Result = Run("preview \"" + Mic + "\"");
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_TRUE(IsPng(Dir.File("title_atari.png")));
  EXPECT_EQ(Result.Out, Mic + ": preview " + Dir.File("title_atari.png") + "\n");

  // 11520 bytes is the other bitmap size the preview accepts.
  WriteScreen("rows", 11520);
  const std::string Chosen = Dir.File("chosen.png");
  Result = Run("preview -o \"" + Chosen + "\" \"" + Dir.File("rows.mic") + "\"");
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_TRUE(IsPng(Chosen));
  // With -o the output goes only where it is told, so no PNG appears beside the data files.
  EXPECT_FALSE(fs::exists(Dir.File("rows_atari.png")));
}

TEST_F(QuorvelCommand, PreviewRefusesMissingFilesAndWrongSizesWritingNothing) {
  struct TCase {
    std::size_t Bitmap, Inverse, Registers;
    const char* Missing;
    std::string Error;
  };
  const std::string Mic = Dir.File("title.mic");
  // Each case breaks exactly one thing: either one file is missing or one file has the wrong size.
  // 400 bytes fits no 4 + 384 x Rows size and is not 11520.
  const TCase Cases[] = {
      {388, 1440, 1280, ".mic", "File not found: \"" + Mic + "\""},
      {388, 1440, 1280, ".inv", "File not found: \"" + Dir.File("title.inv") + "\""},
      {388, 1440, 1280, ".col", "File not found: \"" + Dir.File("title.col") + "\""},
      {400, 1440, 1280, "",
       "Wrong size: 400 bytes, expected 4 + 384 x Rows bytes (Rows 0 to 29) or 11520 bytes: \"" +
           Mic + "\""},
      {388, 100, 1280, "",
       "Wrong size: 100 bytes, expected 1440 bytes: \"" + Dir.File("title.inv") + "\""},
      {388, 1440, 1281, "",
       "Wrong size: 1281 bytes, expected 1280 bytes: \"" + Dir.File("title.col") + "\""},
  };
  for (const TCase& Case : Cases) {
    // All three files are rewritten on every pass, which restores the file that the previous case
    // removed.
    WriteScreen("title", Case.Bitmap, Case.Inverse, Case.Registers);
    if (*Case.Missing)
      fs::remove(Dir.File(std::string("title") + Case.Missing));
    const TRun Result = Run("preview \"" + Mic + "\"");
    EXPECT_EQ(Result.Status, 1) << Case.Error;
    EXPECT_EQ(Result.Err, "quorvel: " + Case.Error + "\n");
    EXPECT_EQ(Result.Out, "");
    // Every case here must fail, so a PNG left behind would mean a refused input still wrote
    // output.
    EXPECT_FALSE(fs::exists(Dir.File("title_atari.png"))) << Case.Error;
  }
}

TEST_F(QuorvelCommand, PreviewWantsExactlyOneBitmapFile) {
  WriteScreen("a", 388);
  WriteScreen("b", 388);
  // The three argument lists are no bitmap, two bitmaps, and -o whose path is taken as the output
  // name, which leaves no bitmap. Each must end with the usage status 2.
  for (const std::string& Arguments :
       {std::string("preview"),
        "preview \"" + Dir.File("a.mic") + "\" \"" + Dir.File("b.mic") + "\"",
        "preview -o \"" + Dir.File("a.mic") + "\""}) {
    const TRun Result = Run(Arguments);
    EXPECT_EQ(Result.Status, 2) << Arguments;
    EXPECT_NE(Result.Err.find("Usage: quorvel preview"), std::string::npos) << Result.Err;
  }
}

TEST_F(QuorvelCommand, ConvertWithPreviewPrintsTheFigureAfterTheLastStep) {
  const std::string Name = Dir.File("five.bmp");
  SaveBitmapFile(test::FiveColorRow(), Name);
  const std::string Png = Dir.File("five_atari.png");

  TRun Result = Run("convert --preview \"" + Name + "\"");
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  // Only the first printed line is compared, up to and including its newline.
  EXPECT_EQ(Result.Out.substr(0, Result.Out.find('\n') + 1),
            Name + ": preview " + Png + ", 64 of 64 Atari pixels in their own colour (100.0%)\n");
  EXPECT_TRUE(IsPng(Png));

  // 46080 is 192 x 240, every Atari pixel of the full screen.
  Result = Run("convert --rows --preview \"" + Name + "\"");
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_EQ(Result.Out.substr(0, Result.Out.find('\n') + 1),
            Name + ": preview " + Png +
                ", 46080 of 46080 Atari pixels in their own colour (100.0%)\n");

  // The PNG is removed first, so its absence afterwards shows that plain convert writes no
  // preview.
  fs::remove(Png);
  Result = Run("convert \"" + Name + "\"");
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_FALSE(fs::exists(Png));
}

} // namespace
} // namespace quorvel
