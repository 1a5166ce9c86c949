#include "atari/register_schedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using TPixels = std::array<std::array<int, 5>, atari::Lines>;
using TValues = std::array<std::array<std::uint8_t, 5>, atari::Lines>;
using TSets = std::array<std::uint8_t, atari::Rows>;

constexpr std::array<int, 5> AllShown = {40, 38, 38, 38, 38};
constexpr std::array<int, 5> OnlyBackground = {192, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 5> Zero{}, Five = {0x12, 0x24, 0x36, 0x48, 0x5A};

// Lines the test sets up: their pixels per register and the values they want.
struct TLines {
  int First, Last;
  std::array<int, 5> Pixels;
  std::array<std::uint8_t, 5> Wanted;
};

struct TCase {
  std::string Name;
  std::vector<TLines> Lines;   // every other line shows all five registers, all at 0
  std::vector<int> SetChanges; // rows that switch to a set of their own
  std::map<int, std::vector<TRegisterWrite>> Writes; // the writes before these lines
  int Y;                                             // and what this line shows
  std::array<std::uint8_t, 5> Shown;
};

std::vector<TCase> Cases() {
  return {
      {"unchanged values cost nothing", {{10, 10, AllShown, Zero}}, {}, {{10, {}}}, 10, Zero},
      {"five changes fit before lines 2-7",
       {{12, 13, AllShown, Five}},
       {},
       {{12, {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}, {4, 0x5A}}}, {13, {}}},
       12,
       Five},
      {"the row's first line defers the register with the fewest pixels...",
       {{16, 16, {40, 38, 30, 38, 46}, Five}},
       {},
       {{16, {{4, 0x5A}, {0, 0x12}, {1, 0x24}, {3, 0x48}}}},
       16,
       {0x12, 0x24, 0, 0x48, 0x5A}},
      {"... and writes it before the next line",
       {{16, 17, {40, 38, 30, 38, 46}, Five}},
       {},
       {{17, {{2, 0x36}}}},
       17,
       Five},
      {"of equal pixel counts the higher register waits",
       {{17, 17, AllShown, Five}},
       {},
       {{17, {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}}}},
       17,
       {0x12, 0x24, 0x36, 0x48, 0}},
      {"a change of character set takes one of the row's first writes",
       {{24, 24, AllShown, Five}},
       {3},
       {{24, {{5, 1}, {0, 0x12}, {1, 0x24}, {2, 0x36}}}},
       24,
       {0x12, 0x24, 0x36, 0, 0}},
      {"a register the line before does not show is written before that line",
       {{31, 31, {64, 64, 64, 64, 0}, Zero}, {32, 32, AllShown, Five}},
       {},
       {{31, {{4, 0x5A}}}, {32, {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}}}},
       32,
       Five},
      {"the line before shows it with its new value there",
       {{31, 31, {64, 64, 64, 64, 0}, Zero}, {32, 32, AllShown, Five}},
       {},
       {},
       31,
       {0, 0, 0, 0, 0x5A}},
      {"the row's first line makes room for the second",
       {{40, 40, {64, 64, 64, 64, 0}, Zero}, {41, 41, AllShown, Five}},
       {},
       {{40, {{4, 0x5A}}}, {41, {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}}}},
       41,
       Five},
      {"writes go back as far as no line shows the register, the earliest first",
       {{48, 52, OnlyBackground, Zero}, {53, 53, AllShown, Five}},
       {},
       {{48, {{1, 0x24}, {2, 0x36}, {3, 0x48}, {4, 0x5A}}}, {53, {{0, 0x12}}}},
       53,
       Five},
      {"a register no line has shown yet is set in vertical blank",
       {{0, 69, OnlyBackground, Zero}, {70, 70, AllShown, Five}},
       {},
       {{70, {{0, 0x12}}}},
       0,
       {0, 0x24, 0x36, 0x48, 0x5A}},
      {"a full blank is passed over",
       {{88, 88, {48, 48, 48, 48, 0}, {1 * 2, 2 * 2, 3 * 2, 4 * 2, 0}},
        {89, 89, {40, 38, 38, 38, 20}, Five}},
       {},
       {{88, {{0, 2}, {1, 4}, {2, 6}, {3, 8}}}, {89, {{0, 0x12}, {1, 0x24}, {2, 0x36}, {3, 0x48}}}},
       89,
       {0x12, 0x24, 0x36, 0x48, 0}},
      {"a register no pixel of the line shows is left as it is",
       {{60, 60, {100, 92, 0, 0, 0}, Five}},
       {},
       {{60, {{0, 0x12}, {1, 0x24}}}},
       60,
       {0x12, 0x24, 0, 0, 0}},
  };
}

