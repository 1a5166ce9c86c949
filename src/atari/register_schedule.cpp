#include "atari/register_schedule.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace quorvel {

namespace {

// GTIA keeps only the upper seven bits of a colour value.

std::uint8_t DataValue(const TAtariScreen& Screen, int Register, int Y) {
  if (Y >= Screen.Lines)
    return 0; // rows the bitmap file does not cover are black
  return Screen.Registers[std::size_t(Register) * screen::RegisterTableSize + std::size_t(Y)];
}

// Cell's byte on line Y of Screen, with InverseBit where the cell is inverse: what the
// registers its pixels show follow from. A screen without its sets shows blank cells.
constexpr int InverseBit = 0x100;
int CellOnLine(const TAtariScreen& Screen, int Y, int Cell) {
  const int Row = Y / screen::LinesPerRow;
  if (Screen.RowSet[std::size_t(Row)] >= Screen.Sets.size())
    return 0;
  const std::uint8_t Code = Screen.Codes[std::size_t(Row) * atari::Columns + std::size_t(Cell)];
  const auto& Set = Screen.Sets[Screen.RowSet[std::size_t(Row)]];
  return Set[std::size_t(Code & 0x7F) * 8 + std::size_t(Y % screen::LinesPerRow)] |
         ((Code & screen::InverseCell) != 0 ? InverseBit : 0);
}

// The register pixel I (0 the leftmost) of such a cell shows.
int CellRegister(int Cell, int I) {
  const int Pair = (Cell >> (6 - 2 * I)) & 3;
  return atari::PairRegister(Pair, (Cell & InverseBit) != 0);
}

} // namespace

int ShownRegister(const TAtariScreen& Screen, int X, int Y) {
  return CellRegister(CellOnLine(Screen, Y, X / atari::CellPixels), X % atari::CellPixels);
}

