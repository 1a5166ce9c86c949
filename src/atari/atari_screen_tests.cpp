#include "atari/atari_screen.h"
#include "atari/register_schedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

// The register a pixel shows, read straight from the data files.
int DataRegister(const TScreenData& Data, int X, int Y) {
  if (Y >= Data.Lines)
    return 0;
  const int Pair = (Data.Bitmap[std::size_t(Y) * 48 + std::size_t(X / 4)] >> (6 - 2 * (X % 4))) & 3;
  if (Pair != 3)
    return Pair;
  return (Data.Inverse[std::size_t(Y / 8) * 48 + std::size_t(X / 4)] & 0x80) != 0 ? 4 : 3;
}

struct TScreenCase {
  std::string Name;
  int Lines;
  std::function<std::uint8_t(int Y, int Column)> Byte; // the bitmap
  std::function<bool(int Row, int Column)> Inverse;
  std::size_t Sets;
};

std::vector<TScreenCase> ScreenCases() {
  // Every cell of the screen different from every other: 48 new characters a row.
  auto Distinct = [](int Y, int Column) {
    const int Cell = (Y / 8) * 48 + Column;
    return std::uint8_t(Y % 8 < 2 ? Cell >> (8 * (Y % 8)) : (Cell * 37 + Y) & 0xFF);
  };
  auto Random = [](int Y, int Column) {
    std::mt19937 R(std::uint32_t(Y * 48 + Column));
    return std::uint8_t(R());
  };
  // Cells out of a pool of 160, each row taking its own: rows share some cells with the rows
  // before them, so a new set also needs cells the last set already had.
  auto Pooled = [](int Y, int Column) {
    std::mt19937 R(std::uint32_t((Y / 8) * 48 + Column));
    const int Cell = int(R() % 160);
    return std::uint8_t(Y % 8 == 0 ? Cell : Y % 8 == 1 ? Cell >> 4 : 0);
  };
  return {
      {"one pattern everywhere", 240, [](int, int) { return std::uint8_t(0x1B); },
       [](int Row, int Column) { return (Row + Column) % 3 == 0; }, 1},
      {"a new cell everywhere: a set every two rows", 240, Distinct,
       [](int Row, int) { return Row % 2 == 0; }, 15},
      {"after Analyze BMP: the last row is black", 232, Random,
       [](int Row, int Column) { return Column % (Row + 2) == 0; }, 15},
      {"nothing converted", 0, Random, [](int, int) { return true; }, 1},
      {"cells out of a pool: rows share some", 240, Pooled,
       [](int, int Column) { return Column % 5 == 0; }, 7},
      {"a few cells repeated over the rows", 240,
       [](int Y, int Column) { return std::uint8_t((Column % 6) * 40 + Y % 8); },
       [](int, int Column) { return Column % 4 == 1; }, 1},
  };
}

TScreenData MakeData(const TScreenCase& Case) {
  TScreenData Data;
  Data.Lines = Case.Lines;
  for (int Y = 0; Y < 240; ++Y)
    for (int Column = 0; Column < 48; ++Column)
      Data.Bitmap[std::size_t(Y) * 48 + std::size_t(Column)] = Case.Byte(Y, Column);
  for (int Row = 0; Row < 30; ++Row)
    for (int Column = 0; Column < 48; ++Column)
      Data.Inverse[std::size_t(Row) * 48 + std::size_t(Column)] =
          Case.Inverse(Row, Column) ? 0x80 : 0;
  for (std::size_t I = 0; I < Data.Registers.size(); ++I)
    Data.Registers[I] = std::uint8_t(I * 7 + 3);
  return Data;
}

TEST(AtariScreen, ShowsEveryPixelAsTheDataFiles) {
  for (const TScreenCase& Case : ScreenCases()) {
    SCOPED_TRACE(Case.Name);
    const TScreenData Data = MakeData(Case);
    const TAtariScreen Screen = BuildAtariScreen(Data);
    EXPECT_EQ(Screen.Sets.size(), Case.Sets);
    int Wrong = 0;
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 192; ++X)
        Wrong +=
            ShownRegister(Screen, X, Y) !=
                    Screen.RowRegisters[std::size_t(Y / 8)][std::size_t(DataRegister(Data, X, Y))]
                ? 1
                : 0;
    EXPECT_EQ(Wrong, 0);

    const std::vector<std::uint8_t> Codes = RenderDataCodes(Screen);
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 192; X += 17) {
        const int R = DataRegister(Data, X, Y);
        const std::uint8_t Expected = Y < Case.Lines ? Data.Registers[std::size_t(R) * 256 + Y] : 0;
        ASSERT_EQ(Codes[std::size_t(Y) * 192 + X], Expected) << X << "," << Y;
      }
  }
}