TRegisterSchedule Schedule(const TCase& Case, TValues& Wanted, TPixels& Pixels) {
  for (auto& P : Pixels)
    P = AllShown;
  for (auto& W : Wanted)
    W.fill(0);
  for (const TLines& Lines : Case.Lines)
    for (int Y = Lines.First; Y <= Lines.Last; ++Y) {
      Pixels[Y] = Lines.Pixels;
      Wanted[Y] = Lines.Wanted;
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
    for (const auto& [Y, Writes] : Case.Writes)
      EXPECT_EQ(S.Writes[Y].Before, Writes) << "before line " << Y;
    EXPECT_EQ(S.Values[Case.Y], Case.Shown);
  }
}

// Whatever the data, no line gets more writes than its place in the row allows, every write
// changes a value, what the lines show follows from the writes alone, and a pixel shows either
// its own colour or, where a change waits, the colour of the line above.
TEST(RegisterSchedule, EveryLineKeepsToItsBudget) {
  for (const TCase& Case : Cases()) {
    SCOPED_TRACE(Case.Name);
    TValues Wanted;
    TPixels Pixels;
    const TRegisterSchedule S = Schedule(Case, Wanted, Pixels);
    EXPECT_TRUE(S.Writes[0].Before.empty());
    int Exact = 0;
    for (int Y = 0; Y < atari::Lines; ++Y) {
      const std::vector<TRegisterWrite>& Writes = S.Writes[Y].Before;
      if (Y > 0) {
        EXPECT_LE(int(Writes.size()), atari::WritesBeforePixels(Y % 8)) << "line " << Y;
      }
      auto Values = Y > 0 ? S.Values[Y - 1] : S.Values[0];
      for (const TRegisterWrite& W : Writes)
        if (W.Register != atari::Chbase) {
          EXPECT_NE(Values[W.Register], W.Value) << "line " << Y;
          Values[W.Register] = W.Value;
        }
      EXPECT_EQ(S.Values[Y], Values) << "line " << Y;
      bool LineExact = true;
      for (int R = 0; R < 5; ++R)
        if (Pixels[Y][R] > 0) {
          LineExact = LineExact && S.Values[Y][R] == Wanted[Y][R];
          if (S.Values[Y][R] != Wanted[Y][R]) {
            EXPECT_GT(Y, 0);
            EXPECT_EQ(S.Values[Y][R], S.Values[Y - 1][R]) << "line " << Y << " register " << R;
          }
        }
      Exact += LineExact ? 1 : 0;
    }
    EXPECT_EQ(S.ExactLines, Exact);
  }
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A screen of background only (every pixel COLBK, so players show everywhere they cover), its
// colours steady, and a layer the case makes.
TAtariScreen ScreenWithPlayers(const std::function<void(TPlayerLayer&)>& MakeLayer) {
  TScreenData Data;
  Data.Lines = atari::Lines;
  for (int Y = 0; Y < atari::Lines; ++Y)
    Data.Registers[std::size_t(Y)] = 0x04;
  MakeLayer(Data.Players);
  return BuildAtariScreen(Data);
}

// What the registers hold on line Y by the schedule: COLBK .. COLPF3, then as TRegisterWrite
// numbers them, COLPM0-3, HPOSP0-3 and HPOSM0-3 (CHBASE's place empty).
std::array<int, atari::ScheduledRegisters> Held(const TRegisterSchedule& S, int Y) {
  std::array<int, atari::ScheduledRegisters> Held{};
  for (int R = 0; R < 5; ++R)
    Held[std::size_t(R)] = S.Values[std::size_t(Y)][std::size_t(R)];
  const TPlayerLine& Line = S.Players[std::size_t(Y)];
  for (std::size_t P = 0; P < 4; ++P) {
    Held[atari::Colpm0 + P] = Line.Colors[P];
    Held[atari::Hposp0 + P] = atari::CellPosition(Line.PlayerCell[P]);
    Held[atari::Hposm0 + P] = atari::CellPosition(Line.MissileCell[P]);
  }
  return Held;
}

// With players, every line keeps to the budget their DMA leaves and puts its position writes
// first, never in a blank's last write; what the schedule says the registers hold follows from
// the writes alone; and a line counts as exact exactly where the viewer shows it as the data
// files and the layer say.
TEST(RegisterSchedule, PlayersKeepToTheBudgetTheirDmaLeaves) {
  struct TPlayerCase {
    std::string Name;
    std::function<void(TPlayerLayer&)> Layer;
    int ExactLines; // -1: fewer than 240
  };
  const std::vector<TPlayerCase> Cases = {
      {"a steady player is set in vertical blank",
       [](TPlayerLayer& L) {
         for (TPlayerLine& Line : L.Lines) {
           Line.Colors[2] = 0x46;
           Line.PlayerBits[2] = 0xA5;
           Line.PlayerCell[2] = 10;
         }
       },
       240},
      {"a colour and a position new on every row fit",
       [](TPlayerLayer& L) {
         for (int Y = 0; Y < atari::Lines; ++Y) {
           TPlayerLine& Line = L.Lines[std::size_t(Y)];
           Line.Colors[0] = std::uint8_t((Y / 8) * 4 + 2);
           Line.PlayerBits[0] = 0xFF;
           Line.PlayerCell[0] = 1 + Y / 8;
         }
       },
       240},
      {"four players and their missiles moving on every line do not",
       [](TPlayerLayer& L) {
         for (int Y = 0; Y < atari::Lines; ++Y)
           for (std::size_t P = 0; P < 4; ++P) {
             TPlayerLine& Line = L.Lines[std::size_t(Y)];
             Line.Colors[P] = std::uint8_t(((Y + int(P)) * 6) & 0xFE);
             Line.PlayerBits[P] = std::uint8_t(0x81 | Y);
             Line.PlayerCell[P] = int(P) * 11 - 2 + Y % 4;
             Line.MissileBits[P] = 2;
             Line.MissileCell[P] = 44 - int(P) - Y % 3;
           }
       },
       -1},
  };
  for (const TPlayerCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TAtariScreen Screen = ScreenWithPlayers(Case.Layer);
    const TRegisterSchedule S = ScheduleRegisters(Screen);
    if (Case.ExactLines >= 0) {
      EXPECT_EQ(S.ExactLines, Case.ExactLines);
    } else {
      EXPECT_LT(S.ExactLines, 240);
    }
    EXPECT_TRUE(S.Writes[0].Before.empty());
    const std::vector<std::uint8_t> Shown = RenderViewerCodes(Screen, S);
    const std::vector<std::uint8_t> Data = RenderDataCodes(Screen);
    int Exact = 0;
    for (int Y = 0; Y < atari::Lines; ++Y) {
      const std::vector<TRegisterWrite>& Writes = S.Writes[std::size_t(Y)].Before;
      if (Y > 0) {
        EXPECT_LE(int(Writes.size()), atari::WritesBeforePixels(Y % 8, true)) << "line " << Y;
        auto Values = Held(S, Y - 1);
        int Positions = 0;
        bool PastPositions = false;
        for (const TRegisterWrite& W : Writes) {
          const bool Position = W.Register >= atari::Hposp0;
          EXPECT_FALSE(Position && PastPositions) << "line " << Y;
          PastPositions = PastPositions || (!Position && W.Register != atari::Chbase);
          Positions += Position ? 1 : 0;
          if (W.Register != atari::Chbase)
            Values[W.Register] = W.Value;
        }
        EXPECT_LE(Positions, atari::PositionWritesBeforePixels(Y % 8, true)) << "line " << Y;
        EXPECT_EQ(Held(S, Y), Values) << "line " << Y;
      }
      // The bits stay as the layer gives them.
      for (std::size_t P = 0; P < 4; ++P) {
        EXPECT_EQ(S.Players[std::size_t(Y)].PlayerBits[P], Screen.Players.Lines[Y].PlayerBits[P]);
        EXPECT_EQ(S.Players[std::size_t(Y)].MissileBits[P], Screen.Players.Lines[Y].MissileBits[P]);
      }
      const auto Row = [&](const std::vector<std::uint8_t>& Codes) {
        return std::vector<std::uint8_t>(Codes.begin() + Y * atari::Pixels,
                                         Codes.begin() + (Y + 1) * atari::Pixels);
      };
      Exact += Row(Shown) == Row(Data) ? 1 : 0;
    }
    EXPECT_EQ(S.ExactLines, Exact);
  }
}

// Row Row of Data drawn anew: random cells, so that every row or two needs a character set of
// its own, colours from a few, so that some stay from the row above, and now and then players.
void DrawRandomRow(TScreenData& Data, int Row, std::mt19937& R) {
  for (int Y = Row * atari::LinesPerRow; Y < (Row + 1) * atari::LinesPerRow; ++Y)
    for (int Column = 0; Column < atari::Columns; ++Column)
      Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + std::size_t(Column)] =
          R() % 3 == 0 ? 0 : std::uint8_t(R());
  for (int Column = 0; Column < atari::Columns; ++Column)
    Data.Inverse[std::size_t(Row) * atari::Columns + std::size_t(Column)] =
        R() % 4 == 0 ? screen::InverseCell : 0;
  for (std::size_t Table = 0; Table < atari::ColorRegisters; ++Table) {
    const std::uint8_t Color = std::uint8_t((R() % 6) * 0x22);
    for (int Y = Row * atari::LinesPerRow; Y < (Row + 1) * atari::LinesPerRow; ++Y)
      Data.Registers[Table * screen::RegisterTableSize + std::size_t(Y)] = Color;
  }
  const bool WithPlayers = R() % 2 == 0;
  for (int Y = Row * atari::LinesPerRow; Y < (Row + 1) * atari::LinesPerRow; ++Y) {
    TPlayerLine& Line = Data.Players.Lines[std::size_t(Y)];
    Line = {};
    if (!WithPlayers)
      continue;
    for (std::size_t P = 0; P < atari::Players; ++P) {
      Line.Colors[P] = std::uint8_t((R() % 8) * 0x12 & 0xFE);
      Line.PlayerBits[P] = std::uint8_t(R());
      Line.PlayerCell[P] = int(R() % 41);
      Line.MissileBits[P] = std::uint8_t(R() % 4);
      Line.MissileCell[P] = int(R() % 47);
    }
  }
}