namespace {

using TLinePixels = std::array<std::array<int, atari::ColorRegisters>, atari::Lines>;
using TLineValues = std::array<std::array<std::uint8_t, atari::ColorRegisters>, atari::Lines>;
// The same for every register the per-line code writes, numbered as TRegisterWrite numbers
// them (CHBASE's place stays empty: the rows' sets say where it changes).
constexpr int AllRegisters = atari::ScheduledRegisters;
using TNeeds = std::array<std::array<int, AllRegisters>, atari::Lines>;
using TWanted = std::array<std::array<std::uint8_t, AllRegisters>, atari::Lines>;

bool IsPosition(int Register) {
  return Register >= atari::Hposp0;
}

struct TFullSchedule {
  TRegisterSchedule Schedule;
  TWanted Values{}; // what every register holds on each line
};

// The blanks before the lines of Row, NewSet when the row starts another character set (its
// CHBASE write takes one of them). Before line 0 it is vertical blank, with time for any number.
void OpenRow(TScheduleState& State, int Row, bool NewSet, bool PlayerDma) {
  for (int Line = 0; Line < screen::LinesPerRow; ++Line) {
    const int Y = Row * screen::LinesPerRow + Line;
    if (Y == 0) {
      State.Room[0] = State.PositionRoom[0] = atari::Lines * AllRegisters;
      continue;
    }
    State.Room[Y] = atari::WritesBeforePixels(Line, PlayerDma);
    State.PositionRoom[Y] = atari::PositionWritesBeforePixels(Line, PlayerDma);
    if (Line == 0 && NewSet) {
      --State.Room[Y];
      --State.PositionRoom[Y];
    }
  }
}

// A few registers in order, kept on the stack: a line is scheduled many times a picture.
struct TRegisterList {
  std::array<int, AllRegisters> Items{};
  std::size_t Count = 0;
  void push_back(int R) { Items[Count++] = R; }
  void clear() { Count = 0; }
  std::size_t size() const { return Count; }
  int operator[](std::size_t I) const { return Items[I]; }
  int* begin() { return Items.data(); }
  int* end() { return Items.data() + Count; }
  const int* begin() const { return Items.data(); }
  const int* end() const { return Items.data() + Count; }
  // Sorted so that registers of equal rank keep their order, without the buffer
  // std::stable_sort asks the heap for.
  template <typename TLess> void StableSort(TLess Less) {
    for (std::size_t I = 1; I < Count; ++I) {
      const int R = Items[I];
      std::size_t J = I;
      for (; J > 0 && Less(R, Items[J - 1]); --J)
        Items[J] = Items[J - 1];
      Items[J] = R;
    }
  }
};

// Schedules line Y after the lines above it; the writes it takes go to Writes where given.
// Answers how many writes it placed after vertical blank.
int ScheduleLine(TScheduleState& State, const TNeeds& Pixels, const TWanted& Wanted, int Y,
                 std::array<TLineWrites, atari::Lines>* Writes) {
  auto& [Room, PositionRoom, Free, Values] = State;
  if (Y > 0)
    Values[Y] = Values[Y - 1];
  // The registers this line shows with another value than they hold, the most pixels first.
  TRegisterList Pending;
  for (int R = 0; R < AllRegisters; ++R)
    if (Pixels[Y][R] > 0 && Values[Y][R] != Wanted[Y][R])
      Pending.push_back(R);
  Pending.StableSort([&](int A, int B) { return Pixels[Y][A] > Pixels[Y][B]; });

  // Gives each register a write of its own between Free and Y, the register with the widest
  // choice the earliest blank with room first, which keeps later ones free for later lines
  // (of writes that all end at Y, this fits them whenever any order does); Blanks gets the
  // blank of each, in the order of Chosen as sorted. False: they do not all fit.
  const auto Place = [&](TRegisterList& Chosen, TRegisterList& Blanks) {
    Chosen.StableSort([&](int A, int B) { return Free[A] < Free[B]; });
    Blanks.clear();
    for (int R : Chosen) {
      int Z = Free[R];
      while (Z <= Y && (Room[Z] == 0 || (IsPosition(R) && PositionRoom[Z] == 0)))
        ++Z;
      if (Z > Y)
        return false;
      --Room[Z];
      if (IsPosition(R))
        --PositionRoom[Z];
      Blanks.push_back(Z);
    }
    return true;
  };
  // Gives back the writes Place took.
  const auto Unplace = [&](const TRegisterList& Chosen, const TRegisterList& Blanks) {
    for (std::size_t I = 0; I < Blanks.size(); ++I) {
      ++Room[Blanks[I]];
      if (IsPosition(Chosen[I]))
        ++PositionRoom[Blanks[I]];
    }
  };
  TRegisterList Chosen, Blanks;
  for (int R : Pending) {
    TRegisterList Tried = Chosen;
    Tried.push_back(R);
    const bool Fits = Place(Tried, Blanks);
    Unplace(Tried, Blanks);
    if (Fits)
      Chosen.push_back(R); // otherwise deferred: the old value stays for this line
  }
  Place(Chosen, Blanks);
  int Placed = 0;
  for (std::size_t I = 0; I < Chosen.size(); ++I) {
    const int R = Chosen[I], Z = Blanks[I];
    Placed += Z > 0 ? 1 : 0;
    if (Z > 0 && Writes)
      (*Writes)[Z].Before.push_back({std::uint8_t(R), Wanted[Y][R]});
    for (int Q = Z; Q <= Y; ++Q)
      Values[Q][R] = Wanted[Y][R];
  }
  for (int R = 0; R < AllRegisters; ++R)
    if (Pixels[Y][R] > 0)
      Free[R] = Y + 1;
  return Placed;
}

// The schedule of lines 0 to Lines - 1 alone; the lines after them neither show anything nor
// count. With player/missile DMA on, the lines leave fewer writes.
TFullSchedule ScheduleLines(const TNeeds& Pixels, const TWanted& Wanted,
                            const std::array<std::uint8_t, atari::Rows>& Sets, int Lines,
                            bool PlayerDma) {
  TFullSchedule Full;
  TRegisterSchedule& Schedule = Full.Schedule;
  TScheduleState State;
  for (int Row = 0; Row < atari::Rows; ++Row) {
    const bool NewSet = Row > 0 && Sets[Row] != Sets[Row - 1];
    OpenRow(State, Row, NewSet, PlayerDma);
    if (NewSet)
      Schedule.Writes[Row * screen::LinesPerRow].Before.push_back({atari::Chbase, Sets[Row]});
  }
  for (int Y = 0; Y < Lines; ++Y)
    ScheduleLine(State, Pixels, Wanted, Y, &Schedule.Writes);
  auto& Values = Full.Values;
  Values = State.Values;
  // Positions go first in a blank, after a change of set: the last write of a blank lands
  // too late for some of them.
  for (TLineWrites& Line : Schedule.Writes)
    std::stable_partition(Line.Before.begin(), Line.Before.end(), [](const TRegisterWrite& W) {
      return W.Register == atari::Chbase || IsPosition(W.Register);
    });

  for (int Y = 0; Y < Lines; ++Y) {
    bool Exact = true;
    for (int R = 0; R < AllRegisters; ++R)
      Exact = Exact && (Pixels[Y][R] == 0 || Values[Y][R] == Wanted[Y][R]);
    Schedule.ExactLines += Exact ? 1 : 0;
    for (int R = 0; R < atari::ColorRegisters; ++R)
      Schedule.Values[std::size_t(Y)][std::size_t(R)] = Values[std::size_t(Y)][std::size_t(R)];
  }
  for (int Y = Lines; Y < atari::Lines; ++Y)
    for (int R = 0; R < atari::ColorRegisters; ++R)
      Schedule.Values[std::size_t(Y)][std::size_t(R)] = Values[std::size_t(Y)][std::size_t(R)];
  return Full;
}

// The registers (atari::Colbk .. atari::Colpf3) players show over.
using TUnder = std::array<bool, atari::ColorRegisters>;

// What the players and missiles of line Y need of their registers, where Open(Cell, Y, Under)
// is how many Atari pixels of the cell show a register of Under: a colour as many pixels as
// it shows, a position as many as its bits cover (it puts them elsewhere if it is wrong).
template <typename TOpen>
void AddLinePlayerNeeds(const TPlayerLayer& Layer, int Y, TOpen Open, TNeeds& Pixels,
                        TWanted& Wanted) {
  const TPlayerLine& Line = Layer.Lines[std::size_t(Y)];
  for (int P = 0; P < atari::Players; ++P) {
    const std::size_t Index = std::size_t(P);
    Wanted[Y][atari::Colpm0 + P] = Line.Colors[Index] & atari::ColorBits;
    Wanted[Y][atari::Hposp0 + P] = std::uint8_t(atari::CellPosition(Line.PlayerCell[Index]));
    Wanted[Y][atari::Hposm0 + P] = std::uint8_t(atari::CellPosition(Line.MissileCell[Index]));
    Pixels[Y][atari::Hposp0 + P] = atari::CellPixels * std::popcount(Line.PlayerBits[Index]);
    Pixels[Y][atari::Hposm0 + P] =
        atari::CellPixels * std::popcount(unsigned(Line.MissileBits[Index] & 3));
    Pixels[Y][atari::Colpm0 + P] = 0;
  }
  if (!Line.ShowsAny())
    return;
  TUnder Under{};
  for (int R = 0; R < atari::ColorRegisters; ++R)
    Under[std::size_t(R)] = PlayersOver(Layer.Priority, R);
  const std::array<std::int8_t, atari::Columns> Front = FrontPlayers(Line);
  for (int Cell = 0; Cell < atari::Columns; ++Cell) {
    const int P = Front[std::size_t(Cell)];
    if (P >= 0)
      Pixels[Y][atari::Colpm0 + P] += Open(Cell, Y, Under);
  }
}

template <typename TOpen>
void AddPlayerNeeds(const TPlayerLayer& Layer, TOpen Open, TNeeds& Pixels, TWanted& Wanted) {
  for (int Y = 0; Y < atari::Lines; ++Y)
    AddLinePlayerNeeds(Layer, Y, Open, Pixels, Wanted);
}

// The Atari pixels of a cell of line Y in the data files that show a register of Under.
int DataOpenPixels(const TScreenData& Data, int Cell, int Y, const TUnder& Under) {
  if (Y >= std::clamp(Data.Lines, 0, atari::Lines))
    return Under[atari::Colbk] ? atari::CellPixels : 0;
  const std::uint8_t Byte = Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + std::size_t(Cell)];
  const bool Inverse =
      (Data.Inverse[std::size_t(Y / screen::LinesPerRow) * atari::Columns + std::size_t(Cell)] &
       screen::InverseCell) != 0;
  int Open = 0;
  for (int Shift = 0; Shift < 8; Shift += 2) {
    const int Pair = (Byte >> Shift) & 3;
    Open += Under[std::size_t(atari::PairRegister(Pair, Inverse))] ? 1 : 0;
  }
  return Open;
}

