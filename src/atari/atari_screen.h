#pragma once

#include "atari/screen_data.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel {

// The register that shows each of the data files' registers (0 COLBK .. 4 COLPF3) in one
// character row. A display program that builds its own character sets may put the colours of
// bit pairs 00, 01 and 10 in any order into COLBK, COLPF0 and COLPF1, row by row, by writing
// the pairs of its characters to match; pair 11 keeps COLPF2, and COLPF3 in inverse cells.
using TRowRegisters = std::array<std::uint8_t, atari::ColorRegisters>;
using TRegisterAssignment = std::array<TRowRegisters, atari::Rows>;

constexpr TRowRegisters SameRegisters = {0, 1, 2, 3, 4};
constexpr TRegisterAssignment SameRegistersEverywhere() {
  TRegisterAssignment Assignment{};
  for (TRowRegisters& Row : Assignment)
    Row = SameRegisters;
  return Assignment;
}

// The screen a character-mode display program shows: character sets built from the 4 x 8 cells,
// character codes (bit 7: inverse), the set of each row, and five colour tables (0 COLBK,
// 1 COLPF0, 2 COLPF1, 3 COLPF2, 4 COLPF3), 256 lines each as in the .col file. The sets and the
// tables follow the register assignment: where a row moves a colour to another register, its
// characters use that register's pair and that register's table holds the colour on the row's
// lines, so every pixel still shows the colour the data files give it.
struct TAtariScreen {
  std::vector<std::array<std::uint8_t, atari::SetBytes>> Sets;
  std::array<std::uint8_t, atari::Columns * atari::Rows> Codes{};
  std::array<std::uint8_t, atari::Rows> RowSet{};
  screen::TRegisterTables Registers{};
  int Lines = 0; // lines the bitmap file covers; rows below are black
  TRegisterAssignment RowRegisters = SameRegistersEverywhere();
  // As the data give them. A player shows through the register that shows the background
  // (COLBK), so a row with players keeps the data files' COLBK colour in COLBK.
  TPlayerLayer Players;
};

// A cell's 8 bytes, line 0 in the low byte: identical cells have identical keys.
using TCellKey = std::uint64_t;
using TRowCells = std::array<TCellKey, atari::Columns>;
// The character set each row uses, the rows going into the current set for as long as the
// cells they add still fit, then a new set starting.
std::array<std::uint8_t, atari::Rows> PackRowSets(const std::array<TRowCells, atari::Rows>& Cells);
// The distinct cells of one character set. A set holds at most atari::SetCharacters of them
// and a row adds at most a row's cells before a new set starts, so a small table with open
// addressing holds them: sets are asked about for every way a row is drawn.
class TCellSet {
public:
  bool Contains(TCellKey Key) const;
  // The cell's number in the order the set took its cells, and whether it is new to the set.
  std::pair<int, bool> Insert(TCellKey Key);
  void Clear();
  int Size() const { return FSize; }

private:
  static constexpr std::size_t Slots = 512;
  static_assert(Slots >= 2 * (atari::SetCharacters + atari::Columns), "room for a set and a row");
  std::size_t Find(TCellKey Key) const;
  std::array<TCellKey, Slots> FKeys{};
  std::array<bool, Slots> FUsed{};
  std::array<std::uint8_t, Slots> FNumber{};
  int FSize = 0;
};
// The same a row at a time, SetCells the cells of the current set: whether the row's cells
// no longer fit in it (never so for the first row), and the row added to the set it then uses.
bool StartsSet(const TCellSet& SetCells, const TRowCells& Cells);
void AddToSet(TCellSet& SetCells, const TRowCells& Cells, bool NewSet);
// The cells of Row in Data as its own registers show them.
TRowCells RowCells(const TScreenData& Data, int Row);

// The screen with each row's registers as given.
TAtariScreen BuildAtariScreen(const TScreenData& Data, const TRegisterAssignment& Assignment);
// The screen the viewer shows, with the registers ChooseRegisters gives each row.
TAtariScreen BuildAtariScreen(const TScreenData& Data);

} // namespace quorvel
