#include "atari/viewer_xex.h"

#include "atari/atari_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

namespace quorvel {
namespace {

// The load segments of a binary-load file by start address; fails on a malformed file.
std::map<int, std::vector<std::uint8_t>> Segments(const std::vector<std::uint8_t>& Xex) {
  std::map<int, std::vector<std::uint8_t>> Out;
  EXPECT_GE(Xex.size(), 2u);
  EXPECT_EQ(Xex[0], 0xFF);
  EXPECT_EQ(Xex[1], 0xFF);
  std::size_t At = 2;
  while (At + 4 <= Xex.size()) {
    const int Start = Xex[At] | Xex[At + 1] << 8, End = Xex[At + 2] | Xex[At + 3] << 8;
    EXPECT_LE(Start, End);
    const std::size_t Size = std::size_t(End - Start + 1);
    EXPECT_LE(At + 4 + Size, Xex.size());
    if (At + 4 + Size > Xex.size())
      break;
    Out[Start] = {Xex.begin() + std::ptrdiff_t(At + 4),
                  Xex.begin() + std::ptrdiff_t(At + 4 + Size)};
    At += 4 + Size;
  }
  EXPECT_EQ(At, Xex.size());
  return Out;
}

// The stores the per-line code makes, in order, read by running it: from the WSYNC that
// follows the wait for scanline 6 up to the jump back to vertical blank. Only immediate loads
// and absolute stores may appear there.
std::vector<std::pair<int, int>> LineStores(const std::vector<std::uint8_t>& Program) {
  const std::vector<std::uint8_t> Sync = {0xAD, 0x0B, 0xD4, 0xC9, 0x03, 0xD0};
  auto It = std::search(Program.begin(), Program.end(), Sync.begin(), Sync.end());
  EXPECT_NE(It, Program.end());
  std::size_t At = std::size_t(It - Program.begin()) + Sync.size() + 1;
  std::vector<std::pair<int, int>> Stores;
  int A = 0, X = 0, Y = 0;
  while (At + 2 < Program.size()) {
    const int Operand = Program[At + 1], Address = Program[At + 1] | Program[At + 2] << 8;
    switch (Program[At]) {
    case 0xA9:
      A = Operand;
      At += 2;
      continue;
    case 0xA2:
      X = Operand;
      At += 2;
      continue;
    case 0xA0:
      Y = Operand;
      At += 2;
      continue;
    case 0x8D:
      Stores.push_back({Address, A});
      break;
    case 0x8E:
      Stores.push_back({Address, X});
      break;
    case 0x8C:
      Stores.push_back({Address, Y});
      break;
    case 0x4C:
      return Stores;
    default:
      ADD_FAILURE() << "unexpected opcode " << int(Program[At]);
      return Stores;
    }
    At += 3;
  }
  ADD_FAILURE() << "no jump back at the end";
  return Stores;
}

// What the code must store: WSYNC before every line but a row's second (the first line's DMA
// holds the CPU to its end), then the line's writes, a row's first line always four of them.
// With the players' DMA a row's first line makes three of its own and then the second line's
// first, which lands after it.
std::vector<std::pair<int, int>> ExpectedStores(const TRegisterSchedule& S, int SetsAt,
                                                bool PlayerDma = false) {
  const int Registers[18] = {0xD01A, 0xD016, 0xD017, 0xD018, 0xD019, 0xD409,
                             0xD012, 0xD013, 0xD014, 0xD015, 0xD000, 0xD001,
                             0xD002, 0xD003, 0xD004, 0xD005, 0xD006, 0xD007};
  const auto Store = [&](const TRegisterWrite& W) {
    return std::pair<int, int>{Registers[W.Register],
                               W.Register == atari::Chbase ? (SetsAt >> 8) + 4 * W.Value : W.Value};
  };
  std::vector<std::pair<int, int>> Stores = {{0xD40A, 0}}; // the sync's own WSYNC
  for (int Y = 0; Y < 240; ++Y) {
    const auto& Writes = S.Writes[std::size_t(Y)].Before;
    const std::pair<int, int> Unchanged = {0xD01A, S.Values[std::size_t(Y)][0]};
    if (Y % 8 != 1)
      Stores.push_back({0xD40A, 0});
    for (std::size_t I = PlayerDma && Y % 8 == 1 ? 1 : 0; I < Writes.size(); ++I)
      Stores.push_back(Store(Writes[I]));
    for (std::size_t I = Writes.size(); Y % 8 == 0 && I < (PlayerDma ? 3u : 4u); ++I)
      Stores.push_back(Unchanged);
    if (PlayerDma && Y % 8 == 0) {
      const auto& Next = S.Writes[std::size_t(Y + 1)].Before;
      Stores.push_back(Next.empty() ? Unchanged : Store(Next[0]));
    }
  }
  return Stores;
}

struct TXexCase {
  std::string Name;
  int Lines;
  std::uint32_t Seed; // 0: one plain cell everywhere, colours steady
};

TScreenData MakeData(const TXexCase& Case) {
  TScreenData Data;
  Data.Lines = Case.Lines;
  std::mt19937 R(Case.Seed);
  for (auto& Byte : Data.Bitmap)
    Byte = Case.Seed != 0 ? std::uint8_t(R()) : 0x1B;
  for (auto& Cell : Data.Inverse)
    Cell = Case.Seed != 0 && R() % 2 ? 0x80 : 0;
  for (auto& Value : Data.Registers)
    Value = Case.Seed != 0 ? std::uint8_t(R()) : 0x46;
  return Data;
}

// Where everything is loaded: NAME.asm's block from its 4 KB boundary, the display list the
// program points ANTIC at on the 1 KB boundary after the last set, the code after it, all clear
// of the OS's screen, and RUNAD at the code. The worst case (a set every two rows, every
// register changing on every line) still leaves room.
TEST(ViewerXex, LoadsEverythingInPlaceAndStoresWhatTheScheduleSays) {
  const std::vector<TXexCase> Cases = {
      {"steady one-cell screen", 240, 0},
      {"noise: fifteen sets, the most code", 240, 7},
      {"after Analyze BMP", 232, 9},
  };
  for (const TXexCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TAtariScreen Screen = BuildAtariScreen(MakeData(Case));
    const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
    const auto Segs = Segments(BuildViewerXex(Screen, Schedule));
    ASSERT_EQ(Segs.size(), 2u);

    ASSERT_TRUE(Segs.contains(viewer::BlockAt));
    const std::vector<std::uint8_t>& Program = Segs.at(viewer::BlockAt);
    const std::vector<std::uint8_t> Block = BlockBytes(Screen);
    ASSERT_GT(Program.size(), Block.size() + 35);
    EXPECT_TRUE(std::equal(Block.begin(), Block.end(), Program.begin()));
    EXPECT_TRUE(std::equal(Screen.Codes.begin(), Screen.Codes.end(), Program.begin()));
    const int SetsAt = viewer::BlockAt + block::FontsOffset;
    for (std::size_t I = 0; I < Screen.Sets.size(); ++I)
      EXPECT_TRUE(
          std::equal(Screen.Sets[I].begin(), Screen.Sets[I].end(),
                     Program.begin() + (SetsAt - viewer::BlockAt) + std::ptrdiff_t(I * 1024)));

    // Mode 4 with its screen address, 29 more rows of mode 4, the jump back.
    const int ListAt = SetsAt + int(Screen.Sets.size()) * 1024;
    const std::size_t List = std::size_t(ListAt - viewer::BlockAt);
    EXPECT_EQ(Program[List], 0x44);
    EXPECT_EQ(Program[List + 1] | Program[List + 2] << 8, viewer::BlockAt);
    for (std::size_t Row = 1; Row < 30; ++Row)
      EXPECT_EQ(Program[List + 2 + Row], 0x04);
    EXPECT_EQ(Program[List + 32], 0x41);
    EXPECT_EQ(Program[List + 33] | Program[List + 34] << 8, ListAt);
    // Neither the display list nor the screen crosses the boundary ANTIC's counters wrap at.
    EXPECT_EQ(ListAt / 1024, (ListAt + 34) / 1024);
    EXPECT_EQ(viewer::BlockAt / 4096, (viewer::BlockAt + 1439) / 4096);
    EXPECT_LE(viewer::BlockAt + int(Program.size()), viewer::MemoryTop);

    ASSERT_TRUE(Segs.contains(0x02E0));
    const int Start = ListAt + 35;
    EXPECT_EQ(Segs.at(0x02E0),
              (std::vector<std::uint8_t>{std::uint8_t(Start & 0xFF), std::uint8_t(Start >> 8)}));

    // The code makes the schedule's writes and the WSYNCs the timing rests on, in order. The
    // value a WSYNC store happens to carry does not matter.
    auto Stores = LineStores({Program.begin() + std::ptrdiff_t(List), Program.end()});
    auto Expected = ExpectedStores(Schedule, SetsAt);
    ASSERT_EQ(Stores.size(), Expected.size());
    for (std::size_t I = 0; I < Stores.size(); ++I) {
      if (Stores[I].first == 0xD40A)
        Stores[I].second = 0;
      EXPECT_EQ(Stores[I], Expected[I]) << "store " << I;
    }
  }
}

// With players the viewer turns their DMA on and sets them up in vertical blank, the
// players' memory loaded where PMBASE points, and the per-line code keeps to the stores the
// schedule made for the budget their DMA leaves.
TEST(ViewerXex, SetsUpThePlayersAndStoresWhatTheScheduleSays) {
  TScreenData Data = MakeData({"noise", 240, 11});
  std::mt19937 R(12);
  Data.Players.Priority = atari::PlayersOverPf23;
  for (TPlayerLine& Line : Data.Players.Lines)
    for (std::size_t P = 0; P < 4; ++P) {
      Line.Colors[P] = std::uint8_t(R() & 0xFE);
      Line.PlayerBits[P] = std::uint8_t(R());
      Line.PlayerCell[P] = int(R() % 50) - 4;
      Line.MissileBits[P] = std::uint8_t(R() & 3);
      Line.MissileCell[P] = int(R() % 48);
    }
  const TAtariScreen Screen = BuildAtariScreen(Data);
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
  const auto Segs = Segments(BuildViewerXex(Screen, Schedule));
  ASSERT_TRUE(Segs.contains(viewer::BlockAt));
  const std::vector<std::uint8_t>& Program = Segs.at(viewer::BlockAt);
  const std::vector<std::uint8_t> Block = BlockBytes(Screen);
  ASSERT_GT(Program.size(), Block.size());
  EXPECT_TRUE(std::equal(Block.begin(), Block.end(), Program.begin()));
  const int Sets = int(Screen.Sets.size());
  const int PlayersAt = viewer::BlockAt + block::PlayersOffset(Sets);
  EXPECT_EQ(PlayersAt % 2048, 0);
  const std::vector<std::uint8_t> Memory = PlayerFileBytes(Screen.Players);
  EXPECT_TRUE(
      std::equal(Memory.begin(), Memory.end(), Program.begin() + (PlayersAt - viewer::BlockAt)));

  // Vertical blank: LDA #value, STA register for each of these, before the wait for scanline 6.
  const std::vector<std::uint8_t> Code(Program.begin() + block::PlayersEnd(Sets), Program.end());
  const auto SetsRegister = [&](int Address, int Value) {
    for (std::size_t I = 0; I + 4 < Code.size(); ++I)
      if (Code[I] == 0xA9 && Code[I + 1] == Value && Code[I + 2] == 0x8D &&
          (Code[I + 3] | Code[I + 4] << 8) == Address)
        return true;
    return false;
  };
  EXPECT_TRUE(SetsRegister(0xD400, 0x3F)) << "DMACTL";
  EXPECT_TRUE(SetsRegister(0xD407, PlayersAt >> 8)) << "PMBASE";
  EXPECT_TRUE(SetsRegister(0xD01D, 3)) << "GRACTL";
  EXPECT_TRUE(SetsRegister(0xD01B, 8)) << "PRIOR";
  EXPECT_TRUE(SetsRegister(0xD00C, 0xFF)) << "SIZEM";
  EXPECT_TRUE(SetsRegister(0xD012, Schedule.Players[0].Colors[0])) << "COLPM0";
  EXPECT_TRUE(SetsRegister(0xD001, 32 + 4 * Schedule.Players[0].PlayerCell[1])) << "HPOSP1";

  const int SetsAt = viewer::BlockAt + block::FontsOffset;
  auto Stores = LineStores(Code);
  auto Expected = ExpectedStores(Schedule, SetsAt, true);
  ASSERT_EQ(Stores.size(), Expected.size());
  for (std::size_t I = 0; I < Stores.size(); ++I) {
    if (Stores[I].first == 0xD40A)
      Stores[I].second = 0;
    EXPECT_EQ(Stores[I], Expected[I]) << "store " << I;
  }
}

} // namespace
} // namespace quorvel