// What line Y of Data needs of the playfield's registers, in the data files' own registers:
// the pixels of each and its value. Lines the bitmap file does not cover are black background.
template <typename TPixels, typename TValues>
void DataLineNeeds(const TScreenData& Data, int Y, TPixels& Pixels, TValues& Wanted) {
  for (int R = 0; R < atari::ColorRegisters; ++R) {
    Pixels[std::size_t(R)] = 0;
    Wanted[std::size_t(R)] = 0;
  }
  if (Y >= std::clamp(Data.Lines, 0, atari::Lines)) {
    Pixels[atari::Colbk] = atari::Pixels;
    return;
  }
  // Each byte's pixels of each bit pair, counted once, pair P's in bits 8P to 8P + 7: the bytes
  // of a line add up in one sum, no count passing a line's 192 pixels.
  static const std::array<std::uint32_t, 256> PairCounts = [] {
    std::array<std::uint32_t, 256> Counts{};
    for (int Byte = 0; Byte < 256; ++Byte)
      for (int Shift = 0; Shift < 8; Shift += 2)
        Counts[std::size_t(Byte)] += std::uint32_t(1) << (8 * ((Byte >> Shift) & 3));
    return Counts;
  }();
  const std::uint8_t* Bitmap = &Data.Bitmap[std::size_t(Y) * screen::BytesPerLine];
  const std::uint8_t* Inverses =
      &Data.Inverse[std::size_t(Y / screen::LinesPerRow) * atari::Columns];
  std::array<std::uint32_t, 2> Sums{};
  for (int Column = 0; Column < atari::Columns; ++Column)
    Sums[(Inverses[Column] & screen::InverseCell) != 0 ? 1 : 0] += PairCounts[Bitmap[Column]];
  const auto Count = [](std::uint32_t Sum, int Pair) { return int((Sum >> (8 * Pair)) & 0xFF); };
  for (int Pair = 0; Pair < 3; ++Pair)
    Pixels[std::size_t(Pair)] += Count(Sums[0], Pair) + Count(Sums[1], Pair);
  Pixels[atari::Colpf2] += Count(Sums[0], 3);
  Pixels[atari::Colpf3] += Count(Sums[1], 3);
  for (int R = 0; R < atari::ColorRegisters; ++R)
    Wanted[std::size_t(R)] =
        Data.Registers[std::size_t(R) * screen::RegisterTableSize + std::size_t(Y)] &
        atari::ColorBits;
}

