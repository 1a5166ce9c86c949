#include "atari/register_schedule.h"

#include <algorithm>

namespace quorvel {

namespace {

// GTIA keeps only the upper seven bits of a colour value.
constexpr std::uint8_t ColorBits = 0xFE;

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
  std::array<std::uint8_t, 5> State = Wanted[0]; // set during vertical blank
  Schedule.Shown[0] = State;
  for (int Y = 1; Y < atari::Lines; ++Y) {
    const int Line = Y % screen::LinesPerRow, Row = Y / screen::LinesPerRow;
    // The registers this line shows with another value than they hold, the most pixels first.
    std::vector<int> Pending;
    for (int R = 0; R < atari::ColorRegisters; ++R)
      if (Pixels[Y][R] > 0 && State[R] != Wanted[Y][R])
        Pending.push_back(R);
    std::stable_sort(Pending.begin(), Pending.end(),
                     [&](int A, int B) { return Pixels[Y][A] > Pixels[Y][B]; });

    TLineWrites& Writes = Schedule.Writes[Y];
    const int EarlyRoom = atari::EarlyWritesDuring((Y - 1) % screen::LinesPerRow);
    int Room = atari::WritesBeforePixels(Line);
    if (Line == 0 && Sets[Row] != Sets[Row - 1]) {
      Writes.Before.push_back({atari::Chbase, Sets[Row]});
      --Room;
    }
    for (int R : Pending) {
      const TRegisterWrite Write{std::uint8_t(R), Wanted[Y][R]};
      if (Pixels[Y - 1][R] == 0 && int(Writes.Early.size()) < EarlyRoom)
        Writes.Early.push_back(Write);
      else if (Room > 0) {
        Writes.Before.push_back(Write);
        --Room;
      } else
        continue; // deferred: the old value stays for this line
      State[R] = Wanted[Y][R];
    }
    Schedule.Shown[Y] = State;
  }
  for (int Y = 0; Y < atari::Lines; ++Y) {
    bool Exact = true;
    for (int R = 0; R < atari::ColorRegisters; ++R)
      Exact = Exact && (Pixels[Y][R] == 0 || Schedule.Shown[Y][R] == Wanted[Y][R]);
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
      Wanted[Y][R] = DataValue(Screen, R, Y) & ColorBits;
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
