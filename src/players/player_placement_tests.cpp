#include "players/player_placement.h"

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "color/atari_palette.h"
#include "convert/conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using atari::CellPixels;
using atari::Columns;
using atari::Pixels;

constexpr std::uint8_t B = 0x00, P1 = 0x0E, P2 = 0x46, P3 = 0x86, P4 = 0xC6;
constexpr std::uint8_t E1 = 0x1A, E2 = 0x36, E3 = 0x56, E4 = 0x76, E5 = 0x96;

// The colour value of Atari pixel X (0-3) of cell Cell on line Line of a row.
using TRowValues = std::function<std::uint8_t(int Cell, int Line, int X)>;

// The picture colour whose Atari colour value is Value (even).
TColor ColorOf(std::uint8_t Value) {
  return AtariPalette[(Value & 0x0F) == 0 ? Value : Value | 1];
}

// A picture of Rows rows, 384 screen pixels across, each row drawn by Values.
TBitmap RowsPicture(int Rows, const TRowValues& Values) {
  TBitmap Picture(atari::PictureWidth, Rows * atari::LinesPerRow);
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Pixels; ++X) {
      const TColor Color = ColorOf(Values(X / CellPixels, Y % atari::LinesPerRow, X % 4));
      Picture.SetPixel(2 * X, Y, Color);
      Picture.SetPixel(2 * X + 1, Y, Color);
    }
  return Picture;
}

std::vector<std::uint8_t> Wanted(const TBitmap& Picture) {
  std::vector<std::uint8_t> Codes(std::size_t(Picture.Height()) * Pixels);
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Pixels; ++X)
      Codes[std::size_t(Y) * Pixels + std::size_t(X)] =
          AtariColorOf(RgbToAtari(Picture.Pixel(2 * X, Y)));
  return Codes;
}

// The playfield of five colours: P1 or P2 in every cell's pixel 1, P3 or P4 (never both in
// one cell, so P4 can take the inverse cells) or the background in pixel 2.
std::uint8_t FiveColors(int Cell, int X) {
  if (X == 1)
    return Cell % 2 == 0 ? P1 : P2;
  if (X == 2)
    return Cell % 3 == 0 ? P3 : Cell % 3 == 1 ? P4 : B;
  return B;
}

// Over FiveColors, Extra where (Cell, Line) lies in the block, on every pixel that would be
// the background: a figure over the playfield's colours.
TRowValues Figures(std::vector<std::tuple<std::uint8_t, int, int, int, int>> Blocks) {
  return [Blocks](int Cell, int Line, int X) {
    const std::uint8_t Base = FiveColors(Cell, X);
    for (const auto& [Color, FirstCell, LastCell, FirstLine, LastLine] : Blocks)
      if (Base == B && Cell >= FirstCell && Cell <= LastCell && Line >= FirstLine &&
          Line <= LastLine)
        return Color;
    return Base;
  };
}

// The data files with the layer, shown as the project's renderer decodes them, against the
// picture: what the placement says it shows is what a display program shows.
std::uint64_t RenderedExact(const TPlacement& Placed, const std::vector<std::uint8_t>& Codes) {
  const TAtariScreen Screen = BuildAtariScreen(Placed.Data);
  return MatchCodes(RenderDataCodes(Screen), Codes, Placed.Data.Lines).Matching;
}

