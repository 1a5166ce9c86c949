#include "atari/register_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using TPixels = std::array<std::array<int, 5>, atari::Lines>;
using TValues = std::array<std::array<std::uint8_t, 5>, atari::Lines>;
using TSets = std::array<std::uint8_t, atari::Rows>;

constexpr std::array<int, 5> AllShown = {40, 38, 38, 38, 38};

// One line the test sets up: its pixels per register and the values it wants.
struct TLine {
  int Y;
  std::array<int, 5> Pixels;
  std::array<std::uint8_t, 5> Wanted;
};

struct TCase {
  std::string Name;
  std::vector<TLine> Lines;    // every other line shows all five registers, all at 0
  std::vector<int> SetChanges; // rows that switch to a set of their own
  int Y;                       // the line checked
  std::vector<TRegisterWrite> Early, Before;
  std::array<std::uint8_t, 5> Shown;
};

std::vector<TCase> Cases() {
  const std::array<std::uint8_t, 5> Zero{}, Five = {0x12, 0x24, 0x36, 0x48, 0x5A};
  return {
      {"unchanged values cost nothing", {{10, AllShown, Zero}}, {}, 10, {}, {}, Zero},
      {"five changes fit on lines 2-7",
       {{12, AllShown, Five}, {13, AllShown, Five}},
       {},
       12,
       {},
       {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}, {4, 0x5A}},
       Five},
      {"the row's first line defers the register with the fewest pixels",
       {{16, {40, 38, 30, 38, 46}, Five}},
       {},
       16,
       {},
       {{4, 0x5A}, {0, 0x12}, {1, 0x24}, {3, 0x48}},
       {0x12, 0x24, 0, 0x48, 0x5A}},
      {"the deferred register is written on the next line",
       {{16, {40, 38, 30, 38, 46}, Five}, {17, {40, 38, 30, 38, 46}, Five}},
       {},
       17,
       {},
       {{2, 0x36}},
       Five},
      {"of equal pixel counts the higher register waits",
       {{17, AllShown, Five}},
       {},
       17,
       {},
       {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}},
       {0x12, 0x24, 0x36, 0x48, 0}},
      {"a change of character set takes one of the row's first writes",
       {{24, AllShown, Five}},
       {3},
       24,
       {},
       {{5, 1}, {0, 0x12}, {1, 0x24}, {2, 0x36}},
       {0x12, 0x24, 0x36, 0, 0}},
      {"a register the line before does not show is written during it",
       {{31, {64, 64, 64, 64, 0}, Zero}, {32, AllShown, Five}},
       {},
       32,
       {{4, 0x5A}},
       {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}},
       Five},
      {"no early writes during a row's first line",
       {{40, {64, 64, 64, 64, 0}, Zero}, {41, AllShown, Five}},
       {},
       41,
       {},
       {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}},
       {0x12, 0x24, 0x36, 0x48, 0}},
      {"at most two early writes",
       {{50, {192, 0, 0, 0, 0}, Zero}, {51, AllShown, Five}},
       {},
       51,
       {{1, 0x24}, {2, 0x36}},
       {{0, 0x12}, {3, 0x48}, {4, 0x5A}},
       Five},
      {"a register no pixel of the line shows is left as it is",
       {{60, {100, 92, 0, 0, 0}, Five}},
       {},
       60,
       {},
       {{0, 0x12}, {1, 0x24}},
       {0x12, 0x24, 0, 0, 0}},
  };
}

TRegisterSchedule Schedule(const TCase& Case, std::array<std::array<std::uint8_t, 5>, 240>& Wanted,
                           TPixels& Pixels) {
  for (auto& P : Pixels)
    P = AllShown;
  for (auto& W : Wanted)
    W.fill(0);
  for (const TLine& Line : Case.Lines) {
    Pixels[Line.Y] = Line.Pixels;
    Wanted[Line.Y] = Line.Wanted;
  }
  TSets Sets{};
  for (int Row : Case.SetChanges)
    for (int R = Row; R < atari::Rows; ++R)
      Sets[R] = std::uint8_t(Sets[R] + 1);
  return ScheduleWrites(Pixels, Wanted, Sets);
}

TEST(RegisterSchedule, WritesUnderTheCycleBudget) {
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    TValues Wanted;
    TPixels Pixels;
    const TRegisterSchedule S = Schedule(Case, Wanted, Pixels);
    EXPECT_EQ(S.Writes[Case.Y].Early, Case.Early);
    EXPECT_EQ(S.Writes[Case.Y].Before, Case.Before);
    EXPECT_EQ(S.Shown[Case.Y], Case.Shown);
  }
}

// Whatever the data, no line gets more writes than its place in the row allows, nothing is
// written that does not change, and the values shown follow from the writes alone.
TEST(RegisterSchedule, EveryLineKeepsToItsBudget) {
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    TValues Wanted;
    TPixels Pixels;
    const TRegisterSchedule S = Schedule(Case, Wanted, Pixels);
    EXPECT_EQ(S.Shown[0], Wanted[0]);
    EXPECT_TRUE(S.Writes[0].Early.empty() && S.Writes[0].Before.empty());
    int Exact = 1;
    for (int Y = 1; Y < atari::Lines; ++Y) {
      const TLineWrites& W = S.Writes[Y];
      EXPECT_LE(int(W.Before.size()), atari::WritesBeforePixels(Y % 8)) << "line " << Y;
      EXPECT_LE(int(W.Early.size()), atari::EarlyWritesDuring((Y - 1) % 8)) << "line " << Y;
      auto State = S.Shown[Y - 1];
      for (const TRegisterWrite& E : W.Early) {
        EXPECT_EQ(Pixels[Y - 1][E.Register], 0) << "line " << Y;
        EXPECT_NE(State[E.Register], E.Value) << "line " << Y;
        State[E.Register] = E.Value;
      }
      for (const TRegisterWrite& B : W.Before)
        if (B.Register != atari::Chbase) {
          EXPECT_NE(State[B.Register], B.Value) << "line " << Y;
          State[B.Register] = B.Value;
        }
      EXPECT_EQ(S.Shown[Y], State) << "line " << Y;
      bool LineExact = true;
      for (int R = 0; R < 5; ++R)
        LineExact = LineExact && (Pixels[Y][R] == 0 || S.Shown[Y][R] == Wanted[Y][R]);
      Exact += LineExact ? 1 : 0;
    }
    EXPECT_EQ(S.ExactLines, Exact);
  }
}

} // namespace
} // namespace quorvel
