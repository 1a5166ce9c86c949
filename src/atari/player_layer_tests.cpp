#include "atari/player_layer.h"
#include "atari/register_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// Player 0 on cells 10-17 with bits 10100000 (cells 10 and 12), player 1 on cells 11-18 with
// all bits, missile 2 on cells 40-41 with its first bit only.
TPlayerLine SomePlayers() {
  TPlayerLine Line;
  Line.Colors = {0x46, 0x86, 0xC6, 0x0E};
  Line.PlayerBits = {0xA0, 0xFF, 0, 0};
  Line.PlayerCell = {10, 11, 0, 0};
  Line.MissileBits = {0, 0, 0x02, 0};
  Line.MissileCell = {0, 0, 40, 0};
  return Line;
}

TEST(PlayerLayer, ShowsTheFrontObjectWhereThePriorityLetsIt) {
  struct TCase {
    std::string Name;
    std::uint8_t Priority;
    int Cell, Register;
    int Shown; // -1: the playfield
  };
  const std::vector<TCase> Cases = {
      {"player 0's first bit, over the background", atari::PlayfieldOverPlayers, 10, atari::Colbk,
       0x46},
      {"a cell no object covers", atari::PlayfieldOverPlayers, 9, atari::Colbk, -1},
      {"player 0's clear bit lets player 1 show", atari::PlayfieldOverPlayers, 11, atari::Colbk,
       0x86},
      {"player 0 in front of player 1", atari::PlayfieldOverPlayers, 12, atari::Colbk, 0x46},
      {"player 1's last bit", atari::PlayfieldOverPlayers, 18, atari::Colbk, 0x86},
      {"past player 1", atari::PlayfieldOverPlayers, 19, atari::Colbk, -1},
      {"a missile's first bit, in its player's colour", atari::PlayfieldOverPlayers, 40,
       atari::Colbk, 0xC6},
      {"a missile's clear second bit", atari::PlayfieldOverPlayers, 41, atari::Colbk, -1},
      {"under COLPF0", atari::PlayfieldOverPlayers, 10, atari::Colpf0, -1},
      {"under COLPF2 with the playfield in front", atari::PlayfieldOverPlayers, 10, atari::Colpf2,
       -1},
      {"over COLPF2 with players in front of it", atari::PlayersOverPf23, 10, atari::Colpf2, 0x46},
      {"over COLPF3 (an inverse cell's pair 11)", atari::PlayersOverPf23, 10, atari::Colpf3, 0x46},
      {"still under COLPF1", atari::PlayersOverPf23, 10, atari::Colpf1, -1},
  };
  for (const TCase& C : Cases) {
    const auto Shown = PlayerColorAt(SomePlayers(), C.Priority, C.Cell, C.Register);
    EXPECT_EQ(Shown ? int(*Shown) : -1, C.Shown) << C.Name;
  }
}

TEST(PlayerLayer, APlayerPartlyOffThePlayfieldShowsItsVisibleBits) {
  TPlayerLine Line;
  Line.PlayerBits[3] = 0xFF;
  Line.PlayerCell[3] = 44; // cells 44-51: only 44-47 are on the playfield
  Line.Colors[3] = 0x34;
  EXPECT_TRUE(PlayerCovers(Line, 3, 47));
  EXPECT_FALSE(PlayerCovers(Line, 3, 43));
  EXPECT_EQ(atari::CellPosition(44), 208);
  Line.PlayerCell[3] = -6; // cells -6 to 1
  EXPECT_TRUE(PlayerCovers(Line, 3, 1));
  EXPECT_FALSE(PlayerCovers(Line, 3, 2));
}

TEST(PlayerLayer, EmptyOnlyWithoutBits) {
  TPlayerLayer Layer;
  EXPECT_TRUE(Layer.Empty());
  Layer.Lines[100].Colors[0] = 0x46; // a colour or a position alone shows nothing
  Layer.Lines[100].PlayerCell[0] = 5;
  EXPECT_TRUE(Layer.Empty());
  Layer.Lines[239].MissileBits[3] = 0x01;
  EXPECT_FALSE(Layer.Empty());
}

// A screen of background with one COLPF0 cell per row, and player 0 over cells 4-11 of line
// 20: where the background shows, the player's colour, in the decoded screen and in the
// viewer's; the COLPF0 cell stays in front.
TEST(PlayerLayer, TheScreenShowsItsPlayersUnderThePlayfield) {
  TScreenData Data;
  Data.Lines = atari::Lines;
  for (int Y = 0; Y < atari::Lines; ++Y) {
    Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + 5] = 0x55; // cell 5: pairs 01
    Data.Registers[std::size_t(atari::Colbk) * screen::RegisterTableSize + std::size_t(Y)] = 0x00;
    Data.Registers[std::size_t(atari::Colpf0) * screen::RegisterTableSize + std::size_t(Y)] = 0x28;
  }
  Data.Players.Lines[20].PlayerBits[0] = 0xFF;
  Data.Players.Lines[20].PlayerCell[0] = 4;
  Data.Players.Lines[20].Colors[0] = 0x94;
  const TAtariScreen Screen = BuildAtariScreen(Data);
  for (const std::vector<std::uint8_t>& Codes :
       {RenderDataCodes(Screen), RenderViewerCodes(Screen, ScheduleRegisters(Screen))}) {
    const auto At = [&](int X, int Y) { return int(Codes[std::size_t(Y) * atari::Pixels + X]); };
    EXPECT_EQ(At(4 * 4, 20), 0x94);      // cell 4, background: the player
    EXPECT_EQ(At(5 * 4 + 1, 20), 0x28);  // cell 5, COLPF0: the playfield
    EXPECT_EQ(At(11 * 4 + 3, 20), 0x94); // the player's last cell
    EXPECT_EQ(At(12 * 4, 20), 0x00);     // past it
    EXPECT_EQ(At(4 * 4, 21), 0x00);      // the next line has no player
  }
  // The row with the player keeps its background in COLBK, whatever order would save writes.
  EXPECT_EQ(Screen.RowRegisters[2][atari::Colbk], atari::Colbk);
}

} // namespace
} // namespace quorvel