TEST(PlacePlayers, ExtraColoursOfARowGoToPlayersAndShowExactly) {
  struct TCase {
    std::string Name;
    TRowValues Values;
    std::size_t Players; // players and missiles in colours of their own, at least
  };
  const std::vector<TCase> Cases = {
      {"6 colours in a row", Figures({{E1, 10, 14, 1, 6}}), 1},
      {"a colour over 9 cells: a player and its missile", Figures({{E1, 20, 28, 0, 7}}), 1},
      {"two extra colours in one cell, on different lines",
       Figures({{E1, 10, 14, 1, 3}, {E2, 12, 16, 4, 6}}), 2},
      {"9 colours in a row: four extra ones",
       Figures({{E1, 0, 7, 0, 7}, {E2, 12, 19, 0, 7}, {E3, 24, 31, 0, 3}, {E4, 38, 45, 2, 7}}), 4},
      {"figures beside the background in their cells: another register shows the background",
       [](int Cell, int Line, int X) -> std::uint8_t {
         if (X == 0 && Line > 0 && Line < 7 && Cell >= 10 && Cell <= 13)
           return E1;
         if (X == 0 && Line > 0 && Line < 7 && Cell >= 30 && Cell <= 33)
           return E2;
         if (X == 1)
           return P1;
         if (X == 2)
           return Cell % 2 == 0 ? P2 : P3;
         return B;
       },
       1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TBitmap Picture = RowsPicture(1, Case.Values);
    const TConversion C = Convert(Picture, {});
    const std::vector<std::uint8_t> Codes = Wanted(Picture);
    const TPlacement Placed = PlacePlayers(C.ScreenData(), Codes);
    EXPECT_TRUE(Placed.Match.Exact()) << Placed.Match.Matching << " of " << Placed.Match.Total;
    EXPECT_EQ(RenderedExact(Placed, Codes), Placed.Match.Matching);
    ASSERT_EQ(Placed.Rows.size(), 1u);
    EXPECT_GE(Placed.Rows[0].Channels.size(), Case.Players);
    EXPECT_FALSE(Placed.Data.Players.Empty());
  }
}

TEST(PlacePlayers, APictureThePlayfieldShowsStaysByteForByte) {
  const TBitmap Picture = RowsPicture(3, [](int Cell, int, int X) { return FiveColors(Cell, X); });
  const TConversion C = Convert(Picture, {});
  const TScreenData Data = C.ScreenData();
  const TPlacement Placed = PlacePlayers(Data, Wanted(Picture));
  EXPECT_TRUE(Placed.Match.Exact());
  EXPECT_TRUE(Placed.Rows.empty());
  EXPECT_TRUE(Placed.Data.Players.Empty());
  EXPECT_EQ(Placed.Data.Bitmap, Data.Bitmap);
  EXPECT_EQ(Placed.Data.Inverse, Data.Inverse);
  EXPECT_EQ(Placed.Data.Registers, Data.Registers);
  EXPECT_EQ(PlayersReportText(Placed.Rows), "");
}

// More colours than the playfield and four players show: no row loses more than the playfield
// alone, a row the playfield shows exactly is left alone, and the lost pixels are where the
// renderer shows them.
TEST(PlacePlayers, TooManyColoursLoseNoMoreThanThePlayfieldAlone) {
  const std::uint8_t Many[] = {B, P1, P2, P3, P4, E1, E2, E3, E4, E5, 0x2A, 0x4A, 0x6A};
  const TBitmap Picture =
      RowsPicture(2, [&](int Cell, int, int X) { return Many[(Cell * 4 + X) % 13]; });
  // The second row of the picture is replaced by one the playfield shows.
  TBitmap Mixed = Picture;
  for (int Y = 8; Y < 16; ++Y)
    for (int X = 0; X < atari::PictureWidth; ++X)
      Mixed.SetPixel(X, Y, ColorOf(X % 16 < 8 ? P1 : B));
  const TConversion C = Convert(Mixed, {});
  const TScreenData Data = C.ScreenData();
  const std::vector<std::uint8_t> Codes = Wanted(Mixed);
  const TPlacement Placed = PlacePlayers(Data, Codes);
  const TScreenMatch Alone = MatchCodes(RenderDataCodes(BuildAtariScreen(Data)), Codes, 16);
  EXPECT_FALSE(Placed.Match.Exact());
  EXPECT_GE(Placed.Match.Matching, Alone.Matching);
  EXPECT_EQ(RenderedExact(Placed, Codes), Placed.Match.Matching);
  for (const TLostLine& Lost : Placed.Match.Lost)
    EXPECT_LT(Lost.Line, 8) << "the second row is shown by the playfield";
  for (int Y = 8; Y < 16; ++Y)
    for (int Column = 0; Column < Columns; ++Column)
      EXPECT_EQ(Placed.Data.Bitmap[std::size_t(Y) * Columns + std::size_t(Column)],
                Data.Bitmap[std::size_t(Y) * Columns + std::size_t(Column)]);
}

// Every row in shades of its own, with extra colours on players: a row's first line asks for
// more writes than its blank holds. The viewer still shows every line in the colours the data
// files give it, and the pixels the placement counts in their own colour are those it shows.
TEST(PlacePlayers, TheViewerShowsEveryLineAsTheDataFilesSay) {
  constexpr int Rows = 3;
  TBitmap Picture(atari::PictureWidth, Rows * atari::LinesPerRow);
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Pixels; ++X) {
      // The figures move from row to row, the luminance steps, the hue stays.
      const int Step = 5 * (Y / atari::LinesPerRow);
      const TRowValues Row = Figures({{E1, Step % 8, Step % 8 + 5, 0, 7},
                                      {E2, 12 + Step % 6, 18 + Step % 6, 2, 7},
                                      {E3, 28 + Step % 7, 33 + Step % 7, 0, 5},
                                      {E4, 40 - Step % 5, 44 - Step % 5, 1, 7}});
      const std::uint8_t Value = Row(X / CellPixels, Y % atari::LinesPerRow, X % CellPixels);
      const int Shade = (Value & 0x0E) + 2 * (Y / atari::LinesPerRow);
      const TColor Color = ColorOf(std::uint8_t((Value & 0xF0) | (Shade & 0x0E)));
      Picture.SetPixel(2 * X, Y, Color);
      Picture.SetPixel(2 * X + 1, Y, Color);
    }
  const std::vector<std::uint8_t> Codes = Wanted(Picture);
  const TConversion C = Convert(Picture, {});
  ASSERT_TRUE(C.Complete());
  const TPlacement Placed = PlacePlayers(C.ScreenData(), Codes);
  ASSERT_FALSE(Placed.Data.Players.Empty());
  const TAtariScreen Screen = BuildAtariScreen(Placed.Data);
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
  EXPECT_EQ(Schedule.ExactLines, atari::Lines);
  std::vector<std::uint8_t> Shown = RenderViewerCodes(Screen, Schedule);
  Shown.resize(Codes.size());
  EXPECT_EQ(MatchCodes(Shown, Codes, Picture.Height()).Matching, Placed.Match.Matching);
  EXPECT_EQ(RenderedExact(Placed, Codes), Placed.Match.Matching);
}

