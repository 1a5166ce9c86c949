#include "atari/atari_screen.h"

#include "atari/register_schedule.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {

namespace {

using TByteMap = std::array<std::uint8_t, 256>;

// A byte of four pixels with each pair moved to the register the row gives its colour.
TByteMap PairMap(const TRowRegisters& Registers) {
  TByteMap Map{};
  for (int Byte = 0; Byte < 256; ++Byte) {
    int Moved = 0;
    for (int Shift = 0; Shift < 8; Shift += 2) {
      const int Pair = (Byte >> Shift) & 3;
      Moved |= (Pair == 3 ? 3 : Registers[std::size_t(Pair)]) << Shift;
    }
    Map[std::size_t(Byte)] = std::uint8_t(Moved);
  }
  return Map;
}

TCellKey CellKey(const TScreenData& Data, int Lines, int Row, int Column, const TByteMap& Map) {
  TCellKey Key = 0;
  for (int Line = 0; Line < screen::LinesPerRow; ++Line) {
    const int Y = Row * screen::LinesPerRow + Line;
    // Lines the bitmap file does not cover are blank, whatever the buffer holds.
    const std::uint8_t Byte =
        Y < Lines ? Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + std::size_t(Column)] : 0;
    Key |= TCellKey(Map[Byte]) << (8 * Line);
  }
  return Key;
}

} // namespace

bool StartsSet(const std::unordered_set<TCellKey>& SetCells, const TRowCells& Cells) {
  // Asked for every way of drawing a row: no allocation.
  std::array<TCellKey, atari::Columns> Added;
  std::size_t N = 0;
  for (TCellKey Key : Cells)
    if (!SetCells.contains(Key) &&
        std::find(Added.begin(), Added.begin() + N, Key) == Added.begin() + N)
      Added[N++] = Key;
  return SetCells.size() + N > atari::SetCharacters;
}

void AddToSet(std::unordered_set<TCellKey>& SetCells, const TRowCells& Cells, bool NewSet) {
  // A new set holds every cell of the row, those the last one had as well.
  if (NewSet)
    SetCells.clear();
  SetCells.insert(Cells.begin(), Cells.end());
}

std::array<std::uint8_t, atari::Rows> PackRowSets(const std::array<TRowCells, atari::Rows>& Cells) {
  // Growing a run of rows never shrinks the cells it needs, so taking each set as far as it
  // goes gives the fewest sets, and so the fewest switches, of any split into runs. Two rows
  // are 96 cells at most: every set holds at least two rows.
  std::array<std::uint8_t, atari::Rows> RowSet{};
  std::unordered_set<TCellKey> Characters;
  int Set = 0;
  for (int Row = 0; Row < atari::Rows; ++Row) {
    const bool NewSet = Row > 0 && StartsSet(Characters, Cells[std::size_t(Row)]);
    if (NewSet)
      ++Set;
    AddToSet(Characters, Cells[std::size_t(Row)], NewSet);
    RowSet[std::size_t(Row)] = std::uint8_t(Set);
  }
  return RowSet;
}

TRowCells RowCells(const TScreenData& Data, int Row) {
  TRowCells Cells{};
  // Made once: the row schedule asks for a row's cells for every way of drawing it.
  static const TByteMap Same = PairMap(SameRegisters);
  for (int Column = 0; Column < atari::Columns; ++Column)
    Cells[std::size_t(Column)] =
        CellKey(Data, std::clamp(Data.Lines, 0, atari::Lines), Row, Column, Same);
  return Cells;
}

TAtariScreen BuildAtariScreen(const TScreenData& Data) {
  return BuildAtariScreen(Data, ChooseRegisters(Data));
}

TAtariScreen BuildAtariScreen(const TScreenData& Data, const TRegisterAssignment& Assignment) {
  TAtariScreen Screen;
  Screen.Lines = std::clamp(Data.Lines, 0, atari::Lines);
  Screen.RowRegisters = Assignment;
  Screen.Players = Data.Players;
  for (int Y = 0; Y < Screen.Lines; ++Y)
    for (int Table = 0; Table < screen::RegisterTables; ++Table) {
      const int Register = Assignment[std::size_t(Y / screen::LinesPerRow)][std::size_t(Table)];
      Screen.Registers[std::size_t(Register) * screen::RegisterTableSize + std::size_t(Y)] =
          Data.Registers[std::size_t(Table) * screen::RegisterTableSize + std::size_t(Y)];
    }

  std::array<TRowCells, atari::Rows> Keys{};
  for (int Row = 0; Row < atari::Rows; ++Row) {
    const TByteMap Map = PairMap(Assignment[std::size_t(Row)]);
    for (int Column = 0; Column < atari::Columns; ++Column)
      Keys[Row][Column] = CellKey(Data, Screen.Lines, Row, Column, Map);
  }

  Screen.RowSet = PackRowSets(Keys);
  std::unordered_map<TCellKey, std::uint8_t> Characters;
  for (int Row = 0; Row < atari::Rows; ++Row) {
    if (Row == 0 || Screen.RowSet[std::size_t(Row)] != Screen.RowSet[std::size_t(Row - 1)]) {
      Screen.Sets.emplace_back();
      Screen.Sets.back().fill(0);
      Characters.clear();
    }
    auto& Set = Screen.Sets.back();
    for (int Column = 0; Column < atari::Columns; ++Column) {
      const TCellKey Key = Keys[Row][Column];
      auto [It, New] = Characters.try_emplace(Key, std::uint8_t(Characters.size()));
      if (New)
        for (int Line = 0; Line < screen::LinesPerRow; ++Line)
          Set[std::size_t(It->second) * 8 + std::size_t(Line)] = std::uint8_t(Key >> (8 * Line));
      const std::size_t Cell = std::size_t(Row) * atari::Columns + std::size_t(Column);
      const bool Inverse = Row * screen::LinesPerRow < Screen.Lines &&
                           (Data.Inverse[Cell] & screen::InverseCell) != 0;
      Screen.Codes[Cell] = std::uint8_t(It->second | (Inverse ? screen::InverseCell : 0));
    }
  }
  return Screen;
}

} // namespace quorvel