// The layer as the registers of Full show it: the bits as the layer gives them, the colours and
// positions the registers hold.
std::array<TPlayerLine, atari::Lines> ShownPlayers(const TPlayerLayer& Layer,
                                                   const TFullSchedule& Full) {
  std::array<TPlayerLine, atari::Lines> Lines = Layer.Lines;
  if (Layer.Empty())
    return Lines;
  const auto Cell = [](std::uint8_t Position) {
    return (int(Position) - atari::FirstCellPosition) / atari::CellPixels;
  };
  for (int Y = 0; Y < atari::Lines; ++Y)
    for (int P = 0; P < atari::Players; ++P) {
      const auto& Held = Full.Values[std::size_t(Y)];
      TPlayerLine& Line = Lines[std::size_t(Y)];
      Line.Colors[std::size_t(P)] = Held[std::size_t(atari::Colpm0 + P)];
      Line.PlayerCell[std::size_t(P)] = Cell(Held[std::size_t(atari::Hposp0 + P)]);
      Line.MissileCell[std::size_t(P)] = Cell(Held[std::size_t(atari::Hposm0 + P)]);
    }
  return Lines;
}

int ColorWrites(const TRegisterSchedule& Schedule) {
  int Writes = 0;
  for (const TLineWrites& Line : Schedule.Writes)
    for (const TRegisterWrite& W : Line.Before)
      Writes += W.Register != atari::Chbase ? 1 : 0;
  return Writes;
}

