#include "atari/register_schedule.h"

#include <algorithm>

namespace quorvel {

namespace {

// GTIA keeps only the upper seven bits of a colour value.

std::uint8_t DataValue(const TAtariScreen& Screen, int Register, int Y) {
  if (Y >= Screen.Lines)
    return 0; // rows the bitmap file does not cover are black
  return Screen.Registers[std::size_t(Register) * screen::RegisterTableSize + std::size_t(Y)];
}

} // namespace

int ShownRegister(const TAtariScreen& Screen, int X, int Y) {
  const int Row = Y / screen::LinesPerRow;
  if (Screen.RowSet[std::size_t(Row)] >= Screen.Sets.size())
    return atari::Colbk; // a screen without its sets shows nothing but background
  const std::uint8_t Code = Screen.Codes[std::size_t(Row) * atari::Columns + std::size_t(X / 4)];
  const auto& Set = Screen.Sets[Screen.RowSet[std::size_t(Row)]];
  const std::uint8_t Byte =
      Set[std::size_t(Code & 0x7F) * 8 + std::size_t(Y % screen::LinesPerRow)];
  const int Pair = (Byte >> (6 - 2 * (X % 4))) & 3;
  // Pair 11 of an inverse character shows COLPF3 instead of COLPF2.
  if (Pair == 3 && (Code & screen::InverseCell) != 0)
    return atari::Colpf3;
  return Pair;
}

TRegisterSchedule
ScheduleWrites(const std::array<std::array<int, 5>, atari::Lines>& Pixels,
               const std::array<std::array<std::uint8_t, 5>, atari::Lines>& Wanted,
               const std::array<std::uint8_t, atari::Rows>& Sets) {
  TRegisterSchedule Schedule;
  auto& Shown = Schedule.Shown;
  // The writes still free in the horizontal blank before each line. Before line 0 it is
  // vertical blank, with time for any number.
  constexpr int Unlimited = atari::Lines * atari::ColorRegisters;
  std::array<int, atari::Lines> Room{};
  Room[0] = Unlimited;
  for (int Y = 1; Y < atari::Lines; ++Y) {
    const int Line = Y % screen::LinesPerRow, Row = Y / screen::LinesPerRow;
    Room[Y] = atari::WritesBeforePixels(Line);
    if (Line == 0 && Sets[Row] != Sets[Row - 1]) {
      Schedule.Writes[Y].Before.push_back({atari::Chbase, Sets[Row]});
      --Room[Y];
    }
  }
  // The first blank a register can be written in without changing a pixel already shown.
  std::array<int, atari::ColorRegisters> Free{};

  for (int Y = 0; Y < atari::Lines; ++Y) {
    if (Y > 0)
      Shown[Y] = Shown[Y - 1];
    // The registers this line shows with another value than they hold, the most pixels first.
    std::vector<int> Pending;
    for (int R = 0; R < atari::ColorRegisters; ++R)
      if (Pixels[Y][R] > 0 && Shown[Y][R] != Wanted[Y][R])
        Pending.push_back(R);
    std::stable_sort(Pending.begin(), Pending.end(),
                     [&](int A, int B) { return Pixels[Y][A] > Pixels[Y][B]; });

    // Whether the registers can all have a write of their own between Free and Y: from every
    // starting point on, no more of them start there or later than there are writes free.
    const auto Fits = [&](const std::vector<int>& Chosen) {
      for (int From : Chosen) {
        int Needed = 0, Available = 0;
        for (int R : Chosen)
          Needed += Free[R] >= Free[From] ? 1 : 0;
        for (int Z = Free[From]; Z <= Y && Available < Needed; ++Z)
          Available += Room[Z];
        if (Available < Needed)
          return false;
      }
      return true;
    };
    std::vector<int> Chosen;
    for (int R : Pending) {
      Chosen.push_back(R);
      if (!Fits(Chosen))
        Chosen.pop_back(); // deferred: the old value stays for this line
    }
    // The register with the widest choice takes the earliest free write first.
    std::stable_sort(Chosen.begin(), Chosen.end(), [&](int A, int B) { return Free[A] < Free[B]; });
    for (int R : Chosen) {
      int Z = Free[R];
      while (Room[Z] == 0)
        ++Z;
      --Room[Z];
      if (Z > 0)
        Schedule.Writes[Z].Before.push_back({std::uint8_t(R), Wanted[Y][R]});
      for (int Q = Z; Q <= Y; ++Q)
        Shown[Q][R] = Wanted[Y][R];
    }
    for (int R = 0; R < atari::ColorRegisters; ++R)
      if (Pixels[Y][R] > 0)
        Free[R] = Y + 1;
  }

  for (int Y = 0; Y < atari::Lines; ++Y) {
    bool Exact = true;
    for (int R = 0; R < atari::ColorRegisters; ++R)
      Exact = Exact && (Pixels[Y][R] == 0 || Shown[Y][R] == Wanted[Y][R]);
    Schedule.ExactLines += Exact ? 1 : 0;
  }
  return Schedule;
}

TRegisterSchedule ScheduleRegisters(const TAtariScreen& Screen) {
  std::array<std::array<int, 5>, atari::Lines> Pixels{};
  std::array<std::array<std::uint8_t, 5>, atari::Lines> Wanted{};
  for (int Y = 0; Y < atari::Lines; ++Y) {
    for (int X = 0; X < atari::Pixels; ++X)
      ++Pixels[Y][ShownRegister(Screen, X, Y)];
    for (int R = 0; R < atari::ColorRegisters; ++R)
      Wanted[Y][R] = DataValue(Screen, R, Y) & atari::ColorBits;
  }
  return ScheduleWrites(Pixels, Wanted, Screen.RowSet);
}

std::vector<std::uint8_t> RenderViewerCodes(const TAtariScreen& Screen,
                                            const TRegisterSchedule& S) {
  std::vector<std::uint8_t> Codes(std::size_t(atari::Pixels) * atari::Lines);
  for (int Y = 0; Y < atari::Lines; ++Y)
    for (int X = 0; X < atari::Pixels; ++X)
      Codes[std::size_t(Y) * atari::Pixels + std::size_t(X)] =
          S.Shown[Y][ShownRegister(Screen, X, Y)];
  return Codes;
}

std::vector<std::uint8_t> RenderDataCodes(const TAtariScreen& Screen) {
  std::vector<std::uint8_t> Codes(std::size_t(atari::Pixels) * atari::Lines);
  for (int Y = 0; Y < atari::Lines; ++Y)
    for (int X = 0; X < atari::Pixels; ++X)
      Codes[std::size_t(Y) * atari::Pixels + std::size_t(X)] =
          DataValue(Screen, ShownRegister(Screen, X, Y), Y);
  return Codes;
}

} // namespace quorvel