TEST(PlacePlayers, TheReportNamesEachRowsPlayersColoursAndCells) {
  const TBitmap Picture = RowsPicture(1, Figures({{E1, 20, 28, 0, 7}}));
  const TPlacement Placed = PlacePlayers(Convert(Picture, {}).ScreenData(), Wanted(Picture));
  const std::string Report = PlayersReportText(Placed.Rows);
  EXPECT_NE(Report.find("Colours on players (P) and missiles (M), with their cells, in row:\r\n"),
            std::string::npos)
      << Report;
  EXPECT_NE(Report.find("00> P"), std::string::npos) << Report;
  EXPECT_NE(Report.find("=1A:"), std::string::npos) << Report;
}

TEST(PlaceMarkedColors, MarkedCellsShowTheirColourOnTheLinesThatHoldIt) {
  // Row 3: E1 on lines 2-4 of cells 5-8.
  const TBitmap Picture = RowsPicture(30, [](int, int, int) { return B; });
  std::vector<std::uint8_t> Reference = Wanted(Picture);
  for (int Y = 26; Y <= 28; ++Y)
    for (int X = 5 * CellPixels; X < 9 * CellPixels; ++X)
      Reference[std::size_t(Y) * Pixels + std::size_t(X)] = E1;
  const TMarkedPlacement Placed = PlaceMarkedColors({{3, E1, {8, 5, 6, 7}}}, Reference);
  EXPECT_TRUE(Placed.Unplaced.empty());
  ASSERT_EQ(Placed.Rows.size(), 1u);
  ASSERT_EQ(Placed.Rows[0].Channels.size(), 1u);
  EXPECT_EQ(Placed.Rows[0].Channels[0].PlayerCells, (std::vector<int>{5, 6, 7, 8}));
  for (int Y = 24; Y < 32; ++Y)
    for (int Cell = 0; Cell < Columns; ++Cell) {
      const auto Shown =
          PlayerColorAt(Placed.Layer.Lines[std::size_t(Y)], Placed.Layer.Priority, Cell, 0);
      const bool Expected = Y >= 26 && Y <= 28 && Cell >= 5 && Cell <= 8;
      EXPECT_EQ(Shown.has_value(), Expected) << "line " << Y << " cell " << Cell;
      if (Shown) {
        EXPECT_EQ(*Shown, E1);
      }
    }
}

TEST(PlaceMarkedColors, SaysWhichMarksFoundNoPlayerAndWhy) {
  const std::vector<std::uint8_t> Reference(std::size_t(atari::Lines) * Pixels, E1);
  const auto Cells = [](int First, int Last) {
    std::vector<int> List;
    for (int C = First; C <= Last; ++C)
      List.push_back(C);
    return List;
  };
  const TMarkedPlacement Placed = PlaceMarkedColors({{2, E1, Cells(0, 11)},
                                                     {2, E2, Cells(20, 31)},
                                                     {2, E3, Cells(40, 41)},
                                                     {4, E4, Cells(0, 47)}},
                                                    Reference);
  ASSERT_EQ(Placed.Unplaced.size(), 2u);
  // The narrowest first: E3 takes one player, E1 two, and E2 finds one left.
  EXPECT_EQ(Placed.Unplaced[0], "row 02: colour $36 marked in cells 20-31 was not placed: it "
                                "needs 2 players with their missiles, 1 left");
  EXPECT_EQ(Placed.Unplaced[1], "row 04: colour $76 marked in cells 0-47 was not placed: it "
                                "needs more than 4 players with their missiles, 4 left");
}

} // namespace
} // namespace quorvel
