// The analysis of a loaded picture: the grid, the colour census and its order, the colour limit,
// the cell warning and the row palettes, and how the analysis ends when a file cannot be written
// or the picture would be overwritten by its own report. The ranking is tested beside the
// conversion.

#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using test::CellPicture;
using test::MakePicture;

class AnalyzePictureTest : public test::TConversionTest {};

constexpr TColor Black = 0x000000, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000,
                 White = 0xFFFFFF, Yellow = 0x00FFFF, Cyan = 0xFFFF00, Magenta = 0xFF00FF;

// A colour of its own for every number, all of them distinct and none a palette entry's twin.
TColor Numbered(int I) {
  return TColor(0x102030 + 0x010305 * I);
}

struct TGridCase {
  int Width, Height;
  int Columns, Rows;
};

TEST_F(AnalyzePictureTest, GridFollowsThePictureSizeUpTo48By29) {
  const TGridCase Cases[] = {{100, 50, 12, 6},   {7, 7, 0, 0},       {384, 240, 48, 29},
                             {8, 8, 1, 1},       {500, 300, 48, 29}, {100, 7, 12, 0},
                             {391, 247, 48, 29}, {5, 64, 0, 8}};
  for (const TGridCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
    const std::string File = Convert(MakePicture(
        Case.Width, Case.Height, [](int X, int Y) { return (X / 8 + Y / 8) % 2 ? Red : Blue; }));
    EXPECT_EQ(S.Columns, Case.Columns);
    EXPECT_EQ(S.Rows, Case.Rows);
    EXPECT_EQ(Output(File, ".mic").size(), std::size_t(384 * Case.Rows + 4));
    EXPECT_EQ(Output(File, ".inv").size(), 1440u);
    EXPECT_EQ(Output(File, ".col").size(), 1280u);
  }
}

// Pictures below 8 lines or 8 pixels: the census runs, no cell is sampled, every colour keeps
// count 0 and rank 0, and the stages still write their files.
TEST_F(AnalyzePictureTest, PictureWithoutCellsStillWritesEveryFile) {
  const std::string File =
      Convert(MakePicture(7, 7, [](int X, int) { return X < 3 ? Black : White; }));
  const std::vector<std::string> Expected = {
      "File name:\t\t\t" + File,
      "Number of unique colors:\t2",
      "Palette:",
      "\t$00000000 x 0 -> 00 #0",
      "\t$00FFFFFF x 0 -> 0E #0",
      "",
      "Used colors in cell:",
      "",
      "Used colors (index) in row:",
      "",
      "Color 5 (index=4) takes a stand in these lines:",
  };
  EXPECT_EQ(ReportLines(File), Expected);
  // Both colours share rank 0; the one with the higher index gives the colour byte.
  EXPECT_EQ(Output(File, ".mic"), (std::vector<unsigned char>{0x0E, 0, 0, 0}));
  EXPECT_EQ(Output(File, ".inv"), std::vector<unsigned char>(1440, 0));
  EXPECT_EQ(Output(File, ".col"), std::vector<unsigned char>(1280, 0));
  for (int R = 0; R < 31; ++R)
    for (int K = 0; K < 64; ++K)
      EXPECT_EQ(S.RowSlots[R][K].Slot, -1);
}

TEST_F(AnalyzePictureTest, CensusNumbersColoursInScanOrderOverEveryScreenPixel) {
  // Line 0 begins Green, then Magenta at odd x only; Yellow shows only in lines 232-239,
  // below the last analysed row; Cyan only beyond the 384 x 240 the conversion uses.
  const std::string File = Convert(MakePicture(400, 240, [](int X, int Y) -> TColor {
    if (X >= 384)
      return Y == 5 ? Cyan : Red;
    if (Y >= 232)
      return X == 10 ? Yellow : Red;
    if (X == 0 && Y == 0)
      return Green;
    if (X % 2 == 1 && Y % 16 == 0)
      return Magenta;
    return Y < 8 && X < 16 ? Blue : Red;
  }));
  ASSERT_EQ(S.ColorTable.Count(), 6);
  const TColor Order[] = {Green, Magenta, Blue, Red, Cyan, Yellow};
  for (int K = 0; K < 6; ++K)
    EXPECT_EQ(S.ColorTable[K].Color, Order[K]) << "colour index " << K;

  // Sampled: the left pixel of each pair in lines 0-231. Blue fills cells 0-1 of row 0 but for
  // pixel (0, 0); Red the rest.
  EXPECT_EQ(S.ColorTable[0].Count, 1u);
  EXPECT_EQ(S.ColorTable[2].Count, 8u * 8 - 1);
  EXPECT_EQ(S.ColorTable[3].Count, 192u * 232 - 8 * 8);
  for (int K : {1, 4, 5}) {
    EXPECT_EQ(S.ColorTable[K].Count, 0u) << "colour index " << K;
    EXPECT_EQ(S.ColorTable[K].Rank, 0) << "colour index " << K;
  }
  // The sampled colours rank among themselves; the unsampled ones share rank 0.
  EXPECT_EQ(S.ColorTable[3].Rank, 0);
  EXPECT_EQ(S.ColorTable[2].Rank, 1);
  EXPECT_EQ(S.ColorTable[0].Rank, 2);

  // Magenta is in no cell and has no swatch: row 0 shows Green, Blue, Red.
  EXPECT_EQ(S.RowColorCount[0], 3);
  EXPECT_EQ(S.CellColorCount[0][0], 2);
  EXPECT_EQ(S.RowColorUsed[0][1], 0);
  EXPECT_EQ(S.RowPalette(0), (std::vector<TColor>{Green, Blue, Red}));

  const std::vector<std::string> Lines = ReportLines(File);
  ASSERT_GT(Lines.size(), 9u);
  EXPECT_EQ(Lines[4], "\t$00FF00FF x 0 -> 44 #0");
  EXPECT_EQ(Lines[8], "\t$0000FFFF x 0 -> DC #0");
  // Lines 232-239 are never encoded.
  EXPECT_EQ(Output(File, ".mic").size(), 29u * 384 + 4);
}