TEST(AtariScreen, IdenticalCellsShareACharacterAndSetsSwitchBetweenRows) {
  for (const TScreenCase& Case : ScreenCases()) {
    SCOPED_TRACE(Case.Name);
    const TScreenData Data = MakeData(Case);
    const TAtariScreen Screen = BuildAtariScreen(Data);
    // The rows' cells alone tell where the sets switch, as a schedule of rows drawn one at a
    // time learns it.
    std::array<TRowCells, 30> Cells{};
    for (int Row = 0; Row < 30; ++Row)
      Cells[std::size_t(Row)] = RowCells(Data, Row);
    EXPECT_EQ(PackRowSets(Cells), BuildAtariScreen(Data, SameRegistersEverywhere()).RowSet);
    for (int Row = 0; Row < 30; ++Row) {
      if (Row > 0) { // sets follow each other down the screen
        EXPECT_LE(Screen.RowSet[Row] - Screen.RowSet[Row - 1], 1);
      }
      const auto& Set = Screen.Sets[Screen.RowSet[Row]];
      for (int Column = 0; Column < 48; ++Column) {
        const std::uint8_t Code = Screen.Codes[std::size_t(Row) * 48 + std::size_t(Column)];
        // Rows below the converted lines are blank, not inverse.
        if (Row * 8 >= Case.Lines) {
          EXPECT_EQ(Code & 0x80, 0);
          for (int Line = 0; Line < 8; ++Line)
            EXPECT_EQ(Set[std::size_t(Code & 0x7F) * 8 + std::size_t(Line)], 0);
        }
      }
    }
    // Within a set, two characters never hold the same cell.
    for (const auto& Set : Screen.Sets) {
      std::set<std::uint64_t> Cells;
      int Used = 0;
      for (int Row = 0; Row < 30; ++Row)
        if (&Screen.Sets[Screen.RowSet[Row]] == &Set)
          for (int Column = 0; Column < 48; ++Column)
            Used = std::max(Used,
                            (Screen.Codes[std::size_t(Row) * 48 + std::size_t(Column)] & 0x7F) + 1);
      for (int C = 0; C < Used; ++C) {
        std::uint64_t Cell = 0;
        for (int Line = 0; Line < 8; ++Line)
          Cell = Cell << 8 | Set[std::size_t(C) * 8 + std::size_t(Line)];
        EXPECT_TRUE(Cells.insert(Cell).second) << "character " << C;
      }
    }
  }
}

// A row's colours of pairs 00, 01 and 10 go to whichever of COLBK, COLPF0 and COLPF1 saves
// writes where the row starts; pair 11 keeps COLPF2 and COLPF3. Where every row brings new
// values for COLPF2 and COLPF3 and turns the other three around, the data files' own registers
// need five writes where a row starts, more than fit, and the moved ones two.
// A full set's cells, keys that differ only in their high bytes among them (the table hashes
// them apart), each numbered in the order it came and known again; a cleared set knows none.
TEST(AtariScreen, CellSetNumbersCellsInTheOrderTheyCame) {
  TCellSet Set;
  std::vector<TCellKey> Keys;
  std::mt19937_64 Random(7);
  for (int N = 0; N < atari::SetCharacters; ++N)
    Keys.push_back(N % 2 == 0 ? TCellKey(N) << 56 : Random());
  for (std::size_t N = 0; N < Keys.size(); ++N)
    EXPECT_EQ(Set.Insert(Keys[N]), std::make_pair(int(N), true));
  for (std::size_t N = 0; N < Keys.size(); ++N) {
    EXPECT_TRUE(Set.Contains(Keys[N]));
    EXPECT_EQ(Set.Insert(Keys[N]), std::make_pair(int(N), false));
  }
  EXPECT_EQ(Set.Size(), atari::SetCharacters);
  EXPECT_FALSE(Set.Contains(TCellKey(1) << 56));
  Set.Clear();
  EXPECT_EQ(Set.Size(), 0);
  EXPECT_FALSE(Set.Contains(Keys[0]));
  EXPECT_EQ(Set.Insert(Keys[5]), std::make_pair(0, true));
}