// Whether schedule A shows more lines exactly than B, or as many with fewer writes.
bool Better(int ExactA, int WritesA, int ExactB, int WritesB) {
  return ExactA > ExactB || (ExactA == ExactB && WritesA < WritesB);
}

} // namespace

TRegisterSchedule ScheduleWrites(const TLinePixels& Pixels, const TLineValues& Wanted,
                                 const std::array<std::uint8_t, atari::Rows>& Sets) {
  TNeeds AllPixels{};
  TWanted AllWanted{};
  for (int Y = 0; Y < atari::Lines; ++Y)
    for (int R = 0; R < atari::ColorRegisters; ++R) {
      AllPixels[Y][R] = Pixels[Y][R];
      AllWanted[Y][R] = Wanted[Y][R];
    }
  return ScheduleLines(AllPixels, AllWanted, Sets, atari::Lines, false).Schedule;
}

namespace {

// ShownRegister of the Atari pixels of line Y of Screen, into Shown[0 .. atari::Pixels): each
// cell's byte is looked up once for its four pixels.
void ShownLineRegisters(const TAtariScreen& Screen, int Y, std::uint8_t* Shown) {
  for (int Cell = 0; Cell < atari::Columns; ++Cell) {
    const int OnLine = CellOnLine(Screen, Y, Cell);
    for (int I = 0; I < atari::CellPixels; ++I)
      Shown[Cell * atari::CellPixels + I] = std::uint8_t(CellRegister(OnLine, I));
  }
}

// The same for every line, 192 x 240, row-major.
std::vector<std::uint8_t> ShownRegisters(const TAtariScreen& Screen) {
  std::vector<std::uint8_t> Shown(std::size_t(atari::Pixels) * atari::Lines);
  for (int Y = 0; Y < atari::Lines; ++Y)
    ShownLineRegisters(Screen, Y, &Shown[std::size_t(Y) * atari::Pixels]);
  return Shown;
}

} // namespace

namespace {

// The schedule of Screen from what its lines need, counted already.
TRegisterSchedule ScheduleNeeds(const TAtariScreen& Screen, const TNeeds& Pixels,
                                const TWanted& Wanted) {
  const TFullSchedule Full =
      ScheduleLines(Pixels, Wanted, Screen.RowSet, atari::Lines, !Screen.Players.Empty());
  TRegisterSchedule Schedule = Full.Schedule;
  Schedule.Players = ShownPlayers(Screen.Players, Full);
  return Schedule;
}

} // namespace

TRegisterSchedule ScheduleRegisters(const TAtariScreen& Screen) {
  TNeeds Pixels{};
  TWanted Wanted{};
  const std::vector<std::uint8_t> Shown = ShownRegisters(Screen);
  const auto ShownAt = [&](int X, int Y) {
    return int(Shown[std::size_t(Y) * atari::Pixels + std::size_t(X)]);
  };
  for (int Y = 0; Y < atari::Lines; ++Y) {
    for (int X = 0; X < atari::Pixels; ++X)
      ++Pixels[Y][ShownAt(X, Y)];
    for (int R = 0; R < atari::ColorRegisters; ++R)
      Wanted[Y][R] = DataValue(Screen, R, Y) & atari::ColorBits;
  }
  if (!Screen.Players.Empty())
    AddPlayerNeeds(
        Screen.Players,
        [&](int Cell, int Y, const TUnder& Under) {
          int Open = 0;
          for (int X = Cell * atari::CellPixels; X < (Cell + 1) * atari::CellPixels; ++X)
            Open += Under[std::size_t(ShownAt(X, Y))] ? 1 : 0;
          return Open;
        },
        Pixels, Wanted);
  return ScheduleNeeds(Screen, Pixels, Wanted);
}

TRowSchedule::TRowSchedule(const TScreenData& Data) {
  for (int Row = 0; Row < atari::Rows; ++Row)
    SetRow(Data, Row);
}