// A screen drawn a row at a time, each row tried several ways and now and then a row above
// drawn again: every row's figures are those of a schedule made afresh of the same screen.
TEST(RowSchedule, FiguresAsAFreshScheduleGivesThem) {
  std::mt19937 R(11);
  TScreenData Data;
  Data.Lines = atari::Lines;
  for (int Row = 0; Row < atari::Rows; ++Row)
    DrawRandomRow(Data, Row, R);
  TRowSchedule Schedule(Data);
  const auto ExpectFresh = [&](const TScreenData& Screen, int Row, const char* What) {
    const TRowSchedule::TFigures Figures = Schedule.Figures(Row);
    const TRowSchedule::TFigures Fresh = TRowSchedule(Screen).Figures(Row);
    EXPECT_EQ(Figures.ExactLines, Fresh.ExactLines) << What << ", row " << Row;
    EXPECT_EQ(Figures.WrongPixels, Fresh.WrongPixels) << What << ", row " << Row;
  };
  for (int Row = 0; Row < atari::Rows; ++Row) {
    for (int Way = 0; Way < 3; ++Way) {
      TScreenData Trial = Data;
      DrawRandomRow(Trial, Row, R);
      Schedule.SetRow(Trial, Row);
      ExpectFresh(Trial, Row, "a way tried");
    }
    if (Row % 7 == 6) {
      DrawRandomRow(Data, Row - 3, R);
      Schedule.SetRow(Data, Row - 3);
    }
    Schedule.SetRow(Data, Row);
    ExpectFresh(Data, Row, "the way kept");
  }
}

} // namespace
} // namespace quorvel
