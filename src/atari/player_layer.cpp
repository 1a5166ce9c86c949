/*
 * Answers, for one line of players and missiles, which cells each one covers and whose colour
 * shows over a given playfield register. Coverage comes from each object's bits, offset from its
 * first cell. Where several cover a cell, the lowest-numbered player wins, both in FrontPlayer's
 * search and in FrontPlayers' back-to-front drawing. PlayerColorAt chains PlayersOver, FrontPlayer
 * and the line's colours. Empty and RowShowsAny look only at bits, never at colours or positions.
 */
#include "atari/player_layer.h"

namespace quorvel {

bool TPlayerLine::Shows(int P) const {
  // Only a missile's two low bits count, the same two that PlayerCovers reads.
  return PlayerBits[std::size_t(P)] != 0 || (MissileBits[std::size_t(P)] & 3) != 0;
}

bool TPlayerLine::ShowsAny() const {
  for (int P = 0; P < atari::Players; ++P)
    if (Shows(P))
      return true;
  return false;
}

bool TPlayerLayer::Empty() const {
  for (const TPlayerLine& Line : Lines)
    if (Line.ShowsAny())
      return false;
  return true;
}

bool TPlayerLayer::RowShowsAny(int Row) const {
  for (int L = 0; L < atari::LinesPerRow; ++L)
    if (Lines[std::size_t(Row * atari::LinesPerRow + L)].ShowsAny())
      return true;
  return false;
}

bool PlayerCovers(const TPlayerLine& Line, int P, int Cell) {
  // Offset from the player's first cell: with PlayerCell 10 and bits $A0, cell 12 gives bit 2 and
  // mask $20, so it is covered; cell 11 gives mask $40, so it is not. Offsets below 0 or from 8 up
  // lie outside the player.
  const int PlayerBit = Cell - Line.PlayerCell[std::size_t(P)];
  if (PlayerBit >= 0 && PlayerBit < atari::PlayerCells &&
      (Line.PlayerBits[std::size_t(P)] & (0x80 >> PlayerBit)) != 0)
    return true;
  const int MissileBit = Cell - Line.MissileCell[std::size_t(P)];
  return MissileBit >= 0 && MissileBit < atari::MissileCells &&
         (Line.MissileBits[std::size_t(P)] & (0x02 >> MissileBit)) != 0;
}

int FrontPlayer(const TPlayerLine& Line, int Cell) {
  // Searching upwards from player 0 returns the front one, so a lower number hides a higher one
  // wherever both cover the cell.
  for (int P = 0; P < atari::Players; ++P)
    if (PlayerCovers(Line, P, Cell))
      return P;
  return -1;
}

std::array<std::int8_t, atari::Columns> FrontPlayers(const TPlayerLine& Line) {
  std::array<std::int8_t, atari::Columns> Front;
  Front.fill(-1);
  // The lower numbers are in front: drawn last.
  for (int P = atari::Players - 1; P >= 0; --P) {
    const std::size_t Index = std::size_t(P);
    // Cells outside 0-47 are skipped, so a player partly off the playfield still marks its visible
    // bits.
    for (int Bit = 0; Bit < atari::PlayerCells; ++Bit)
      if (const int Cell = Line.PlayerCell[Index] + Bit;
          (Line.PlayerBits[Index] & (0x80 >> Bit)) != 0 && Cell >= 0 && Cell < atari::Columns)
        Front[std::size_t(Cell)] = std::int8_t(P);
    for (int Bit = 0; Bit < atari::MissileCells; ++Bit)
      if (const int Cell = Line.MissileCell[Index] + Bit;
          (Line.MissileBits[Index] & (0x02 >> Bit)) != 0 && Cell >= 0 && Cell < atari::Columns)
        Front[std::size_t(Cell)] = std::int8_t(P);
  }
  return Front;
}

bool PlayersOver(std::uint8_t Priority, int Register) {
  // COLBK always lets players through. COLPF2 and COLPF3 do only when Priority has PlayersOverPf23
  // set, and COLPF0 and COLPF1 never do.
  return Register == atari::Colbk || ((Priority & atari::PlayersOverPf23) != 0 &&
                                      (Register == atari::Colpf2 || Register == atari::Colpf3));
}

int PlayerAt(const TPlayerLine& Line, std::uint8_t Priority, int Cell, int Register) {
  return PlayersOver(Priority, Register) ? FrontPlayer(Line, Cell) : -1;
}

std::optional<std::uint8_t> PlayerColorAt(const TPlayerLine& Line, std::uint8_t Priority, int Cell,
                                          int Register) {
  const int P = PlayerAt(Line, Priority, Cell, Register);
  if (P < 0)
    return std::nullopt;
  return Line.Colors[std::size_t(P)];
}

} // namespace quorvel
