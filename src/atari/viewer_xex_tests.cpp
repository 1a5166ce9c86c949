#include "atari/viewer_xex.h"

#include <gtest/gtest.h>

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

// Where everything is loaded: the display list and screen the program points ANTIC at, the
// character sets on 1 KB boundaries clear of the OS's screen, and RUNAD at the code. The worst
// case (a set every two rows, every register changing on every line) still leaves room.
TEST(ViewerXex, LoadsEverythingWhereTheProgramLooksForIt) {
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
    ASSERT_EQ(Segs.size(), 3u);

    ASSERT_TRUE(Segs.contains(0x02E0));
    EXPECT_EQ(Segs.at(0x02E0),
              (std::vector<std::uint8_t>{viewer::CodeAt & 0xFF, viewer::CodeAt >> 8}));

    ASSERT_TRUE(Segs.contains(viewer::DisplayListAt));
    const std::vector<std::uint8_t>& Program = Segs.at(viewer::DisplayListAt);
    ASSERT_GT(Program.size(), std::size_t(viewer::CodeAt - viewer::DisplayListAt));
    // Mode 4 with its screen address, 29 more rows of mode 4, the jump back.
    EXPECT_EQ(Program[0], 0x44);
    EXPECT_EQ(Program[1] | Program[2] << 8, viewer::ScreenAt);
    for (int Row = 1; Row < 30; ++Row)
      EXPECT_EQ(Program[std::size_t(2 + Row)], 0x04);
    EXPECT_EQ(Program[32], 0x41);
    EXPECT_EQ(Program[33] | Program[34] << 8, viewer::DisplayListAt);
    EXPECT_TRUE(std::equal(Screen.Codes.begin(), Screen.Codes.end(),
                           Program.begin() + (viewer::ScreenAt - viewer::DisplayListAt)));
    // Neither the display list nor the screen crosses the boundary ANTIC's counters wrap at.
    EXPECT_EQ(viewer::DisplayListAt / 1024, (viewer::DisplayListAt + 34) / 1024);
    EXPECT_EQ(viewer::ScreenAt / 4096, (viewer::ScreenAt + 1439) / 4096);

    const auto& [SetsAt, Sets] = *std::next(Segs.begin(), 2);
    EXPECT_EQ(SetsAt % 1024, 0);
    EXPECT_GE(SetsAt, viewer::DisplayListAt + int(Program.size()));
    EXPECT_LE(SetsAt + int(Sets.size()), viewer::MemoryTop);
    ASSERT_EQ(Sets.size(), Screen.Sets.size() * 1024);
    for (std::size_t I = 0; I < Screen.Sets.size(); ++I)
      EXPECT_TRUE(std::equal(Screen.Sets[I].begin(), Screen.Sets[I].end(),
                             Sets.begin() + std::ptrdiff_t(I * 1024)));
  }
}

} // namespace
} // namespace quorvel