TEST(AtariScreen, KeepsAColourInItsRegisterFromRowToRow) {
  TScreenData Data;
  Data.Lines = 240;
  std::mt19937 R(5);
  for (auto& Byte : Data.Bitmap)
    Byte = std::uint8_t(R());
  for (auto& Cell : Data.Inverse)
    Cell = R() % 2 ? 0x80 : 0;
  const std::uint8_t Three[3] = {0x24, 0x86, 0xC8};
  for (int Y = 0; Y < 240; ++Y) {
    const int Row = Y / 8;
    for (int Pair = 0; Pair < 3; ++Pair)
      Data.Registers[std::size_t(Pair) * 256 + std::size_t(Y)] = Three[(Pair + Row) % 3];
    Data.Registers[3 * 256 + std::size_t(Y)] = std::uint8_t(0x10 + 4 * Row);
    Data.Registers[4 * 256 + std::size_t(Y)] = std::uint8_t(0x90 + 4 * Row);
  }
  const TAtariScreen Same = BuildAtariScreen(Data, SameRegistersEverywhere());
  EXPECT_LE(ScheduleRegisters(Same).ExactLines, 240 - 29);

  const TAtariScreen Screen = BuildAtariScreen(Data);
  const TRegisterSchedule S = ScheduleRegisters(Screen);
  EXPECT_EQ(S.ExactLines, 240);
  for (int Y = 8; Y < 240; Y += 8) {
    EXPECT_LE(S.Writes[std::size_t(Y)].Before.size(), 3u) << "line " << Y;
    for (int Register = 0; Register < 3; ++Register)
      EXPECT_EQ(S.Values[std::size_t(Y)][std::size_t(Register)],
                S.Values[std::size_t(Y - 1)][std::size_t(Register)]);
  }
  for (const TRowRegisters& Row : Screen.RowRegisters) {
    EXPECT_EQ(std::set<int>(Row.begin(), Row.begin() + 3), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(Row[3], 3);
    EXPECT_EQ(Row[4], 4);
  }
  // Every pixel still shows the colour the data files give it.
  const std::vector<std::uint8_t> Codes = RenderDataCodes(Screen);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 192; ++X)
      ASSERT_EQ(Codes[std::size_t(Y) * 192 + std::size_t(X)],
                Data.Registers[std::size_t(DataRegister(Data, X, Y)) * 256 + std::size_t(Y)])
          << X << "," << Y;
}

// The viewer's picture differs from the data files' exactly where the schedule defers.
TEST(AtariScreen, ViewerCodesDifferOnlyWhereAChangeWaits) {
  const TScreenCase Case = ScreenCases()[2];
  TScreenData Data = MakeData(Case);
  const TAtariScreen Screen = BuildAtariScreen(Data);
  const TRegisterSchedule S = ScheduleRegisters(Screen);
  EXPECT_LT(S.ExactLines, 240); // every register changes on every line: more than fits
  const std::vector<std::uint8_t> Viewer = RenderViewerCodes(Screen, S);
  const std::vector<std::uint8_t> Files = RenderDataCodes(Screen);
  int ExactLines = 0;
  for (int Y = 0; Y < 240; ++Y) {
    bool Exact = true;
    for (int X = 0; X < 192; ++X) {
      const std::size_t I = std::size_t(Y) * 192 + std::size_t(X);
      const int R = ShownRegister(Screen, X, Y);
      EXPECT_EQ(Viewer[I], S.Values[Y][R]);
      Exact = Exact && Viewer[I] == (Files[I] & 0xFE);
    }
    ExactLines += Exact ? 1 : 0;
  }
  EXPECT_EQ(ExactLines, S.ExactLines);
}

} // namespace
} // namespace quorvel