TEST_F(AnalyzePictureTest, ColourLimitAllows31AndStopsAt32LeavingEarlierFilesAlone) {
  auto OneColourPerCell = [](int Colours) {
    return MakePicture(8 * Colours, 8, [](int X, int) { return Numbered(X / 8); });
  };
  const std::string File = Convert(OneColourPerCell(31));
  EXPECT_EQ(S.ColorTable.Count(), 31);
  const auto Before = [&] {
    std::vector<std::vector<unsigned char>> Files;
    for (const char* Extension : {".txt", ".mic", ".inv", ".col"})
      Files.push_back(Output(File, Extension));
    return Files;
  }();

  SaveBitmapFile(OneColourPerCell(32), File);
  EXPECT_TRUE(Analyze(File));
  ASSERT_EQ(Ui.Messages.size(), 1u);
  EXPECT_EQ(Ui.Messages[0].Text, "Number of unique colors > 31");
  EXPECT_EQ(Ui.Messages[0].Stop, TStopReason::TooManyColors);
  EXPECT_FALSE(Session.AnalysisDone);
  EXPECT_TRUE(Ui.Errors.empty());
  ASSERT_EQ(S.ColorTable.Count(), 32);
  for (int K = 0; K < 32; ++K) {
    EXPECT_EQ(S.ColorTable[K].Color, Numbered(K));
    EXPECT_EQ(S.ColorTable[K].Count, 0u);
    EXPECT_EQ(S.ColorTable[K].Rank, 0);
  }
  for (int R = 0; R < 31; ++R)
    EXPECT_EQ(S.RowColorCount[R], 0);
  int I = 0;
  for (const char* Extension : {".txt", ".mic", ".inv", ".col"})
    EXPECT_EQ(Output(File, Extension), Before[std::size_t(I++)]) << Extension;
}

TEST_F(AnalyzePictureTest, CellsOfMoreThanFourColoursWarnOnce) {
  const std::vector<TColor> Five = {Black, Red, Green, Blue, White};
  const std::string File = Convert(CellPicture({{Five, {Black}, Five}}));
  ASSERT_EQ(Ui.Messages.size(), 1u);
  EXPECT_EQ(Ui.Messages[0].Text, "Number of unique colors in cell > 4");
  EXPECT_EQ(Ui.Messages[0].Stop, TStopReason::Completed);
  EXPECT_TRUE(Session.AnalysisDone);
  EXPECT_EQ(S.CellColorCount[0][0], 5);
  EXPECT_EQ(S.CellColorCount[1][0], 1);
  EXPECT_EQ(S.CellColorCount[2][0], 5);
  EXPECT_EQ(LineAfter(File, "Used colors in cell:", 1), "00> 5,1,5, = 5");
}

// A picture named like its own report is refused before anything is read or written.
TEST_F(AnalyzePictureTest, PictureNamedLikeItsReportIsRefused) {
  const std::string File = Save(CellPicture({{{Red, Blue}}}), "x.txt");
  const std::vector<unsigned char> Picture = test::ReadBytes(File);
  EXPECT_TRUE(Analyze(File));
  ASSERT_EQ(Ui.Messages.size(), 1u);
  EXPECT_EQ(Ui.Messages[0].Stop, TStopReason::ReportReplacesPicture);
  EXPECT_FALSE(Session.AnalysisDone);
  EXPECT_TRUE(Ui.Errors.empty());
  EXPECT_EQ(test::ReadBytes(File), Picture);
  for (const char* Extension : {".mic", ".inv", ".col"})
    EXPECT_FALSE(FileExists(ChangeFileExt(File, Extension))) << Extension;
}

// A folder in the place of one output file: the input/output error ends the handler naming that
// file, and none of the four files is written, so no report or data file of the new picture
// stands beside files of an older one.
TEST_F(AnalyzePictureTest, OutputThatCannotBeWrittenEndsTheAnalysisNamingTheFile) {
  const char* Order[] = {".txt", ".inv", ".mic", ".col"};
  for (int Blocked = 0; Blocked < 4; ++Blocked) {
    SCOPED_TRACE(Order[Blocked]);
    Ui.Errors.clear();
    const std::string File = Save(CellPicture({{{Red, Blue, Green, Black, White}}}),
                                  "blocked" + std::to_string(Blocked) + ".bmp");
    const std::string Obstacle = ChangeFileExt(File, Order[Blocked]);
    std::filesystem::create_directory(Obstacle);

    EXPECT_FALSE(Analyze(File));
    EXPECT_FALSE(Session.AnalysisDone);
    ASSERT_EQ(Ui.Errors.size(), 1u);
    EXPECT_NE(Ui.Errors[0].find(Obstacle), std::string::npos) << Ui.Errors[0];
    for (int Other = 0; Other < 4; ++Other) {
      if (Other == Blocked)
        continue;
      EXPECT_FALSE(std::filesystem::exists(ChangeFileExt(File, Order[Other]))) << Order[Other];
    }
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
      EXPECT_FALSE(Entry.path().string().ends_with(".part")) << Entry.path();
  }
}

TEST_F(AnalyzePictureTest, AnalysingTheSamePictureAgainReplacesItsReport) {
  const std::string File = Convert(CellPicture({{{Red, Blue}}}));
  const std::vector<std::string> First = ReportLines(File);
  Convert(CellPicture({{{Red, Blue}}}));
  EXPECT_EQ(ReportLines(File), First);
}

} // namespace
} // namespace quorvel
