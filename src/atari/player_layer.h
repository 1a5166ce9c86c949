#pragma once

// Players and missiles under the playfield: the colours a line shows beyond the five of its
// colour registers. At quadruple width one player bit is four colour clocks, exactly one mode-4
// character cell, so a player covers 8 cells of a line and a missile 2; with single-line
// resolution every line of every player has its own byte, so shapes cost no CPU time. Colours
// and positions are registers, written between lines under the same budget as the playfield's.

#include "atari/hardware.h"

#include <array>
#include <cstdint>
#include <optional>

namespace quorvel {

namespace atari {

constexpr int Players = 4, Missiles = 4;
constexpr int PlayerCells = 8;  // a player's 8 bits at quadruple width, one cell each
constexpr int MissileCells = 2; // a missile's 2 bits at quadruple width
// The horizontal position (HPOSP0-3, HPOSM0-3) of the wide playfield's cell 0; cell c starts 4
// colour clocks later for each cell.
constexpr int FirstCellPosition = 32;
constexpr int CellPosition(int Cell) {
  return FirstCellPosition + 4 * Cell;
}
// PRIOR values the layer uses. With the playfield above the players, a player shows only
// where the playfield shows its background (COLBK); with the second, also over COLPF2 and
// COLPF3 (pair 11), still under COLPF0 and COLPF1. Player 0 and missile 0 are in front of
// player 1 and missile 1, and so on.
constexpr std::uint8_t PlayfieldOverPlayers = 0x04;
constexpr std::uint8_t PlayersOverPf23 = 0x08;

namespace reg {
constexpr std::uint16_t HPOSP0 = 0xD000, HPOSM0 = 0xD004, SIZEP0 = 0xD008, SIZEM = 0xD00C;
constexpr std::uint16_t GRAFP0 = 0xD00D, GRAFM = 0xD011;
constexpr std::uint16_t COLPM0 = 0xD012, PRIOR = 0xD01B, GRACTL = 0xD01D, PMBASE = 0xD407;
} // namespace reg

} // namespace atari

// One line of the layer: each player's colour (shared with its missile; bit 0 clear), each
// player's and missile's bits, and the cell under each one's first bit. A player's bit 7 shows
// on cell PlayerCell, bit 6 on the next, and so on; a missile's bit 1 on MissileCell, bit 0 on
// the next. Cells outside 0-47 are off the playfield; a position is atari::CellPosition(cell),
// which must lie in 0-255.
struct TPlayerLine {
  std::array<std::uint8_t, atari::Players> Colors{};
  std::array<std::uint8_t, atari::Players> PlayerBits{};
  std::array<int, atari::Players> PlayerCell{};
  std::array<std::uint8_t, atari::Missiles> MissileBits{};
  std::array<int, atari::Missiles> MissileCell{};
  // Whether player P (0-3) or its missile, or any of them, has a bit set on the line: a line
  // without shows nothing of them, whatever their colours and positions.
  bool Shows(int P) const;
  bool ShowsAny() const;
  bool operator==(const TPlayerLine&) const = default;
};

// The players and missiles of a whole screen, line by line. Empty (no bit set on any line) is a
// screen without them: the viewer then leaves player/missile DMA off and keeps the playfield's
// whole budget.
struct TPlayerLayer {
  std::uint8_t Priority = atari::PlayfieldOverPlayers;
  std::array<TPlayerLine, atari::Lines> Lines{};
  bool Empty() const;
  // Whether any line of character row Row (0-29) shows a player or missile.
  bool RowShowsAny(int Row) const;
  bool operator==(const TPlayerLayer&) const = default;
};

// Whether player P (0-3) or its missile covers cell Cell (0-47) of Line.
bool PlayerCovers(const TPlayerLine& Line, int P, int Cell);

// The front player (0-3) whose player or missile covers cell Cell of Line, -1 for none.
int FrontPlayer(const TPlayerLine& Line, int Cell);
// The same for every cell of Line at once.
std::array<std::int8_t, atari::Columns> FrontPlayers(const TPlayerLine& Line);
// Whether the priority lets players and missiles show over register Register.
bool PlayersOver(std::uint8_t Priority, int Register);
// The colour a line shows at cell Cell where the playfield shows register Register
// (atari::Colbk .. atari::Colpf3), if a player or missile shows there: the front one covering
// the cell, where the priority lets it over that register. No value: the playfield shows.
std::optional<std::uint8_t> PlayerColorAt(const TPlayerLine& Line, std::uint8_t Priority, int Cell,
                                          int Register);
// The same as the number of the player (0-3) whose colour shows there, -1 for the playfield.
int PlayerAt(const TPlayerLine& Line, std::uint8_t Priority, int Cell, int Register);

} // namespace quorvel