void TRowSchedule::SetRow(const TScreenData& Data, int Row) {
  FCells[std::size_t(Row)] = RowCells(Data, Row);
  for (int Y = Row * screen::LinesPerRow; Y < (Row + 1) * screen::LinesPerRow; ++Y) {
    DataLineNeeds(Data, Y, FPixels[std::size_t(Y)], FWanted[std::size_t(Y)]);
    AddLinePlayerNeeds(
        Data.Players, Y,
        [&](int Cell, int Line, const TUnder& Under) {
          return DataOpenPixels(Data, Cell, Line, Under);
        },
        FPixels, FWanted);
  }
  // What the rows from this one down left no longer holds.
  if (Row < FDoneRows) {
    Restart();
  }
}

void TRowSchedule::Restart() {
  FDone = TScheduleState{};
  FDoneRows = 0;
  FSetCells.Clear();
}

void TRowSchedule::ScheduleAbove(int Row) {
  if (Row < FDoneRows) {
    Restart();
  }
  for (; FDoneRows < Row; ++FDoneRows) {
    const TRowCells& Cells = FCells[std::size_t(FDoneRows)];
    const bool NewSet = FDoneRows > 0 && StartsSet(FSetCells, Cells);
    AddToSet(FSetCells, Cells, NewSet);
    OpenRow(FDone, FDoneRows, NewSet, true);
    for (int Y = FDoneRows * screen::LinesPerRow; Y < (FDoneRows + 1) * screen::LinesPerRow; ++Y)
      ScheduleLine(FDone, FPixels, FWanted, Y, nullptr);
  }
}

TRowSchedule::TFigures TRowSchedule::Figures(int Row) {
  ScheduleAbove(Row);
  TScheduleState State = FDone;
  OpenRow(State, Row, Row > 0 && StartsSet(FSetCells, FCells[std::size_t(Row)]), true);
  const int Last = (Row + 1) * screen::LinesPerRow;
  for (int Y = Row * screen::LinesPerRow; Y < Last; ++Y)
    ScheduleLine(State, FPixels, FWanted, Y, nullptr);
  TFigures F;
  for (int Y = Row * screen::LinesPerRow; Y < Last; ++Y) {
    int Wrong = 0;
    for (int R = 0; R < atari::ScheduledRegisters; ++R)
      if (FPixels[std::size_t(Y)][std::size_t(R)] > 0 &&
          State.Values[std::size_t(Y)][std::size_t(R)] != FWanted[std::size_t(Y)][std::size_t(R)])
        Wrong += FPixels[std::size_t(Y)][std::size_t(R)];
    F.ExactLines += Wrong == 0 ? 1 : 0;
    F.WrongPixels += Wrong;
  }
  return F;
}

