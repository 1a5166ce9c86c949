// What the commands answer and leave in the session, whoever runs them: a new session analyses
// as a reset one does, and "Analyze ROWs" answers each row's number of colours.

#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::MakePicture;

class SessionCommandsTest : public test::TConversionTest {};

// Four colours in all, two to four in a row; Crowded rows get 32 more, more than a row takes.
TBitmap RowsPicture(const std::vector<int>& Crowded = {}) {
  TBitmap Picture = MakePicture(384, 240, [](int X, int Y) {
    const int Row = Y / 8;
    return TColor(0x101010 * TColor(1 + (X / 64 + Row) % (2 + Row % 3)));
  });
  for (int Row : Crowded)
    for (int I = 0; I < 32; ++I) {
      Picture.SetPixel(4 * I, 8 * Row + 2, 0x030201 * TColor(I + 1) + 0x800000);
      Picture.SetPixel(4 * I + 1, 8 * Row + 2, 0x030201 * TColor(I + 1) + 0x800000);
    }
  return Picture;
}

// A new session, as the command line starts one for each picture, needs no reset: the working
// view, the conversion and the files are those of a reset session. Only a run that asks for
// the preview keeps the picture to compare with.
TEST_F(SessionCommandsTest, ANewSessionAnalysesAsAResetOneDoes) {
  const std::string File = Convert(RowsPicture());
  const std::vector<unsigned char> Report = Output(File, ".txt");

  for (const bool KeepPreview : {true, false}) {
    SCOPED_TRACE(KeepPreview ? "with the preview" : "without the preview");
    TSession Fresh;
    const TAnalysisResult Result = AnalyzeFile(Fresh, File, {.PreviewCopy = KeepPreview});
    ASSERT_TRUE(Result.Completed()) << Result.Message;
    EXPECT_TRUE(Fresh.Shown == Session.Shown);
    EXPECT_EQ(Fresh.ShownFrom, File);
    EXPECT_EQ(Fresh.Last.RowColorCount, Session.Last.RowColorCount);
    EXPECT_EQ(Output(File, ".txt"), Report);
    EXPECT_EQ(Fresh.PreviewPicture.Empty(), !KeepPreview);
    if (KeepPreview) {
      EXPECT_TRUE(Fresh.PreviewPicture == Session.PreviewPicture);
    }
    EXPECT_TRUE(Fresh.Unused == Session.Unused);
  }
  // A run that saves no unused pixels draws none, and writes the same files.
  TSession Bare;
  ASSERT_TRUE(AnalyzeFile(Bare, File, {.PreviewCopy = false, .UnusedPicture = false}).Completed());
  EXPECT_TRUE(Bare.Unused.Empty());
  EXPECT_EQ(Output(File, ".txt"), Report);
}

// "Analyze ROWs" answers each row's number of colours, 0 for a row it could not convert, and
// nothing where it converted no rows.
TEST_F(SessionCommandsTest, AnalyzeRowsAnswersEachRowsColours) {
  const std::string File = Convert(RowsPicture());
  // The last row too, which the whole picture's analysis does not reach.
  std::vector<int> Expected;
  for (int Row = 0; Row < StripCount; ++Row)
    Expected.push_back(2 + Row % 3);

  TRowsResult Rows = AnalyzeRows(Session, Dir.Path().string());
  ASSERT_TRUE(Rows.Completed()) << Rows.Message;
  EXPECT_EQ(Rows.RowColors, Expected);

  // Rows 4 and 29 crowded: the working view is cut as it is, without reading the file again.
  Convert(RowsPicture());
  ReplaceWorkingView(Session, RowsPicture({4, 29}), File);
  Rows = AnalyzeRows(Session, Dir.Path().string());
  EXPECT_EQ(Rows.Stop, TStopReason::RowsNotConverted);
  ASSERT_EQ(Rows.RowColors.size(), std::size_t(StripCount));
  for (int Row = 0; Row < StripCount; ++Row)
    EXPECT_EQ(Rows.RowColors[std::size_t(Row)],
              Row == 4 || Row == 29 ? 0 : Expected[std::size_t(Row)])
        << "row " << Row;

  TSession Empty;
  Rows = AnalyzeRows(Empty, Dir.Path().string());
  EXPECT_EQ(Rows.Stop, TStopReason::NoPicture);
  EXPECT_TRUE(Rows.RowColors.empty());
}

} // namespace
} // namespace quorvel
