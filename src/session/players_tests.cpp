// "Players for extra colours" through the commands: rows of more colours than the playfield
// shows converted exactly with players, the report's section, the preview's figures, pictures
// that fit written byte for byte as without players, and the colour map's marks placed by the
// export.

#include "color/atari_palette.h"
#include "color/color_table.h"
#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::MakePicture;

class PlayersTest : public test::TConversionTest {};

TColor ColorOf(std::uint8_t Value) {
  return test::PictureColorOf(Value);
}

constexpr std::uint8_t B = 0x00, P1 = 0x0E, P2 = 0x46, P3 = 0x86, P4 = 0xC6;
constexpr std::array<std::uint8_t, 4> Extra{0x1A, 0x36, 0x56, 0x76};

// Every row of 9 colours: five the playfield shows (P1 or P2 in each cell's second pixel, P3
// or P4 never together in a cell, the background) and, over the background, four figures of 8
// cells whose places move from row to row.
TBitmap NineColorRows() {
  return MakePicture(384, 240, [](int X, int Y) {
    const int Cell = X / 8, Pixel = (X / 2) % 4, Row = Y / 8;
    std::uint8_t V = B;
    if (Pixel == 1)
      V = Cell % 2 == 0 ? P1 : P2;
    else if (Pixel == 2)
      V = Cell % 3 == 0 ? P3 : Cell % 3 == 1 ? P4 : B;
    if (V == B)
      for (int F = 0; F < 4; ++F) {
        const int First = (12 * F + Row) % 41;
        if (Cell >= First && Cell < First + 8 && (Y % 8) != 7)
          V = Extra[std::size_t(F)];
      }
    return ColorOf(V);
  });
}

// Two colours, one a cell, the background the more common in every row: what every
// conversion shows as it is.
TBitmap FittingPicture() {
  return MakePicture(384, 240,
                     [](int X, int Y) { return ColorOf((X / 16 + Y / 8) % 3 == 0 ? P1 : B); });
}

TEST_F(PlayersTest, RowsOfNineColoursShowEveryPixelWithPlayers) {
  const std::string File = Save(NineColorRows());
  for (const bool Lines : {false, true}) {
    SCOPED_TRACE(Lines ? "Analyze LINEs" : "Analyze ROWs");
    TSession S;
    ChoosePlayers(S, true);
    ASSERT_TRUE(AnalyzeFile(S, File).Completed());
    const TCommandResult Result =
        Lines ? AnalyzeLines(S, Dir.Path().string()) : AnalyzeRows(S, Dir.Path().string());
    ASSERT_TRUE(Result.Completed()) << Result.Message;
    EXPECT_TRUE(S.Players.Placed);
    EXPECT_EQ(S.Players.Rows.size(), 30u);
    EXPECT_TRUE(S.Players.Match.Exact()) << S.Players.Match.Matching;
    EXPECT_FALSE(S.PreviewPlayers.Empty());
    const TPreviewResult Preview = AtariPreview(S);
    ASSERT_TRUE(Preview.Completed()) << Preview.Message;
    EXPECT_EQ(Preview.Views.Figure, "46080 of 46080 Atari pixels in their own colour (100.0%)");
    const std::string Report = test::ReadText(ChangeFileExt(File, ".txt"));
    EXPECT_NE(Report.find("Colours on players (P) and missiles (M), with their cells, in row:\r\n"
                          "00> P"),
              std::string::npos);
    // Nothing lost: nothing to save as unused.
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 384; ++X)
        ASSERT_EQ(S.Unused.Pixel(X, Y), clBlack) << X << ", " << Y;
  }
  // Without players the same picture loses pixels.
  TSession Without;
  ASSERT_TRUE(AnalyzeFile(Without, File).Completed());
  ASSERT_TRUE(AnalyzeRows(Without, Dir.Path().string()).Completed());
  EXPECT_FALSE(Without.Players.Placed);
  EXPECT_TRUE(Without.PreviewPlayers.Empty());
  EXPECT_NE(AtariPreview(Without).Views.Figure,
            "46080 of 46080 Atari pixels in their own colour (100.0%)");
}

