// quorvel fit run as a process: the fitted picture and its row-by-row files beside the
// original, a fitted picture kept as it is, and the convert command's messages for a picture
// that cannot be read.

#include "image/picture_file.h"
#include "palette/drawing_palette.h"
#include "support/run_quorvel.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunQuorvel;
using test::TTempDir;

TEST(CliFit, WritesTheFittedPictureAndKeepsOneThatFits) {
  TTempDir Folder;
  fs::copy_file(std::string(QUORVEL_PICTURES) + "/storm.png", Folder.Path() / "storm.png");
  const test::TRun First = RunQuorvel(Folder.Path(), {"fit", "--dither", "diffusion", "storm.png"});
  ASSERT_EQ(First.Status, 0) << First.Err;
  EXPECT_TRUE(
      std::regex_match(First.Out, std::regex(".*storm\\.png: fitted, mean \xCE\x94"
                                             "E [0-9]+\\.[0-9]{2} \\(floor [0-9]+\\.[0-9]{2}\\), "
                                             "from a little way off [0-9]+\\.[0-9]{2} "
                                             "\\(floor [0-9]+\\.[0-9]{2}\\), "
                                             "240 of 240 lines in all their colours\n")))
      << First.Out;
  EXPECT_TRUE(First.Err.empty()) << First.Err;
  const TBitmap Fitted = LoadPictureFile(Folder.File("storm_fit.png"));
  EXPECT_EQ(Fitted.Width(), 384);
  EXPECT_EQ(Fitted.Height(), 240);

  // Fitting the fitted picture again keeps it, and its conversion is the same byte for byte.
  const test::TRun Second = RunQuorvel(Folder.Path(), {"fit", "storm_fit.png"});
  ASSERT_EQ(Second.Status, 0) << Second.Err;
  EXPECT_NE(Second.Out.find("240 of 240 lines"), std::string::npos) << Second.Out;
  EXPECT_TRUE(LoadPictureFile(Folder.File("storm_fit_fit.png")) == Fitted);
  for (const char* Extension : {".mic", ".inv", ".col"})
    EXPECT_EQ(ReadBytes(Folder.File(std::string("storm") + Extension)),
              ReadBytes(Folder.File(std::string("storm_fit") + Extension)))
        << Extension;
}

// A dithered photograph can have far more than 31 colours in all, but at most 31 in each row strip:
// `convert --rows` converts it row by row all the same, to the fit's own files.
TEST(CliFit, ConvertRowsOfTheFittedPictureGivesTheSameFiles) {
  TTempDir Folder;
  fs::copy_file(std::string(QUORVEL_PICTURES) + "/twowings.png", Folder.Path() / "twowings.png");
  ASSERT_EQ(RunQuorvel(Folder.Path(), {"fit", "--dither", "diffusion", "twowings.png"}).Status, 0);
  const std::vector<std::uint8_t> Report = ReadBytes(Folder.File("twowings.txt"));
  const std::string Text(Report.begin(), Report.end());
  ASSERT_EQ(Text.rfind("File name:\t\t\t", 0), 0u) << Text.substr(0, 80);
  // Each strip's report, named after its row of the fitted picture.
  EXPECT_NE(Text.find("twowings_fit.png row 00\r\n"), std::string::npos);
  EXPECT_NE(Text.find("twowings_fit.png row 29\r\n"), std::string::npos);

  const test::TRun Whole = RunQuorvel(Folder.Path(), {"convert", "twowings_fit.png"});
  EXPECT_EQ(Whole.Status, 1);
  EXPECT_NE(Whole.Err.find("Number of unique colors > 31"), std::string::npos) << Whole.Err;

  const test::TRun Rows = RunQuorvel(Folder.Path(), {"convert", "--rows", "twowings_fit.png"});
  ASSERT_EQ(Rows.Status, 0) << Rows.Err;
  EXPECT_NE(Rows.Err.find("\"convert --rows\" takes 31 per row strip"), std::string::npos)
      << Rows.Err;
  for (const char* Extension : {".mic", ".inv", ".col"})
    EXPECT_EQ(ReadBytes(Folder.File(std::string("twowings") + Extension)),
              ReadBytes(Folder.File(std::string("twowings_fit") + Extension)))
        << Extension;
  const std::vector<std::uint8_t> RowsReport = ReadBytes(Folder.File("twowings_fit.txt"));
  EXPECT_NE(std::string(RowsReport.begin(), RowsReport.end()).find("twowings_fit.png row 17\r\n"),
            std::string::npos);
}