namespace {

// ChooseRegisters, with the screen of the assignment chosen and its schedule where it made them
// on the way.
TRegisterAssignment ChooseRegisters(const TScreenData& Data, TViewerScreen* Viewer) {
  const int Lines = std::clamp(Data.Lines, 0, atari::Lines);
  TLinePixels DataPixels{};
  TLineValues DataWanted{};
  for (int Y = 0; Y < atari::Lines; ++Y)
    DataLineNeeds(Data, Y, DataPixels[Y], DataWanted[Y]);

  // The character sets change where they would without any reassignment: the sets the
  // reassignment makes are not known before it is chosen, and rows need as many characters
  // in any order of their registers.
  const TRegisterAssignment Same = SameRegistersEverywhere();
  const TAtariScreen SameScreen = BuildAtariScreen(Data, Same);

  TRegisterAssignment Chosen = Same;
  TNeeds Pixels{};
  TWanted Wanted{};
  // The players need the same of their registers in any order of a row's registers: COLBK
  // stays in place where they are, and pairs 11 keep theirs.
  const bool WithPlayers = !Data.Players.Empty();
  if (WithPlayers) {
    AddPlayerNeeds(
        Data.Players,
        [&](int Cell, int Y, const TUnder& Under) { return DataOpenPixels(Data, Cell, Y, Under); },
        Pixels, Wanted);
  }
  const auto Place = [&](int Row, const TRowRegisters& Registers) {
    for (int Y = Row * screen::LinesPerRow; Y < (Row + 1) * screen::LinesPerRow; ++Y)
      for (int R = 0; R < atari::ColorRegisters; ++R) {
        Pixels[Y][Registers[std::size_t(R)]] = DataPixels[Y][R];
        Wanted[Y][Registers[std::size_t(R)]] = DataWanted[Y][R];
      }
  };
  // The rows above are scheduled once, in the orders chosen for them: each order of a row is
  // weighed by its own lines, the lines in all their colours and the writes they take, which
  // the rows above add to alike. A line's registers are settled once it is scheduled: a later
  // write goes only where a line no longer shows the register.
  TScheduleState Done;
  const auto ScheduleRow = [&](TScheduleState& State, int Row, int& Writes) {
    OpenRow(State, Row, Row > 0 && SameScreen.RowSet[Row] != SameScreen.RowSet[Row - 1],
            WithPlayers);
    int Exact = 0;
    for (int Y = Row * screen::LinesPerRow; Y < (Row + 1) * screen::LinesPerRow; ++Y) {
      Writes += ScheduleLine(State, Pixels, Wanted, Y, nullptr);
      bool Shown = true;
      for (int R = 0; R < AllRegisters; ++R)
        Shown = Shown && (Pixels[Y][R] == 0 || State.Values[Y][R] == Wanted[Y][R]);
      Exact += Shown ? 1 : 0;
    }
    return Exact;
  };
  for (int Row = 0; Row < atari::Rows; ++Row) {
    // Rows the bitmap file does not cover stay blank characters on COLBK.
    if (Row * screen::LinesPerRow >= Lines) {
      Place(Row, SameRegisters);
      continue;
    }
    // The six orders of the first three registers, the data files' own first.
    TRowRegisters Order = SameRegisters, Best = SameRegisters;
    int BestExact = -1, BestWrites = 0;
    const bool KeepsBackground = Data.Players.RowShowsAny(Row);
    do {
      // Players show through COLBK: a row with them keeps its background colour there.
      if (KeepsBackground && Order[atari::Colbk] != atari::Colbk)
        continue;
      Place(Row, Order);
      TScheduleState State = Done;
      int Writes = 0;
      const int Exact = ScheduleRow(State, Row, Writes);
      if (Better(Exact, Writes, BestExact, BestWrites)) {
        Best = Order;
        BestExact = Exact;
        BestWrites = Writes;
      }
    } while (std::next_permutation(Order.begin(), Order.begin() + 3));
    Chosen[std::size_t(Row)] = Best;
    Place(Row, Best);
    int Writes = 0;
    ScheduleRow(Done, Row, Writes);
  }
  // What the lines need in the registers chosen is placed already: the screen's schedule
  // starts from there rather than counting its pixels again.
  if (Chosen == Same) {
    if (Viewer) {
      Viewer->Screen = SameScreen;
      Viewer->Schedule = ScheduleNeeds(SameScreen, Pixels, Wanted);
    }
    return Same;
  }

  // Taken a row at a time, the choice can still lose to the data files' own order over the
  // whole screen, with the sets it really makes.
  TAtariScreen MineScreen = BuildAtariScreen(Data, Chosen);
  TRegisterSchedule Mine = ScheduleNeeds(MineScreen, Pixels, Wanted);
  for (int Row = 0; Row < atari::Rows; ++Row)
    Place(Row, SameRegisters);
  TRegisterSchedule Theirs = ScheduleNeeds(SameScreen, Pixels, Wanted);
  const bool TheirsBetter =
      Better(Theirs.ExactLines, ColorWrites(Theirs), Mine.ExactLines, ColorWrites(Mine));
  if (Viewer) {
    Viewer->Screen = TheirsBetter ? SameScreen : std::move(MineScreen);
    Viewer->Schedule = TheirsBetter ? std::move(Theirs) : std::move(Mine);
  }
  return TheirsBetter ? Same : Chosen;
}

} // namespace

TRegisterAssignment ChooseRegisters(const TScreenData& Data) {
  return ChooseRegisters(Data, nullptr);
}

TViewerScreen ViewerScreen(const TScreenData& Data) {
  TViewerScreen Viewer;
  ChooseRegisters(Data, &Viewer);
  return Viewer;
}