// The rows' report holds the whole picture's conversion, which the analysis made already: taken
// from there while the picture and the options are the ones it converted, made anew after the
// options changed.
TEST_F(PlayersTest, TheRowsReportConvertsWithTheOptionsOfTheRows) {
  const std::string File = Save(NineColorRows());
  const TConvertOptions FiveOnly{TInverseRows::ExactlyFiveColors, false};
  const auto Report = [&](bool ChangedAfterAnalysis) {
    TSession S;
    if (!ChangedAfterAnalysis)
      ChooseOptions(S, FiveOnly);
    EXPECT_TRUE(AnalyzeFile(S, File).Completed());
    ChooseOptions(S, FiveOnly);
    ChoosePlayers(S, true);
    EXPECT_TRUE(AnalyzeRows(S, Dir.Path().string()).Completed());
    return test::ReadText(ChangeFileExt(File, ".txt"));
  };
  const std::string Fresh = Report(false);
  EXPECT_NE(Fresh.find("Colours on players (P) and missiles (M)"), std::string::npos);
  EXPECT_EQ(Report(true), Fresh);
}

TEST_F(PlayersTest, APictureThatFitsWritesTheSameFilesWithPlayers) {
  const std::string File = Save(FittingPicture());
  const auto Files = [&](bool Players, int Step) {
    TSession S;
    ChoosePlayers(S, Players);
    EXPECT_TRUE(AnalyzeFile(S, File).Completed());
    if (Step == 1) {
      EXPECT_TRUE(AnalyzeRows(S, Dir.Path().string()).Completed());
    } else if (Step == 2) {
      EXPECT_TRUE(AnalyzeLines(S, Dir.Path().string()).Completed());
    }
    EXPECT_TRUE(S.Players.Rows.empty());
    EXPECT_TRUE(S.PreviewPlayers.Empty());
    std::vector<std::vector<unsigned char>> Bytes;
    for (const char* Extension : {".mic", ".inv", ".col", ".txt"})
      Bytes.push_back(Output(File, Extension));
    return Bytes;
  };
  for (int Step : {0, 1, 2}) {
    SCOPED_TRACE(Step);
    EXPECT_EQ(Files(true, Step), Files(false, Step));
  }
}

TEST_F(PlayersTest, TheExportPlacesTheColourMapsMarks) {
  // Row 5: a figure of colour Extra[0] on lines 1-5 of cells 22-23, where the picture has the
  // background; the marked colour is replaced by the background in the working view, which
  // "Analyze ROWs" then converts.
  const TColor Figure = ColorOf(Extra[0]);
  TBitmap Picture = FittingPicture();
  for (int Y = 41; Y < 46; ++Y)
    for (int X = 176; X < 192; ++X)
      Picture.SetPixel(X, Y, Figure);
  const std::string File = Save(Picture);
  ASSERT_TRUE(Analyze(File));
  ChooseReplacement(Session, ColorOf(B));
  MarkColor(Session, Figure, 5, false);
  EXPECT_EQ(Session.Shown.Pixel(176, 41), ColorOf(B));
  ASSERT_TRUE(AnalyzeRows(Session, Dir.Path().string()).Completed());
  const TExportResult Export = ExportForAtari(Session);
  ASSERT_TRUE(Export.Completed()) << Export.Message;
  EXPECT_TRUE(Export.Unplaced.empty());
  EXPECT_EQ(Export.Lost, "");
  const TPreviewResult Preview = AtariPreview(Session);
  EXPECT_EQ(Preview.Views.Figure, "46080 of 46080 Atari pixels in their own colour (100.0%)");
}

} // namespace
} // namespace quorvel
