// The viewer's lines in all their colours with every colour in the register the data files
// give it, and with the registers ChooseRegisters gives each row: on screens made at random
// with many inverse cells or a new palette in every row, and the data files named on the
// command line (NAME.mic with NAME.inv and NAME.col beside it).
//
//   quorvel-bench-registers [NAME.mic ...]

#include "atari/register_schedule.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Rows of the data files as a row-by-row conversion writes them: five colours a row, the same
// on its eight lines, pixels of all four pairs, inverse cells where Inverse says.
TScreenData RowScreen(std::uint32_t Seed, int InversePercent, bool NewPalette) {
  std::mt19937 R(Seed);
  TScreenData Data;
  Data.Lines = atari::Lines;
  // A picture of few colours moves them between the rows' registers as their counts change.
  std::array<std::uint8_t, 8> Common{};
  for (auto& Color : Common)
    Color = std::uint8_t(R() & 0xFE);
  for (int Row = 0; Row < atari::Rows; ++Row) {
    std::array<std::uint8_t, 5> Colors{};
    std::array<std::uint8_t, 8> Order = Common;
    std::shuffle(Order.begin(), Order.end(), R);
    for (int I = 0; I < 5; ++I)
      Colors[std::size_t(I)] = NewPalette ? std::uint8_t(R() & 0xFE) : Order[std::size_t(I)];
    for (int Line = 0; Line < 8; ++Line) {
      const int Y = Row * 8 + Line;
      for (int I = 0; I < 5; ++I)
        Data.Registers[std::size_t(I) * 256 + std::size_t(Y)] = Colors[std::size_t(I)];
      for (int Column = 0; Column < 48; ++Column)
        Data.Bitmap[std::size_t(Y) * 48 + std::size_t(Column)] = std::uint8_t(R());
    }
    for (int Column = 0; Column < 48; ++Column)
      Data.Inverse[std::size_t(Row) * 48 + std::size_t(Column)] =
          int(R() % 100) < InversePercent ? 0x80 : 0;
  }
  return Data;
}

// Lines no order of the registers can show in all their colours: a row's first line where,
// whatever the orders of the row and the one above, more registers change than fit, each shown
// on the line before and on that line (so no write can go earlier). The sets are taken as
// Screen has them.
int LostAnyway(const TScreenData& Data, const TAtariScreen& Screen) {
  const auto Pair = [&](int X, int Y) {
    const int Bits =
        (Data.Bitmap[std::size_t(Y) * 48 + std::size_t(X / 4)] >> (6 - 2 * (X % 4))) & 3;
    const bool Inverse = (Data.Inverse[std::size_t(Y / 8) * 48 + std::size_t(X / 4)] & 0x80) != 0;
    return Bits == 3 && Inverse ? 4 : Bits;
  };
  const auto Value = [&](int R, int Y) {
    return Data.Registers[std::size_t(R) * 256 + std::size_t(Y)] & 0xFE;
  };
  std::vector<TRowRegisters> Orders;
  TRowRegisters Order = SameRegisters;
  do
    Orders.push_back(Order);
  while (std::next_permutation(Order.begin(), Order.begin() + 3));
  int Lost = 0;
  for (int Row = 1; Row * 8 < Data.Lines; ++Row) {
    const int Y = Row * 8;
    std::array<bool, 5> Before{}, Now{};
    for (int X = 0; X < 192; ++X) {
      Before[std::size_t(Pair(X, Y - 1))] = true;
      Now[std::size_t(Pair(X, Y))] = true;
    }
    const int Room = atari::WritesBeforePixels(0) -
                     (Screen.RowSet[std::size_t(Row)] != Screen.RowSet[std::size_t(Row - 1)]);
    int Fewest = 99;
    for (const TRowRegisters& Above : Orders)
      for (const TRowRegisters& Here : Orders) {
        int Changes = 0;
        for (int A = 0; A < 5; ++A)
          for (int H = 0; H < 5; ++H)
            if (Above[std::size_t(A)] == Here[std::size_t(H)] && Before[std::size_t(A)] &&
                Now[std::size_t(H)] && Value(A, Y - 1) != Value(H, Y))
              ++Changes;
        Fewest = std::min(Fewest, Changes);
      }
    Lost += Fewest > Room ? 1 : 0;
  }
  return Lost;
}

void Print(const std::string& Name, const TScreenData& Data) {
  const TAtariScreen Same = BuildAtariScreen(Data, SameRegistersEverywhere());
  const TAtariScreen Chosen = BuildAtariScreen(Data);
  std::printf("%-40s %4d %6d %5d   sets %zu %zu\n", Name.c_str(),
              ScheduleRegisters(Same).ExactLines, ScheduleRegisters(Chosen).ExactLines,
              atari::Lines - LostAnyway(Data, Chosen), Same.Sets.size(), Chosen.Sets.size());
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
  using namespace quorvel;
  std::printf("%-40s %4s %6s %5s\n", "screen", "same", "chosen", "bound");
  for (std::uint32_t Seed = 1; Seed <= 5; ++Seed) {
    Print("new palette every row, seed " + std::to_string(Seed), RowScreen(Seed, 30, true));
    Print("many inverse cells, seed " + std::to_string(Seed), RowScreen(Seed, 60, false));
  }
  for (int I = 1; I < argc; ++I) {
    try {
      Print(argv[I], ReadScreenFiles(argv[I]));
    } catch (const std::exception& Error) {
      std::printf("%s: %s\n", argv[I], Error.what());
    }
  }
  return 0;
}