// The fitted picture is drawn in the palette to draw with for the television it was fitted
// for, so it looks like that screen; each of its colours still converts to the value the fit
// chose, which the row-by-row conversion of the fitted picture shows: the fit's own files.
TEST(CliFit, DrawsTheFittedPictureInTheTelevisionsColours) {
  for (const TPaletteChoice Television : {TPaletteChoice::Pal, TPaletteChoice::Ntsc}) {
    const char* Word = Television == TPaletteChoice::Pal ? "pal" : "ntsc";
    TTempDir Folder;
    fs::copy_file(std::string(QUORVEL_PICTURES) + "/ladybird.png", Folder.Path() / "ladybird.png");
    ASSERT_EQ(RunQuorvel(Folder.Path(), {"fit", "--palette", Word, "ladybird.png"}).Status, 0);
    const TBitmap Fitted = LoadPictureFile(Folder.File("ladybird_fit.png"));
    const TDrawingPalette Drawing = MakeDrawingPalette(Television);
    int Outside = 0;
    for (int Y = 0; Y < Fitted.Height(); ++Y)
      for (int X = 0; X < Fitted.Width(); ++X)
        Outside += std::find(Drawing.begin(), Drawing.end(), Fitted.Pixel(X, Y)) == Drawing.end();
    EXPECT_EQ(Outside, 0) << Word;
    const test::TRun Rows = RunQuorvel(Folder.Path(), {"convert", "--rows", "ladybird_fit.png"});
    ASSERT_EQ(Rows.Status, 0) << Rows.Err;
    for (const char* Extension : {".mic", ".inv", ".col"})
      EXPECT_EQ(ReadBytes(Folder.File(std::string("ladybird") + Extension)),
                ReadBytes(Folder.File(std::string("ladybird_fit") + Extension)))
          << Word << Extension;
  }
}

double MeanDeltaE(const std::string& Out) {
  std::smatch Match;
  EXPECT_TRUE(std::regex_search(Out, Match,
                                std::regex("mean \xCE\x94"
                                           "E ([0-9]+\\.[0-9]{2})")))
      << Out;
  return Match.empty() ? 0 : std::stod(Match[1].str());
}

// Colours chosen line by line: at least as close as the row fit, the viewer shows every line,
// a second run writes the same files, and the line conversion of the fitted picture gives the
// files the fit wrote.
TEST(CliFit, LinesIsAsCloseAsRowsExactAndTheSameEveryTime) {
  TTempDir Folder;
  fs::create_directory(Folder.Path() / "rows");
  fs::copy_file(std::string(QUORVEL_PICTURES) + "/storm.png", Folder.Path() / "storm.png");
  fs::copy_file(std::string(QUORVEL_PICTURES) + "/storm.png", Folder.Path() / "rows/storm.png");
  const test::TRun Rows = RunQuorvel(Folder.Path(), {"fit", "rows/storm.png"});
  ASSERT_EQ(Rows.Status, 0) << Rows.Err;
  const test::TRun Lines = RunQuorvel(Folder.Path(), {"fit", "--lines", "storm.png"});
  ASSERT_EQ(Lines.Status, 0) << Lines.Err;
  EXPECT_NE(Lines.Out.find("240 of 240 lines in all their colours"), std::string::npos)
      << Lines.Out;
  EXPECT_LE(MeanDeltaE(Lines.Out), MeanDeltaE(Rows.Out));
  // Which fit it kept, said.
  EXPECT_TRUE(std::regex_search(
      Lines.Out,
      std::regex("fitted (line by line|row by row \\(line by line came no closer\\)), ")))
      << Lines.Out;

  const char* Files[] = {"storm_fit.png", "storm.mic", "storm.inv", "storm.col", "storm.txt"};
  std::vector<std::vector<unsigned char>> First;
  for (const char* File : Files)
    First.push_back(ReadBytes(Folder.File(File)));
  ASSERT_EQ(RunQuorvel(Folder.Path(), {"fit", "--lines", "storm.png"}).Status, 0);
  for (std::size_t I = 0; I < std::size(Files); ++I)
    EXPECT_EQ(ReadBytes(Folder.File(Files[I])), First[I]) << Files[I];

  const test::TRun Again = RunQuorvel(Folder.Path(), {"convert", "--lines", "storm_fit.png"});
  EXPECT_EQ(Again.Status, 0) << Again.Err;
  for (const char* Extension : {".mic", ".inv", ".col"})
    EXPECT_EQ(ReadBytes(Folder.File(std::string("storm_fit") + Extension)),
              ReadBytes(Folder.File(std::string("storm") + Extension)))
        << Extension;
}

TEST(CliFit, RefusesWhatConvertRefuses) {
  TTempDir Folder;
  test::WriteBytes(Folder.File("broken.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
  const test::TRun Missing = RunQuorvel(Folder.Path(), {"fit", "missing.png"});
  EXPECT_EQ(Missing.Status, 1);
  EXPECT_NE(Missing.Err.find("missing.png: File not exists."), std::string::npos) << Missing.Err;
  const test::TRun Broken = RunQuorvel(Folder.Path(), {"fit", "broken.png"});
  EXPECT_EQ(Broken.Status, 1);
  EXPECT_NE(Broken.Err.find("broken.png: "), std::string::npos) << Broken.Err;
  EXPECT_FALSE(fs::exists(Folder.Path() / "broken_fit.png"));
  EXPECT_EQ(RunQuorvel(Folder.Path(), {"fit", "--dither", "random", "x.png"}).Status, 2);
  EXPECT_EQ(RunQuorvel(Folder.Path(), {"fit", "--palette", "secam", "x.png"}).Status, 2);
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
  return quorvel::test::RunCommandLineTests(argc, argv);
}