namespace {

// Line Y's codes into Codes[0 .. atari::Pixels), Shown the registers its pixels show: where a
// player or missile covers the pixel and may show over the playfield's register there, its
// colour; the register's otherwise.
template <typename TRegisterValue>
void RenderLine(const TAtariScreen& Screen, const TPlayerLine& Players, const std::uint8_t* Shown,
                int Y, TRegisterValue RegisterValue, std::uint8_t* Codes) {
  const bool WithPlayers = !Screen.Players.Empty();
  std::array<bool, atari::ColorRegisters> Under{};
  for (int R = 0; R < atari::ColorRegisters; ++R)
    Under[std::size_t(R)] = WithPlayers && PlayersOver(Screen.Players.Priority, R);
  // The player in front over each cell, looked up once a line.
  std::array<std::int8_t, atari::Columns> Front;
  Front.fill(-1);
  if (WithPlayers)
    Front = FrontPlayers(Players);
  std::array<std::uint8_t, atari::ColorRegisters> Value{};
  for (int R = 0; R < atari::ColorRegisters; ++R)
    Value[std::size_t(R)] = RegisterValue(R, Y);
  for (int Cell = 0; Cell < atari::Columns; ++Cell) {
    const int Player = Front[std::size_t(Cell)];
    const std::uint8_t Color = Player >= 0 ? Players.Colors[std::size_t(Player)] : 0;
    for (int I = Cell * atari::CellPixels; I < (Cell + 1) * atari::CellPixels; ++I) {
      const int Register = Shown[I];
      Codes[I] = Player >= 0 && Under[std::size_t(Register)] ? Color : Value[std::size_t(Register)];
    }
  }
}

template <typename TRegisterValue>
std::vector<std::uint8_t> RenderCodes(const TAtariScreen& Screen,
                                      const std::array<TPlayerLine, atari::Lines>& Players,
                                      TRegisterValue RegisterValue) {
  std::vector<std::uint8_t> Codes(std::size_t(atari::Pixels) * atari::Lines);
  std::array<std::uint8_t, atari::Pixels> Shown;
  for (int Y = 0; Y < atari::Lines; ++Y) {
    ShownLineRegisters(Screen, Y, Shown.data());
    RenderLine(Screen, Players[std::size_t(Y)], Shown.data(), Y, RegisterValue,
               &Codes[std::size_t(Y) * atari::Pixels]);
  }
  return Codes;
}

} // namespace

std::vector<std::uint8_t> RenderViewerCodes(const TAtariScreen& Screen,
                                            const TRegisterSchedule& S) {
  return RenderCodes(Screen, S.Players, [&](int Register, int Y) { return S.Values[Y][Register]; });
}

void RenderViewerLine(const TAtariScreen& Screen, const TRegisterSchedule& S, int Y,
                      std::uint8_t* Codes) {
  std::array<std::uint8_t, atari::Pixels> Shown;
  ShownLineRegisters(Screen, Y, Shown.data());
  RenderLine(
      Screen, S.Players[std::size_t(Y)], Shown.data(), Y,
      [&](int Register, int Line) { return S.Values[Line][Register]; }, Codes);
}

bool SameViewerLine(const TAtariScreen& A, const TRegisterSchedule& SA, const TAtariScreen& B,
                    const TRegisterSchedule& SB, int Y) {
  if (A.Players.Empty() != B.Players.Empty() || A.Players.Priority != B.Players.Priority ||
      !(SA.Players[std::size_t(Y)] == SB.Players[std::size_t(Y)]))
    return false;
  for (int R = 0; R < atari::ColorRegisters; ++R)
    if (SA.Values[std::size_t(Y)][std::size_t(R)] != SB.Values[std::size_t(Y)][std::size_t(R)])
      return false;
  for (int Cell = 0; Cell < atari::Columns; ++Cell)
    if (CellOnLine(A, Y, Cell) != CellOnLine(B, Y, Cell))
      return false;
  return true;
}

std::vector<std::uint8_t> RenderDataCodes(const TAtariScreen& Screen) {
  return RenderCodes(Screen, Screen.Players.Lines,
                     [&](int Register, int Y) { return DataValue(Screen, Register, Y); });
}

} // namespace quorvel
