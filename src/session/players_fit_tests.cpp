// "Fit to Atari" with players: a colour a row cannot hold goes onto a player, the screen the
// viewer shows stays exact, the report and the export carry the players, and a picture that
// needs none fits byte for byte as without them.

#include "color/atari_palette.h"
#include "files/file_services.h"
#include "image/picture_file.h"
#include "session/players_fit.h"
#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::MakePicture;

class PlayersFitTest : public test::TConversionTest {};

TColor ColorOf(std::uint8_t Value) {
  return test::PictureColorOf(Value);
}

constexpr std::uint8_t B = 0x00, P1 = 0x0E, P2 = 0x46, P3 = 0x86, P4 = 0xC6, Red = 0x36;

// The square of a sixth colour: 3 cells of lines 1 to 6 of row 10.
bool InSquare(int X, int Y) {
  return Y / 8 == 10 && Y % 8 >= 1 && Y % 8 <= 6 && X / 8 >= 20 && X / 8 < 23;
}

// Five colours in every row, as the playfield shows them (P3 and P4 never in one cell), on odd
// lines shifted off the Atari's colours by Off, which makes ten colours for the conversion and
// still five for the fit; with Square, the square in a sixth colour, which the fit must bring
// in.
TBitmap FiveColors(bool Square, int Off = 0) {
  return MakePicture(384, 240, [=](int X, int Y) {
    const int Cell = X / 8, Pixel = (X / 2) % 4;
    std::uint8_t V = B;
    if (Pixel == 1)
      V = Cell % 2 == 0 ? P1 : P2;
    else if (Pixel == 2)
      V = Cell % 3 == 0 ? P3 : Cell % 3 == 1 ? P4 : B;
    if (Square && InSquare(X, Y))
      V = Red;
    const TColor C = ColorOf(V);
    return TColor(std::min<std::uint32_t>(255, (C & 0xFF) + std::uint32_t(Off * (Y % 2))) |
                  (C & 0xFFFF00));
  });
}

// "Fit to Atari" of File in a new session, with or without players; the result into Result.
TSession FitFile(const std::string& File, bool Players, TFitCommandResult& Result) {
  TSession S;
  ChoosePicture(S, File);
  TFitOptions Options;
  Options.Players = Players;
  Result = FitPicture(S, Options);
  EXPECT_TRUE(Result.Completed()) << Result.Message;
  return S;
}

TEST_F(PlayersFitTest, ANarrowSixthColourGoesOnAPlayerAndTheScreenStaysExact) {
  const std::string File = Save(FiveColors(true));
  const auto Fitted = [&](bool Players) {
    TFitCommandResult Result;
    TSession S = FitFile(File, Players, Result);
    EXPECT_EQ(Result.ExactLines, 240);
    EXPECT_EQ(Result.Summary().ends_with(", players in 1 row"), Players) << Result.Summary();
    return S;
  };
  // The files on disk are the last fit's: each is looked at before the next.
  const TSession With = Fitted(true);
  // The report names the players of the square's row, the preview shows every pixel with
  // them, and the export writes the players' memory beside the viewer.
  EXPECT_NE(test::ReadText(ChangeFileExt(File, ".txt")).find("\r\n10> P"), std::string::npos);
  ASSERT_TRUE(With.Players.Placed);
  ASSERT_EQ(With.Players.Rows.size(), 1u);
  EXPECT_EQ(With.Players.Rows[0].Row, 10);
  EXPECT_TRUE(With.Players.Match.Exact());
  const TPreviewResult Preview = AtariPreview(With);
  ASSERT_TRUE(Preview.Completed()) << Preview.Message;
  EXPECT_EQ(Preview.Views.Figure, "46080 of 46080 Atari pixels in their own colour (100.0%)");
  const TExportResult Export = ExportForAtari(With);
  ASSERT_TRUE(Export.Completed()) << Export.Message;
  EXPECT_TRUE(FileExists(ChangeFileExt(File, ".pmg")));

  const TSession Without = Fitted(false);
  EXPECT_FALSE(Without.Players.Placed);
  // The fitted picture draws each Atari colour in the palette to draw with: only the fit with
  // players shows the square's colour.
  const TColor Shown = MakePalette(TPaletteChoice::Pal).Emit[Red / 2];
  int RedWith = 0, RedWithout = 0;
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X)
      if (InSquare(X, Y)) {
        RedWith += With.Fitted.Pixel(X, Y) == Shown ? 1 : 0;
        RedWithout += Without.Fitted.Pixel(X, Y) == Shown ? 1 : 0;
      }
  EXPECT_EQ(RedWith, 3 * 8 * 6);
  EXPECT_EQ(RedWithout, 0);
}

TEST_F(PlayersFitTest, APictureThatNeedsNoPlayersFitsByteForByteAsWithout) {
  // Near the Atari's colours but not all on them, so the fit does fit it.
  const std::string File = Save(FiveColors(false, 6));
  const auto Files = [&](bool Players) {
    TFitCommandResult Result;
    const TSession S = FitFile(File, Players, Result);
    EXPECT_FALSE(Result.Kept);
    EXPECT_EQ(Result.PlayerRows, 0);
    EXPECT_TRUE(S.PreviewPlayers.Empty());
    std::vector<std::vector<unsigned char>> Bytes;
    for (const char* Extension : {"_fit.png", ".mic", ".inv", ".col", ".txt"})
      Bytes.push_back(Output(File, Extension));
    return Bytes;
  };
  EXPECT_EQ(Files(true), Files(false));
}

// A fit with players on a real photograph: whatever rows keep players, the viewer shows every
// line of the fitted picture, with the players' writes.
TEST(PlayersFit, APhotographFitsExactlyWithPlayers) {
  const TBitmap Photo = LoadPictureFile(std::string(QUORVEL_PICTURES) + "/ladybird.png");
  const TPlayersFit F = FitWithPlayers(Photo, {TFitDither::None, TPaletteChoice::Pal, true});
  EXPECT_TRUE(F.Exact);
  EXPECT_FALSE(F.Fitted.Players.Empty());
  EXPECT_EQ(F.Schedule.ExactLines, 240);
}

} // namespace
} // namespace quorvel
