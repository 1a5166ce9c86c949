#include "players/player_placement.h"

#include "atari/register_schedule.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>

namespace quorvel {

namespace {

using atari::CellPixels;
using atari::Columns;
using atari::LinesPerRow;
using atari::Pixels;

constexpr int NoColor = -1;
constexpr int Channels = atari::Players;
// The five registers a row shows, in the order of the .col tables; pair 11 shows Colpf2 in a
// normal cell and Colpf3 in an inverse one.
constexpr int Registers = atari::ColorRegisters;

std::uint8_t RegisterValue(const TScreenData& Data, int Register, int Y) {
  return Data.Registers[std::size_t(Register) * screen::RegisterTableSize + std::size_t(Y)];
}

// The colour values the Atari pixels of cells First to Last of line Y show, the playfield's
// register there or the player or missile over it, from Shown[First * CellPixels] on. The
// judge and the patches ask for whole lines, often: the line's registers and the player in
// front of each cell are looked up once.
void ShownCells(const TScreenData& Data, int Y, int First, int Last, std::uint8_t* Shown) {
  const TPlayerLine& Players = Data.Players.Lines[std::size_t(Y)];
  // Per register, the value it shows and whether a player shows over it.
  std::array<std::uint8_t, Registers> Value{};
  std::array<bool, Registers> Under{};
  for (int R = 0; R < Registers; ++R) {
    Value[std::size_t(R)] = RegisterValue(Data, R, Y) & atari::ColorBits;
    Under[std::size_t(R)] = PlayersOver(Data.Players.Priority, R);
  }
  const std::array<std::int8_t, Columns> Front = FrontPlayers(Players);
  const std::uint8_t* Bitmap = &Data.Bitmap[std::size_t(Y) * screen::BytesPerLine];
  const std::uint8_t* Inverses = &Data.Inverse[std::size_t(Y / LinesPerRow) * Columns];
  // Per bit pair, the value a cell shows: without a player, in normal and in inverse cells.
  const std::array<std::array<std::uint8_t, 4>, 2> Bare{
      {{Value[0], Value[1], Value[2], Value[atari::Colpf2]},
       {Value[0], Value[1], Value[2], Value[atari::Colpf3]}}};
  for (int Cell = First; Cell <= Last; ++Cell) {
    const std::uint8_t Byte = Bitmap[Cell];
    const bool Inverse = (Inverses[Cell] & screen::InverseCell) != 0;
    const int Player = Front[std::size_t(Cell)];
    std::array<std::uint8_t, 4> ByPair = Bare[Inverse ? 1 : 0];
    if (Player >= 0) {
      const std::uint8_t Color = Players.Colors[std::size_t(Player)] & atari::ColorBits;
      for (int Pair = 0; Pair < 4; ++Pair)
        if (Under[std::size_t(atari::PairRegister(Pair, Inverse))])
          ByPair[std::size_t(Pair)] = Color;
    }
    std::uint8_t* Pixel = Shown + Cell * CellPixels;
    static_assert(CellPixels == 4, "a cell's byte holds four pixels");
    Pixel[0] = ByPair[std::size_t(Byte >> 6)];
    Pixel[1] = ByPair[std::size_t((Byte >> 4) & 3)];
    Pixel[2] = ByPair[std::size_t((Byte >> 2) & 3)];
    Pixel[3] = ByPair[std::size_t(Byte & 3)];
  }
}

// One line of one cell: its distinct colours (row colour indices) with their pixels, and each
// one's place among the colours of the whole cell.
struct TCellLine {
  std::uint8_t N = 0;
  std::array<std::uint8_t, CellPixels> Color{};
  std::array<std::uint8_t, CellPixels> Count{};
  std::array<std::uint8_t, CellPixels> Slot{};
};

// The most colours the lines of one cell hold together.
constexpr int MostCellColors = CellPixels * LinesPerRow;

// The part a colour plays in a cell: shown by pair 01 or 10, by pair 11 of normal or of inverse
// cells, the background's, or a covering player's.
enum TRole : std::uint8_t {
  Pairs = 1,
  NormalEleven = 2,
  InverseEleven = 4,
  Back = 8,
  Covered = 16
};

// What a cell shows best: whether it is inverse, and which colour covers each of its lines.
struct TCellChoice {
  int Exact = 0;
  bool Inverse = false;
  std::array<int, LinesPerRow> Cover{};
};

// Values by a key of 63 bits: looked up far more often than made.
template <typename TValue> class TKeyedTable {
public:
  // FirstSize, a power of two, the slots it starts with.
  explicit TKeyedTable(std::size_t FirstSize = 1024) : FFirstSize(FirstSize) {}
  const TValue* Find(std::uint64_t Key) const {
    if (FKeys.empty())
      return nullptr;
    for (std::size_t I = Slot(Key);; I = (I + 1) & (FKeys.size() - 1)) {
      if (FKeys[I] == Empty)
        return nullptr;
      if (FKeys[I] == Key)
        return &FValues[FIndex[I]];
    }
  }
  void Add(std::uint64_t Key, const TValue& Value) {
    if (2 * (FValues.size() + 1) > FKeys.size())
      Grow();
    Place(Key, std::uint32_t(FValues.size()));
    FValues.push_back(Value);
  }

private:
  static constexpr std::uint64_t Empty = ~std::uint64_t(0);
  std::size_t Slot(std::uint64_t Key) const {
    return std::size_t((Key * 0x9E3779B97F4A7C15ull) >> 32) & (FKeys.size() - 1);
  }
  void Place(std::uint64_t Key, std::uint32_t Index) {
    std::size_t I = Slot(Key);
    while (FKeys[I] != Empty)
      I = (I + 1) & (FKeys.size() - 1);
    FKeys[I] = Key;
    FIndex[I] = Index;
  }
  void Grow() {
    std::vector<std::uint64_t> Keys(std::max(FFirstSize, 2 * FKeys.size()), Empty);
    std::vector<std::uint32_t> Index(Keys.size());
    std::swap(Keys, FKeys);
    std::swap(Index, FIndex);
    for (std::size_t I = 0; I < Keys.size(); ++I)
      if (Keys[I] != Empty)
        Place(Keys[I], Index[I]);
  }
  std::vector<std::uint64_t> FKeys;
  std::vector<std::uint32_t> FIndex;
  std::vector<TValue> FValues;
  std::size_t FFirstSize;
};
using TChoiceTable = TKeyedTable<TCellChoice>;

// A player and its missile in one colour: the first cell of each one's window, -1 unused.
struct TChannelPlan {
  int Color = NoColor;
  int Player = -1;
  int Missile = -1;
  bool Covers(int Cell) const {
    return (Player >= 0 && Cell >= Player && Cell < Player + atari::PlayerCells) ||
           (Missile >= 0 && Cell >= Missile && Cell < Missile + atari::MissileCells);
  }
  bool operator==(const TChannelPlan&) const = default;
};

// A plan's channels, at most one per player: plans are made and copied by the thousand a
// picture, without an allocation each.
class TChannelList {
public:
  const TChannelPlan* begin() const { return FItems.data(); }
  const TChannelPlan* end() const { return FItems.data() + FSize; }
  TChannelPlan* begin() { return FItems.data(); }
  TChannelPlan* end() { return FItems.data() + FSize; }
  std::size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  const TChannelPlan& operator[](std::size_t I) const { return FItems[I]; }
  TChannelPlan& operator[](std::size_t I) { return FItems[I]; }
  const TChannelPlan& back() const { return FItems[FSize - 1]; }
  void push_back(const TChannelPlan& Channel) { FItems.at(FSize++) = Channel; }
  // Keeps the first Size.
  void resize(std::size_t Size) { FSize = std::min(Size, FSize); }
  bool operator==(const TChannelList& Other) const {
    return std::equal(begin(), end(), Other.begin(), Other.end());
  }

private:
  std::array<TChannelPlan, Channels> FItems{};
  std::size_t FSize = 0;
};

// How a row shows its colours: the background (COLBK), the colours of pair 01 and 10 in any
// cell and of pair 11 in normal and inverse cells (NoColor where a register is free), and the
// players.
struct TRowPlan {
  int Background = 0;
  std::array<int, 4> Playfield{NoColor, NoColor, NoColor, NoColor};
  TChannelList Channels;
  bool operator==(const TRowPlan&) const = default;
};

// What the cells of a row show without players under one background and playfield, which most
// of the row's plans share: each plan asks only about the cells its players cover.
struct TField {
  std::uint64_t Key = 0;
  // By colour index, the parts it plays (TRole) but a player's.
  std::vector<std::uint8_t> Role;
  std::array<int, Columns> Exact{};
  std::array<bool, Columns> Inverse{};
  int Sum = 0;
  // By colour index, the pixels the cells lose; made when first asked for.
  std::vector<int> Lost;
};

// Where the row's steps of players came: the colours on players and the plan they showed best.
struct TStepSeen {
  std::vector<int> Extra;
  TRowPlan Plan;
  int Exact = 0;
};

// A row of the picture in the colours it wants, as row colour indices: 0 the colour of the
// most pixels.
struct TRowPicture {
  std::vector<std::uint8_t> Values; // by colour index
  std::vector<int> Counts;          // by colour index
  // Per colour index, its pixels in each cell.
  std::vector<std::array<std::uint8_t, Columns>> InCell;
  std::array<std::array<TCellLine, Columns>, LinesPerRow> Lines{};
  std::array<std::array<std::uint8_t, atari::Pixels>, LinesPerRow> Index{};
  // Per cell, the distinct colours of its lines.
  std::array<std::array<std::uint8_t, MostCellColors>, Columns> CellColors{};
  std::array<std::uint8_t, Columns> CellColorCount{};
  // Per colour index, its place among CellColors in each cell that holds it.
  std::vector<std::array<std::uint8_t, Columns>> SlotIn;
  // Per colour index, the windows of the player that showed the colour on the row above: a
  // player that stays where it was costs no position write on the row's first line, where
  // the fewest writes fit. -1 where none did.
  std::vector<std::array<int, 2>> Held;
  int Size() const { return int(Values.size()); }
  // The row's plans ask the same of a cell and of a colour again and again: the row's fields,
  // what ChooseCell found by field, cell and the colours covered there, and what CoverGains
  // found for a colour (by 2 * colour, + 1 where the background has a second register) under
  // Background.
  mutable std::vector<TField> Fields;
  mutable TChoiceTable FieldChoices;
  mutable std::vector<std::optional<std::array<int, Columns>>> Gains;
  mutable int GainsBackground = NoColor;
  // The same for the windows, player's and missile's, that the first channel of a colour takes
  // by those gains alone.
  mutable std::vector<std::optional<std::array<int, 2>>> FirstWindows;
  // The pixels two colours share cell by cell, by Size() * one + other.
  mutable std::vector<std::optional<int>> Together;
  // The plans MakePlan made, by their background, colours on players and second background.
  mutable TKeyedTable<TRowPlan> Made{128};
  mutable std::vector<TStepSeen> StepsSeen;
};

TRowPicture ReadRow(const std::vector<std::uint8_t>& Wanted, int Row) {
  TRowPicture P;
  std::array<int, 256> Count{};
  std::array<int, 256> First{};
  First.fill(-1);
  for (int L = 0; L < LinesPerRow; ++L)
    for (int X = 0; X < Pixels; ++X) {
      const std::uint8_t V =
          Wanted[std::size_t(Row * LinesPerRow + L) * Pixels + std::size_t(X)] & atari::ColorBits;
      if (Count[V]++ == 0)
        First[V] = L * Pixels + X;
    }
  std::vector<std::uint8_t> Order;
  for (int V = 0; V < 256; ++V)
    if (Count[std::size_t(V)] > 0)
      Order.push_back(std::uint8_t(V));
  std::stable_sort(Order.begin(), Order.end(), [&](std::uint8_t A, std::uint8_t B) {
    return Count[A] != Count[B] ? Count[A] > Count[B] : First[A] < First[B];
  });
  std::array<std::uint8_t, 256> IndexOf{};
  for (std::size_t K = 0; K < Order.size(); ++K) {
    IndexOf[Order[K]] = std::uint8_t(K);
    P.Values.push_back(Order[K]);
    P.Counts.push_back(Count[Order[K]]);
  }
  P.InCell.assign(Order.size(), {});
  P.SlotIn.assign(Order.size(), {});
  P.Held.assign(Order.size(), {-1, -1});
  for (int L = 0; L < LinesPerRow; ++L)
    for (int X = 0; X < Pixels; ++X) {
      const std::uint8_t K =
          IndexOf[Wanted[std::size_t(Row * LinesPerRow + L) * Pixels + std::size_t(X)] &
                  atari::ColorBits];
      const std::size_t Column = std::size_t(X / CellPixels);
      P.Index[std::size_t(L)][std::size_t(X)] = K;
      // The cell's first pixel of the colour gives it the next place among the cell's colours.
      if (P.InCell[K][Column]++ == 0) {
        P.SlotIn[K][Column] = P.CellColorCount[Column];
        P.CellColors[Column][P.CellColorCount[Column]++] = K;
      }
      TCellLine& Cell = P.Lines[std::size_t(L)][Column];
      int I = 0;
      while (I < Cell.N && Cell.Color[std::size_t(I)] != K)
        ++I;
      if (I == Cell.N) {
        Cell.Slot[std::size_t(Cell.N)] = P.SlotIn[K][Column];
        Cell.Color[std::size_t(Cell.N++)] = K;
      }
      ++Cell.Count[std::size_t(I)];
    }
  return P;
}

// What a cell shows where no player of a colour the cell holds covers it: each of its lines
// shows the pixels of the registers' colours, pair 11's of the side taken, and the background's.
TCellChoice UncoveredChoice(const TRowPicture& P, const TRowPlan& Plan, int Cell) {
  const auto InCell = [&](int K) {
    return K == NoColor ? 0 : int(P.InCell[std::size_t(K)][std::size_t(Cell)]);
  };
  const bool Normal = Plan.Playfield[3] == NoColor || InCell(Plan.Playfield[2]) > 0 ||
                      InCell(Plan.Playfield[3]) == 0;
  const bool Inverse = Plan.Playfield[3] != NoColor && InCell(Plan.Playfield[3]) > 0;
  const auto Shown = [&](int Eleven) {
    int Sum = InCell(Plan.Playfield[0]) + InCell(Plan.Playfield[1]) + InCell(Eleven);
    if (Plan.Background != Plan.Playfield[0] && Plan.Background != Plan.Playfield[1] &&
        Plan.Background != Eleven)
      Sum += InCell(Plan.Background);
    return Sum;
  };
  TCellChoice Choice;
  Choice.Cover.fill(NoColor);
  if (Normal)
    Choice.Exact = Shown(Plan.Playfield[2]);
  if (Inverse) {
    const int Exact = Shown(Plan.Playfield[3]);
    if (!Normal || Exact > Choice.Exact) {
      Choice.Exact = Exact;
      Choice.Inverse = true;
    }
  }
  return Choice;
}

// The field of Plan's background and playfield, made the first time a plan of the row has them.
std::size_t FieldOf(const TRowPicture& P, const TRowPlan& Plan) {
  std::uint64_t Key = std::uint64_t(Plan.Background + 1);
  for (int K : Plan.Playfield)
    Key = Key << 8 | std::uint64_t(K + 1);
  // The plans of one step mostly share the field made last.
  for (std::size_t I = P.Fields.size(); I-- > 0;)
    if (P.Fields[I].Key == Key)
      return I;
  TField Field;
  Field.Key = Key;
  Field.Role.assign(std::size_t(P.Size()), 0);
  const auto Plays = [&](int K, std::uint8_t Role) {
    if (K != NoColor)
      Field.Role[std::size_t(K)] |= Role;
  };
  Plays(Plan.Playfield[0], Pairs);
  Plays(Plan.Playfield[1], Pairs);
  Plays(Plan.Playfield[2], NormalEleven);
  Plays(Plan.Playfield[3], InverseEleven);
  Plays(Plan.Background, Back);
  for (int Cell = 0; Cell < Columns; ++Cell) {
    const TCellChoice Choice = UncoveredChoice(P, Plan, Cell);
    Field.Exact[std::size_t(Cell)] = Choice.Exact;
    Field.Inverse[std::size_t(Cell)] = Choice.Inverse;
    Field.Sum += Choice.Exact;
  }
  P.Fields.push_back(std::move(Field));
  return P.Fields.size() - 1;
}

// Per cell, the colours it holds (bit S for CellColors[S]) that a channel's windows take in.
using TCoverMasks = std::array<std::uint32_t, Columns>;
static_assert(MostCellColors <= 32, "a cell's colours fit a mask");

TCoverMasks CoverMasks(const TRowPicture& P, const TRowPlan& Plan) {
  TCoverMasks Masks{};
  for (const TChannelPlan& Channel : Plan.Channels) {
    const auto& InCell = P.InCell[std::size_t(Channel.Color)];
    const auto& SlotIn = P.SlotIn[std::size_t(Channel.Color)];
    const auto Take = [&](int First, int Width) {
      for (int Cell = std::max(First, 0); First >= 0 && Cell < std::min(First + Width, Columns);
           ++Cell)
        if (InCell[std::size_t(Cell)] > 0)
          Masks[std::size_t(Cell)] |= std::uint32_t(1) << SlotIn[std::size_t(Cell)];
    };
    Take(Channel.Player, atari::PlayerCells);
    Take(Channel.Missile, atari::MissileCells);
  }
  return Masks;
}

// What Cell shows best under a plan of field Field whose players cover the colours of Mask
// there (not 0).
TCellChoice ChooseCell(const TRowPicture& P, const TRowPlan& Plan, std::size_t Field, int Cell,
                       std::uint32_t Mask) {
  // Field, cell and mask say all: most plans of a row ask again what one before them asked.
  const std::uint64_t Key =
      std::uint64_t(Field) << 38 | std::uint64_t(Cell) << 32 | std::uint64_t(Mask);
  if (const TCellChoice* Found = P.FieldChoices.Find(Key))
    return *Found;
  const auto InCell = [&](int K) {
    return K == NoColor ? 0 : int(P.InCell[std::size_t(K)][std::size_t(Cell)]);
  };
  // Pair 11 shows one colour in normal cells and the other in inverse ones: a cell without the
  // one has nothing to lose by the other.
  const bool Normal = Plan.Playfield[3] == NoColor || InCell(Plan.Playfield[2]) > 0 ||
                      InCell(Plan.Playfield[3]) == 0;
  const bool Inverse = Plan.Playfield[3] != NoColor && InCell(Plan.Playfield[3]) > 0;
  // The part each colour of the cell plays. A colour that a register shows needs nothing of
  // pair 00.
  std::array<std::uint8_t, MostCellColors> Role;
  const std::size_t Column = std::size_t(Cell);
  const std::vector<std::uint8_t>& FieldRole = P.Fields[Field].Role;
  for (int S = 0; S < P.CellColorCount[Column]; ++S)
    Role[std::size_t(S)] = std::uint8_t(FieldRole[P.CellColors[Column][std::size_t(S)]] |
                                        ((Mask >> S & 1) != 0 ? Covered : 0));
  TCellChoice Best;
  Best.Exact = -1;
  for (int Side = Normal ? 0 : 1; Side < (Inverse ? 2 : 1); ++Side) {
    TCellChoice Choice;
    Choice.Inverse = Side == 1;
    const std::uint8_t ShownBy = Pairs | (Side == 1 ? InverseEleven : NormalEleven);
    for (int L = 0; L < LinesPerRow; ++L) {
      const TCellLine& Line = P.Lines[std::size_t(L)][Column];
      // The pixels the registers show, then the best colour for pair 00: the background's, or
      // that of a player over the cell.
      int Shown = 0, Zero = 0, Cover = NoColor;
      for (int I = 0; I < Line.N; ++I) {
        const std::uint8_t R = Role[Line.Slot[std::size_t(I)]];
        const int Count = Line.Count[std::size_t(I)];
        if ((R & ShownBy) != 0) {
          Shown += Count;
        } else if ((R & Back) != 0) {
          if (Count > Zero || (Count == Zero && Cover != NoColor)) {
            Zero = Count;
            Cover = NoColor;
          }
        } else if ((R & Covered) != 0 && Count > Zero) {
          Zero = Count;
          Cover = Line.Color[std::size_t(I)];
        }
      }
      Choice.Cover[std::size_t(L)] = Cover;
      Choice.Exact += Shown + Zero;
    }
    if (Choice.Exact > Best.Exact)
      Best = Choice;
  }
  P.FieldChoices.Add(Key, Best);
  return Best;
}

// What Cell shows best under a plan of field Field, Mask the colours of the cell its players
// cover: a player over the cell changes nothing where the cell lacks its colour.
TCellChoice CellChoice(const TRowPicture& P, const TRowPlan& Plan, std::size_t Field, int Cell,
                       std::uint32_t Mask) {
  if (Mask != 0)
    return ChooseCell(P, Plan, Field, Cell, Mask);
  TCellChoice Choice;
  Choice.Exact = P.Fields[Field].Exact[std::size_t(Cell)];
  Choice.Inverse = P.Fields[Field].Inverse[std::size_t(Cell)];
  Choice.Cover.fill(NoColor);
  return Choice;
}

int PlanExact(const TRowPicture& P, const TRowPlan& Plan) {
  const std::size_t Field = FieldOf(P, Plan);
  const TCoverMasks Masks = CoverMasks(P, Plan);
  int Exact = P.Fields[Field].Sum;
  for (int Cell = 0; Cell < Columns; ++Cell)
    if (const std::uint32_t Mask = Masks[std::size_t(Cell)]; Mask != 0)
      Exact +=
          ChooseCell(P, Plan, Field, Cell, Mask).Exact - P.Fields[Field].Exact[std::size_t(Cell)];
  return Exact;
}

// The pixels of colour K in the cells that the windows of its channels take, each cell once.
int WindowPixels(const TRowPicture& P, std::span<const TChannelPlan> Channels, int K) {
  // The cells taken, bit Cell.
  std::uint64_t Taken = 0;
  const auto Take = [&](int Window, int Width) {
    for (int Cell = std::max(Window, 0); Window >= 0 && Cell < std::min(Window + Width, Columns);
         ++Cell)
      Taken |= std::uint64_t(1) << Cell;
  };
  for (const TChannelPlan& Channel : Channels)
    if (Channel.Color == K) {
      Take(Channel.Player, atari::PlayerCells);
      Take(Channel.Missile, atari::MissileCells);
    }
  int Sum = 0;
  for (; Taken != 0; Taken &= Taken - 1)
    Sum += P.InCell[std::size_t(K)][std::size_t(std::countr_zero(Taken))];
  return Sum;
}

// Each colour of Plan's players once, over the cells its windows take; with InPlayfield those
// of the playfield's colours too.
int CoveredPixels(const TRowPicture& P, const TRowPlan& Plan, bool InPlayfield) {
  const std::span<const TChannelPlan> Channels(Plan.Channels.begin(), Plan.Channels.end());
  int Sum = 0;
  for (std::size_t I = 0; I < Channels.size(); ++I) {
    const int K = Channels[I].Color;
    if (K == Plan.Background ||
        (!InPlayfield &&
         std::find(Plan.Playfield.begin(), Plan.Playfield.end(), K) != Plan.Playfield.end()) ||
        std::any_of(Channels.begin(), Channels.begin() + std::ptrdiff_t(I),
                    [&](const TChannelPlan& C) { return C.Color == K; }))
      continue;
    Sum += WindowPixels(P, Channels.subspan(I), K);
  }
  return Sum;
}

// At least as many pixels as Plan shows (PlanExact), counted without a cell: all the pixels
// of the playfield's and the background's colours, every cell on both sides of pair 11, and
// those of the players' colours their windows take.
int FirstBound(const TRowPicture& P, const TRowPlan& Plan) {
  int Bound = P.Counts[std::size_t(Plan.Background)];
  for (int K : Plan.Playfield)
    if (K != NoColor && K != Plan.Background)
      Bound += P.Counts[std::size_t(K)];
  return Bound + CoveredPixels(P, Plan, false);
}

// At least as many pixels as Plan shows (PlanExact), found without its covered cells: a player
// over a cell adds at most the pixels of its colour there to what the cell shows without one.
// Where FirstBound cannot beat Beat, it is the bound.
int PlanBound(const TRowPicture& P, const TRowPlan& Plan, int Beat) {
  const int Bound = FirstBound(P, Plan);
  if (Bound <= Beat)
    return Bound;
  return P.Fields[FieldOf(P, Plan)].Sum + CoveredPixels(P, Plan, true);
}

// The gains and first windows the row keeps are those of one background.
void KeepGainsFor(const TRowPicture& P, int Background) {
  if (P.GainsBackground != Background) {
    P.Gains.assign(2 * std::size_t(P.Size()), std::nullopt);
    P.FirstWindows.assign(P.Gains.size(), std::nullopt);
    P.GainsBackground = Background;
  }
}

// Pixels a player of colour K wins in each cell over a playfield without K, with a second
// register of the playfield for the background or not (BackgroundElsewhere): on each line,
// the colour's pixels that no register shows, less the background's that only COLBK shows.
std::array<int, Columns> CoverGains(const TRowPicture& P, int Background, bool BackgroundElsewhere,
                                    int K) {
  std::array<int, Columns> Gains{};
  KeepGainsFor(P, Background);
  std::optional<std::array<int, Columns>>& Known =
      P.Gains[2 * std::size_t(K) + (BackgroundElsewhere ? 1 : 0)];
  if (Known)
    return *Known;
  for (int Cell = 0; Cell < Columns; ++Cell) {
    const int Own = P.InCell[std::size_t(K)][std::size_t(Cell)];
    if (Own == 0 || BackgroundElsewhere ||
        P.InCell[std::size_t(Background)][std::size_t(Cell)] == 0) {
      Gains[std::size_t(Cell)] = Own;
      continue;
    }
    for (int L = 0; L < LinesPerRow; ++L) {
      const TCellLine& Line = P.Lines[std::size_t(L)][std::size_t(Cell)];
      int Gain = 0;
      for (int I = 0; I < Line.N; ++I) {
        if (Line.Color[std::size_t(I)] == K)
          Gain += Line.Count[std::size_t(I)];
        else if (Line.Color[std::size_t(I)] == Background)
          Gain -= Line.Count[std::size_t(I)];
      }
      Gains[std::size_t(Cell)] += std::max(Gain, 0);
    }
  }
  Known = Gains;
  return Gains;
}

// The window of Width cells within the playfield that takes most of Gains, Held where it
// takes as much; -1 where none takes anything.
int BestWindow(const std::array<int, Columns>& Gains, int Width, int Held = -1) {
  int Best = -1, BestSum = 0, HeldSum = -1;
  // The sum of the window from First on, moved along a cell at a time.
  int Taken = 0;
  for (int Cell = 0; Cell < Width; ++Cell)
    Taken += Gains[std::size_t(Cell)];
  for (int First = 0; First + Width <= Columns; ++First) {
    if (First > 0)
      Taken += Gains[std::size_t(First + Width - 1)] - Gains[std::size_t(First - 1)];
    if (First == Held)
      HeldSum = Taken;
    if (Taken > BestSum) {
      Best = First;
      BestSum = Taken;
    }
  }
  if (Best >= 0 && Held != Best && Held >= 0 && Held + Width <= Columns && HeldSum == BestSum)
    return Held;
  return Best;
}

// The windows, player's and missile's, where they take most of Gains, the player's first; Held
// where they take as much.
std::array<int, 2> BestWindows(std::array<int, Columns> Gains, const std::array<int, 2>& Held) {
  const int Player = BestWindow(Gains, atari::PlayerCells, Held[0]);
  for (int Cell = std::max(Player, 0); Player >= 0 && Cell < Player + atari::PlayerCells; ++Cell)
    Gains[std::size_t(Cell)] = 0;
  return {Player, BestWindow(Gains, atari::MissileCells, Held[1])};
}

// The windows of the first channel of colour K in a plan of the row whose playfield lacks K:
// they follow from its colour's gains alone, which each plan of the row's background and a
// playfield without the colour shares.
std::array<int, 2> FirstWindowsOf(const TRowPicture& P, int Background, bool BackgroundElsewhere,
                                  int K) {
  KeepGainsFor(P, Background);
  const std::size_t Index = 2 * std::size_t(K) + (BackgroundElsewhere ? 1 : 0);
  if (!P.FirstWindows[Index])
    P.FirstWindows[Index] =
        BestWindows(CoverGains(P, Background, BackgroundElsewhere, K), P.Held[std::size_t(K)]);
  return *P.FirstWindows[Index];
}

// Each channel's windows where they take most of what its colour wins and the channels before
// it of the same colour leave.
// Channels before From keep theirs.
void PlaceWindows(const TRowPicture& P, TRowPlan& Plan, std::size_t From = 0) {
  const auto InPlayfield = [&](int Color) {
    return std::find(Plan.Playfield.begin(), Plan.Playfield.end(), Color) != Plan.Playfield.end();
  };
  const bool BackgroundElsewhere = InPlayfield(Plan.Background);
  for (std::size_t I = From; I < Plan.Channels.size(); ++I) {
    TChannelPlan& Channel = Plan.Channels[I];
    // A second channel of one colour has no window of its own above.
    bool First = true;
    for (std::size_t J = 0; J < I; ++J)
      First = First && Plan.Channels[J].Color != Channel.Color;
    std::array<int, 2> Windows{-1, -1};
    if (InPlayfield(Channel.Color)) {
      // A colour the playfield shows wins nothing.
    } else if (First) {
      Windows = FirstWindowsOf(P, Plan.Background, BackgroundElsewhere, Channel.Color);
    } else {
      std::array<int, Columns> Gains =
          CoverGains(P, Plan.Background, BackgroundElsewhere, Channel.Color);
      for (std::size_t J = 0; J < I; ++J)
        if (Plan.Channels[J].Color == Channel.Color)
          for (int Cell = 0; Cell < Columns; ++Cell)
            if (Plan.Channels[J].Covers(Cell))
              Gains[std::size_t(Cell)] = 0;
      Windows = BestWindows(Gains, {-1, -1});
    }
    Channel.Player = Windows[0];
    Channel.Missile = Windows[1];
  }
}

// Of the playfield's colours, the two least often in one cell take pair 11 (one in normal
// cells, the other in inverse ones); the others pairs 01 and 10, which any cell shows.
std::array<int, 4> AssignPairs(const TRowPicture& P, std::span<const int> Colors) {
  std::array<int, 4> Pairs{NoColor, NoColor, NoColor, NoColor};
  if (Colors.size() < 4) {
    for (std::size_t I = 0; I < Colors.size(); ++I)
      Pairs[I == 2 ? 2 : I] = Colors[I];
    return Pairs;
  }
  if (P.Together.empty())
    P.Together.assign(std::size_t(P.Size()) * std::size_t(P.Size()), std::nullopt);
  const auto Together = [&](int A, int B) {
    std::optional<int>& Known = P.Together[std::size_t(A) * std::size_t(P.Size()) + std::size_t(B)];
    if (!Known) {
      Known = 0;
      for (int Cell = 0; Cell < Columns; ++Cell)
        *Known += std::min(P.InCell[std::size_t(A)][std::size_t(Cell)],
                           P.InCell[std::size_t(B)][std::size_t(Cell)]);
    }
    return *Known;
  };
  int BestI = 2, BestJ = 3, Best = -1;
  for (int I = 0; I < 4; ++I)
    for (int J = I + 1; J < 4; ++J) {
      const int T = Together(Colors[std::size_t(I)], Colors[std::size_t(J)]);
      if (Best < 0 || T < Best) {
        Best = T;
        BestI = I;
        BestJ = J;
      }
    }
  int Next = 0;
  for (int I = 0; I < 4; ++I)
    if (I != BestI && I != BestJ)
      Pairs[std::size_t(Next++)] = Colors[std::size_t(I)];
  Pairs[2] = Colors[std::size_t(BestI)];
  Pairs[3] = Colors[std::size_t(BestJ)];
  return Pairs;
}

// The plan with Background in COLBK, players in the colours of Extra (a colour once per
// player it takes), and the playfield's registers for the colours of the most pixels left;
// with SecondBackground one of them holds the background's colour too, for the cells a player
// covers.
TRowPlan MakePlan(const TRowPicture& P, int Background, std::span<const int> Extra,
                  bool SecondBackground) {
  // The row's steps and its plans from the colours held above ask for many plans again.
  std::uint64_t Key = std::uint64_t(Background + 1) << 1 | (SecondBackground ? 1 : 0);
  for (int K : Extra)
    Key = Key << 8 | std::uint64_t(K + 1);
  const bool Keyed = Extra.size() < 7;
  if (const TRowPlan* Found = Keyed ? P.Made.Find(Key) : nullptr)
    return *Found;
  TRowPlan Plan;
  Plan.Background = Background;
  std::array<int, 4> Colors{};
  std::size_t N = 0;
  if (SecondBackground)
    Colors[N++] = Background;
  for (int K = 0; K < P.Size() && N < Colors.size(); ++K)
    if (K != Background && std::find(Extra.begin(), Extra.end(), K) == Extra.end())
      Colors[N++] = K;
  Plan.Playfield = AssignPairs(P, std::span<const int>(Colors.data(), N));
  // A channel's windows depend on the playfield only through whether the background is in it,
  // as in every plan of one SecondBackground (the players' colours never are): those of the
  // plan without Extra's last are kept.
  if (!Extra.empty()) {
    Plan.Channels =
        MakePlan(P, Background, Extra.first(Extra.size() - 1), SecondBackground).Channels;
    Plan.Channels.push_back({Extra.back(), -1, -1});
    PlaceWindows(P, Plan, Extra.size() - 1);
  }
  if (Keyed)
    P.Made.Add(Key, Plan);
  return Plan;
}

struct TScoredPlan {
  TRowPlan Plan;
  int Exact = -1;
};

// What Plan shows: the pixels of each cell shown in their own colour, and of each colour
// those not shown.
struct TPlanPixels {
  std::array<int, Columns> Cells{};
  int Exact = 0;
  std::vector<int> Lost;
};

// The pixels of each colour that Cell loses under Choice, added to Lost Sign times.
void AddCellLost(const TRowPicture& P, const TRowPlan& Plan, int Cell, const TCellChoice& Choice,
                 int Sign, std::vector<int>& Lost) {
  const int Eleven = Plan.Playfield[Choice.Inverse ? 3 : 2];
  const auto Loses = [&](int K) {
    return K != Plan.Playfield[0] && K != Plan.Playfield[1] && K != Eleven;
  };
  // Where pair 00 shows the background on every line, the cell loses all the pixels of each
  // other colour it holds.
  if (std::all_of(Choice.Cover.begin(), Choice.Cover.end(),
                  [](int Cover) { return Cover == NoColor; })) {
    for (int S = 0; S < P.CellColorCount[std::size_t(Cell)]; ++S) {
      const int K = P.CellColors[std::size_t(Cell)][std::size_t(S)];
      if (K != Plan.Background && Loses(K))
        Lost[std::size_t(K)] += Sign * P.InCell[std::size_t(K)][std::size_t(Cell)];
    }
    return;
  }
  for (int L = 0; L < LinesPerRow; ++L) {
    const int Zero =
        Choice.Cover[std::size_t(L)] == NoColor ? Plan.Background : Choice.Cover[std::size_t(L)];
    const TCellLine& Line = P.Lines[std::size_t(L)][std::size_t(Cell)];
    for (int I = 0; I < Line.N; ++I) {
      const int K = Line.Color[std::size_t(I)];
      if (K != Zero && Loses(K))
        Lost[std::size_t(K)] += Sign * Line.Count[std::size_t(I)];
    }
  }
}

TPlanPixels ShowPlan(const TRowPicture& P, const TRowPlan& Plan) {
  const std::size_t Index = FieldOf(P, Plan);
  TField& Field = P.Fields[Index];
  // What the field's cells lose is counted once; each plan then counts the cells its players
  // cover anew.
  if (Field.Lost.empty()) {
    Field.Lost.assign(std::size_t(P.Size()), 0);
    for (int Cell = 0; Cell < Columns; ++Cell)
      AddCellLost(P, Plan, Cell, CellChoice(P, Plan, Index, Cell, 0), 1, Field.Lost);
  }
  TPlanPixels Shown;
  Shown.Cells = Field.Exact;
  Shown.Exact = Field.Sum;
  Shown.Lost = Field.Lost;
  const TCoverMasks Masks = CoverMasks(P, Plan);
  for (int Cell = 0; Cell < Columns; ++Cell) {
    const std::uint32_t Mask = Masks[std::size_t(Cell)];
    if (Mask == 0)
      continue;
    const TCellChoice Choice = ChooseCell(P, Plan, Index, Cell, Mask);
    Shown.Cells[std::size_t(Cell)] = Choice.Exact;
    Shown.Exact += Choice.Exact - Field.Exact[std::size_t(Cell)];
    AddCellLost(P, Plan, Cell, CellChoice(P, Plan, Index, Cell, 0), -1, Shown.Lost);
    AddCellLost(P, Plan, Cell, Choice, 1, Shown.Lost);
  }
  return Shown;
}

// The colours worth a player next: those the plans lose most pixels of (Lost), and those of
// Plan's playfield that a player can free a register from.
std::vector<int> Candidates(const TRowPicture& P, const TRowPlan& Plan,
                            const std::vector<int>& Lost) {
  constexpr std::size_t MostLost = 5;
  std::vector<int> List;
  for (int K = 0; K < P.Size(); ++K)
    if (Lost[std::size_t(K)] > 0 && K != Plan.Background)
      List.push_back(K);
  std::stable_sort(List.begin(), List.end(),
                   [&](int A, int B) { return Lost[std::size_t(A)] > Lost[std::size_t(B)]; });
  if (List.size() > MostLost)
    List.resize(MostLost);
  // Of the playfield's colours, the two in fewest cells: players cover few cells.
  constexpr std::size_t Narrowest = 2;
  std::vector<std::pair<int, int>> Spread;
  for (int K : Plan.Playfield)
    if (K != NoColor && K != Plan.Background &&
        std::find(List.begin(), List.end(), K) == List.end())
      Spread.push_back(
          {int(std::count_if(P.InCell[std::size_t(K)].begin(), P.InCell[std::size_t(K)].end(),
                             [](std::uint8_t N) { return N > 0; })),
           K});
  std::sort(Spread.begin(), Spread.end());
  for (std::size_t I = 0; I < Spread.size() && I < Narrowest; ++I)
    List.push_back(Spread[I].second);
  return List;
}

// Channels whose windows took nothing are left out.
TScoredPlan WithoutIdleChannels(TScoredPlan Plan) {
  TChannelList& List = Plan.Plan.Channels;
  List.resize(std::size_t(
      std::remove_if(List.begin(), List.end(),
                     [](const TChannelPlan& C) { return C.Player < 0 && C.Missile < 0; }) -
      List.begin()));
  return Plan;
}

// FirstBound of the plan that takes colour K of Under's playfield to a player of its own, from
// Under's (Bound) without making it: the colours after Under's take K's place in the playfield,
// and Under's players keep their windows.
int SwapBound(const TRowPicture& P, const TRowPlan& Under, int Bound, std::span<const int> Extra,
              int K) {
  const auto In = [](const auto& List, int Color) {
    return std::find(List.begin(), List.end(), Color) != List.end();
  };
  Bound -= P.Counts[std::size_t(K)];
  for (int Next = 0; Next < P.Size(); ++Next)
    if (Next != Under.Background && !In(Extra, Next) && !In(Under.Playfield, Next)) {
      Bound += P.Counts[std::size_t(Next)];
      break;
    }
  const TChannelPlan Channel{K, -1, -1};
  std::array<TChannelPlan, 1> Alone{Channel};
  const std::array<int, 2> Windows =
      FirstWindowsOf(P, Under.Background, In(Under.Playfield, Under.Background), K);
  Alone[0].Player = Windows[0];
  Alone[0].Missile = Windows[1];
  return Bound + WindowPixels(P, Alone, K);
}

// Players are given one at a time to the colour that then shows the most pixels, with and
// without the background's second register, after those of Extra; Steps gets the plan after
// each, the first with Extra's alone.
void PlanFrom(const TRowPicture& P, int Background, std::vector<int> Extra,
              std::vector<TScoredPlan>& Steps) {
  const int Total = atari::Pixels * LinesPerRow;
  TScoredPlan Current;
  for (bool Second : {false, true}) {
    TRowPlan Plan = MakePlan(P, Background, Extra, Second);
    if (Current.Exact >= 0 && PlanBound(P, Plan, Current.Exact) <= Current.Exact)
      continue;
    const int Exact = PlanExact(P, Plan);
    if (Exact > Current.Exact)
      Current = {std::move(Plan), Exact};
  }
  // Where the steps come to a plan the row's steps from other colours came to before, they
  // go on as those did: the plans from there on are in Steps already.
  bool Seen = false;
  const auto SeenBefore = [&] {
    for (const TStepSeen& Before : P.StepsSeen)
      Seen = Seen || (Before.Extra == Extra && Before.Exact == Current.Exact &&
                      Before.Plan == Current.Plan);
    if (!Seen)
      P.StepsSeen.push_back({Extra, Current.Plan, Current.Exact});
    return Seen;
  };
  while (!SeenBefore() && int(Extra.size()) < Channels && Current.Exact < Total) {
    // A player added where the playfield keeps its registers changes only the cells of its
    // own windows: the others are taken as they were.
    std::array<TRowPlan, 2> Base;
    std::array<TPlanPixels, 2> Shown;
    std::array<int, 2> BaseBound{};
    std::vector<int> Lost(std::size_t(P.Size()), 0);
    for (int Second = 0; Second < 2; ++Second) {
      Base[std::size_t(Second)] = MakePlan(P, Background, Extra, Second == 1);
      Shown[std::size_t(Second)] = ShowPlan(P, Base[std::size_t(Second)]);
      BaseBound[std::size_t(Second)] = FirstBound(P, Base[std::size_t(Second)]);
      for (int K = 0; K < P.Size(); ++K)
        Lost[std::size_t(K)] =
            std::max(Lost[std::size_t(K)], Shown[std::size_t(Second)].Lost[std::size_t(K)]);
    }
    TScoredPlan Step = Current;
    std::vector<int> StepExtra;
    const auto Try = [&](std::vector<int> More, TRowPlan Plan, int Exact) {
      if (Exact > Step.Exact) {
        Step = {std::move(Plan), Exact};
        StepExtra = std::move(More);
      }
    };
    for (int K : Candidates(P, Current.Plan, Lost)) {
      std::vector<int> More = Extra;
      More.push_back(K);
      for (int Second = 0; Second < 2; ++Second) {
        const TRowPlan& Under = Base[std::size_t(Second)];
        const TPlanPixels& Before = Shown[std::size_t(Second)];
        // Where the playfield stays, a player of colour K wins at most K's lost pixels, and
        // one more of colour Out at most Out's.
        const bool Stays =
            std::find(Under.Playfield.begin(), Under.Playfield.end(), K) == Under.Playfield.end();
        const int Bound = Before.Exact + Before.Lost[std::size_t(K)];
        TRowPlan Plan;
        bool Made = false;
        // What Plan shows, and at least that: a plan whose playfield changes is counted in
        // full only where its bound may beat the step's best, which most cannot.
        int Exact = -1, Most = -1;
        if (!Stays) {
          // Nor with a player for a colour the background's second register pushes out.
          int MostOut = 0;
          if (Second == 1 && int(More.size()) < Channels)
            for (int Out : Base[0].Playfield)
              if (Out != NoColor && std::find(More.begin(), More.end(), Out) == More.end())
                MostOut = std::max(MostOut, P.Counts[std::size_t(Out)]);
          if (SwapBound(P, Under, BaseBound[std::size_t(Second)], Extra, K) + MostOut <= Step.Exact)
            continue;
        }
        if (!Stays || Bound > Step.Exact) {
          Plan = MakePlan(P, Background, More, Second == 1);
          Made = true;
          if (Plan.Playfield == Under.Playfield) {
            Exact = Before.Exact;
            // Only the cells of its windows that hold its colour change.
            const std::size_t Field = FieldOf(P, Plan);
            const TCoverMasks Masks = CoverMasks(P, Plan);
            for (int Cell = 0; Cell < Columns; ++Cell)
              if (Plan.Channels.back().Covers(Cell) &&
                  P.InCell[std::size_t(K)][std::size_t(Cell)] > 0)
                Exact += ChooseCell(P, Plan, Field, Cell, Masks[std::size_t(Cell)]).Exact -
                         Before.Cells[std::size_t(Cell)];
            Most = Exact;
          } else {
            Most = PlanBound(P, Plan, Step.Exact);
          }
        }
        const auto Counted = [&] {
          if (Exact < 0)
            Exact = PlanExact(P, Plan);
          return Exact;
        };
        // The background's second register pushes a colour out of the playfield: that colour
        // may want a player of its own at once, which one step at a time never finds.
        if (Second == 1 && int(More.size()) < Channels && (Stays || Made))
          for (int Out : Base[0].Playfield) {
            const std::array<int, 4>& Kept = Made ? Plan.Playfield : Under.Playfield;
            if (Out == NoColor || std::find(More.begin(), More.end(), Out) != More.end() ||
                std::find(Kept.begin(), Kept.end(), Out) != Kept.end())
              continue;
            if (Made && Most + P.Counts[std::size_t(Out)] <= Step.Exact)
              continue;
            const int Upper = Made ? Counted() + P.Counts[std::size_t(Out)]
                                   : Bound + Before.Lost[std::size_t(Out)];
            if (Upper <= Step.Exact)
              continue;
            std::vector<int> Both = More;
            Both.push_back(Out);
            TRowPlan Wider = MakePlan(P, Background, Both, true);
            if (PlanBound(P, Wider, Step.Exact) <= Step.Exact)
              continue;
            const int WiderExact = PlanExact(P, Wider);
            Try(std::move(Both), std::move(Wider), WiderExact);
          }
        if (Made && Most > Step.Exact)
          Try(More, std::move(Plan), Counted());
      }
    }
    if (StepExtra.empty())
      break;
    Steps.push_back(WithoutIdleChannels(Current));
    Extra = std::move(StepExtra);
    Current = std::move(Step);
  }
  if (!Seen)
    Steps.push_back(WithoutIdleChannels(std::move(Current)));
}

// The plans worth drawing for a row: those with players given one at a time to the colours
// that show the most pixels, and those that first keep on players the colours the row above
// showed on them (Held), each then on its player and mostly in its place, which spares writes
// on the row's first line, where the fewest fit.
std::vector<TScoredPlan> PlanRow(const TRowPicture& P, int Background,
                                 const std::vector<int>& Held) {
  std::vector<TScoredPlan> Plans;
  PlanFrom(P, Background, {}, Plans);
  if (!Held.empty())
    PlanFrom(P, Background, Held, Plans);
  // Each plan is drawn and scheduled once.
  std::vector<TScoredPlan> Distinct;
  for (TScoredPlan& Plan : Plans)
    if (std::none_of(Distinct.begin(), Distinct.end(),
                     [&](const TScoredPlan& Other) { return Other.Plan == Plan.Plan; }))
      Distinct.push_back(std::move(Plan));
  return Distinct;
}

// How well the viewer shows a row: its lines in all their colours, then its pixels in their
// own colour, less those it loses.
struct TRowScore {
  int Lines = 0;
  int Pixels = 0;
  auto operator<=>(const TRowScore&) const = default;
};

// A row's lost pixels as Data shows them.
int RowLost(const TScreenData& Data, const std::vector<std::uint8_t>& Wanted, int Row, int Width) {
  int Lost = 0;
  std::array<std::uint8_t, Pixels> Shown;
  for (int Y = Row * LinesPerRow; Y < (Row + 1) * LinesPerRow; ++Y) {
    ShownCells(Data, Y, 0, Columns - 1, Shown.data());
    for (int X = 0; X < Width; ++X)
      Lost += Shown[std::size_t(X)] !=
                      (Wanted[std::size_t(Y) * Pixels + std::size_t(X)] & atari::ColorBits)
                  ? 1
                  : 0;
  }
  return Lost;
}

// The row of Data drawn with Plan: bitmap, inverse cells, registers and the layer's lines. The
// players keep the numbers whose colours the line above held where they can, and free
// registers and players keep what they held, so that as few writes as possible change them.
TPlacedRow DrawRow(TScreenData& Data, const TRowPicture& P, const TRowPlan& Plan, int Row) {
  const int Top = Row * LinesPerRow;
  const TPlayerLine Above = Top > 0 ? Data.Players.Lines[std::size_t(Top - 1)] : TPlayerLine{};
  std::array<int, Registers> Values{};
  Values[atari::Colbk] = P.Values[std::size_t(Plan.Background)];
  for (int I = 0; I < 4; ++I)
    Values[std::size_t(I + 1)] = Plan.Playfield[std::size_t(I)] == NoColor
                                     ? -1
                                     : P.Values[std::size_t(Plan.Playfield[std::size_t(I)])];
  // Pairs 01 and 10 show in any cell, so their colours may trade places to stay where they were.
  const auto Held = [&](int Register) {
    return Top > 0 ? int(RegisterValue(Data, Register, Top - 1) & atari::ColorBits) : 0;
  };
  if (Values[1] == Held(2) || Values[2] == Held(1))
    std::swap(Values[1], Values[2]);
  // So may pair 11's two colours, every cell turning from normal to inverse or back.
  const auto Changes = [&](int A, int B) {
    return (A >= 0 && A != Held(atari::Colpf2) ? 1 : 0) +
           (B >= 0 && B != Held(atari::Colpf3) ? 1 : 0);
  };
  const bool Turned = Changes(Values[4], Values[3]) < Changes(Values[3], Values[4]);
  if (Turned)
    std::swap(Values[3], Values[4]);
  for (int Y = Top; Y < Top + LinesPerRow; ++Y)
    for (int R = 0; R < Registers; ++R)
      Data.Registers[std::size_t(R) * screen::RegisterTableSize + std::size_t(Y)] =
          std::uint8_t(Values[std::size_t(R)] >= 0 ? Values[std::size_t(R)] : Held(R));

  // Player numbers: a colour the line above showed in a player keeps that player.
  std::array<int, Channels> Number;
  Number.fill(-1);
  std::array<bool, Channels> Taken{};
  for (std::size_t I = 0; I < Plan.Channels.size(); ++I)
    for (int N = 0; N < Channels; ++N)
      if (!Taken[std::size_t(N)] && Number[I] < 0 &&
          (Above.Colors[std::size_t(N)] & atari::ColorBits) ==
              P.Values[std::size_t(Plan.Channels[I].Color)]) {
        Number[I] = N;
        Taken[std::size_t(N)] = true;
      }
  for (std::size_t I = 0; I < Plan.Channels.size(); ++I)
    for (int N = 0; N < Channels && Number[I] < 0; ++N)
      if (!Taken[std::size_t(N)]) {
        Number[I] = N;
        Taken[std::size_t(N)] = true;
      }

  TPlacedRow Placed;
  Placed.Row = Row;
  // Per channel and cell: 1 where its player shows, 2 where its missile does.
  std::array<std::array<std::uint8_t, Columns>, Channels> Shows{};
  for (int Y = Top; Y < Top + LinesPerRow; ++Y) {
    TPlayerLine& Line = Data.Players.Lines[std::size_t(Y)];
    Line = Above;
    Line.PlayerBits.fill(0);
    Line.MissileBits.fill(0);
    for (std::size_t I = 0; I < Plan.Channels.size(); ++I) {
      const TChannelPlan& C = Plan.Channels[I];
      const std::size_t N = std::size_t(Number[I]);
      Line.Colors[N] = P.Values[std::size_t(C.Color)];
      if (C.Player >= 0)
        Line.PlayerCell[N] = C.Player;
      if (C.Missile >= 0)
        Line.MissileCell[N] = C.Missile;
    }
  }

  // Per colour, its bit pair in normal and in inverse cells, where pair 00 does not show it.
  std::array<std::vector<std::uint8_t>, 2> PairOf;
  for (int Side = 0; Side < 2; ++Side) {
    PairOf[std::size_t(Side)].assign(std::size_t(P.Size()), 0);
    for (int K = 0; K < P.Size(); ++K) {
      std::uint8_t& Pair = PairOf[std::size_t(Side)][std::size_t(K)];
      if (K == Plan.Playfield[0])
        Pair = Values[1] == P.Values[std::size_t(K)] ? 1 : 2;
      else if (K == Plan.Playfield[1])
        Pair = Values[2] == P.Values[std::size_t(K)] ? 2 : 1;
      else if (K == Plan.Playfield[Side == 1 ? 3 : 2])
        Pair = 3;
    }
  }
  const std::size_t Field = FieldOf(P, Plan);
  const TCoverMasks Masks = CoverMasks(P, Plan);
  for (int Cell = 0; Cell < Columns; ++Cell) {
    const TCellChoice Choice = CellChoice(P, Plan, Field, Cell, Masks[std::size_t(Cell)]);
    std::uint8_t& Inverse = Data.Inverse[std::size_t(Row) * Columns + std::size_t(Cell)];
    Inverse = Choice.Inverse != Turned ? screen::InverseCell : 0;
    const std::vector<std::uint8_t>& Pairs = PairOf[Choice.Inverse ? 1 : 0];
    for (int L = 0; L < LinesPerRow; ++L) {
      const int Y = Top + L;
      const int Cover = Choice.Cover[std::size_t(L)];
      const int Zero = Cover == NoColor ? Plan.Background : Cover;
      const std::uint8_t* Index = &P.Index[std::size_t(L)][std::size_t(Cell * CellPixels)];
      const auto PairAt = [&](int X) {
        const int K = Index[X];
        return K == Zero ? 0 : int(Pairs[std::size_t(K)]);
      };
      const std::uint8_t Byte =
          std::uint8_t(PairAt(0) << 6 | PairAt(1) << 4 | PairAt(2) << 2 | PairAt(3));
      Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + std::size_t(Cell)] = Byte;
      if (Cover == NoColor)
        continue;
      // The first player of the colour whose window takes the cell, else its missile.
      for (std::size_t I = 0; I < Plan.Channels.size(); ++I) {
        const TChannelPlan& C = Plan.Channels[I];
        if (C.Color != Cover || !C.Covers(Cell))
          continue;
        TPlayerLine& Line = Data.Players.Lines[std::size_t(Y)];
        const std::size_t N = std::size_t(Number[I]);
        if (C.Player >= 0 && Cell >= C.Player && Cell < C.Player + atari::PlayerCells) {
          Line.PlayerBits[N] |= std::uint8_t(0x80 >> (Cell - C.Player));
          Shows[I][std::size_t(Cell)] |= 1;
        } else {
          Line.MissileBits[N] |= std::uint8_t(0x02 >> (Cell - C.Missile));
          Shows[I][std::size_t(Cell)] |= 2;
        }
        break;
      }
    }
  }
  for (std::size_t I = 0; I < Plan.Channels.size(); ++I) {
    const TChannelPlan& C = Plan.Channels[I];
    TPlacedChannel Channel{Number[I], P.Values[std::size_t(C.Color)], C.Player, C.Missile, {}, {}};
    for (int Cell = 0; Cell < Columns; ++Cell) {
      if (Shows[I][std::size_t(Cell)] & 1)
        Channel.PlayerCells.push_back(Cell);
      if (Shows[I][std::size_t(Cell)] & 2)
        Channel.MissileCells.push_back(Cell);
    }
    if (!Channel.PlayerCells.empty() || !Channel.MissileCells.empty())
      Placed.Channels.push_back(std::move(Channel));
  }
  std::sort(Placed.Channels.begin(), Placed.Channels.end(),
            [](const TPlacedChannel& A, const TPlacedChannel& B) { return A.Number < B.Number; });
  return Placed;
}

// The pixels of line Y that Data shows in the colour Asked gives them, from cell First to
// cell Last.
int LineExact(const TScreenData& Data, const std::vector<std::uint8_t>& Asked, int Y, int First = 0,
              int Last = Columns - 1) {
  int Exact = 0;
  std::array<std::uint8_t, Pixels> Shown;
  ShownCells(Data, Y, First, Last, Shown.data());
  for (int X = First * CellPixels; X < (Last + 1) * CellPixels; ++X)
    Exact += Shown[std::size_t(X)] == Asked[std::size_t(Y) * Pixels + std::size_t(X)] ? 1 : 0;
  return Exact;
}

// Player N's bits on line Y of Data set or cleared, cell by cell of its window, wherever
// that shows more pixels in their own colour; the pixels that puts right.
int SetBitsWhereBetter(TScreenData& Data, const std::vector<std::uint8_t>& Asked, int Y, int N) {
  TPlayerLine& Line = Data.Players.Lines[std::size_t(Y)];
  // Per register, the value it shows and whether players show over it.
  std::array<std::uint8_t, Registers> Value{};
  std::array<bool, Registers> Under{};
  for (int R = 0; R < Registers; ++R) {
    Value[std::size_t(R)] = RegisterValue(Data, R, Y) & atari::ColorBits;
    Under[std::size_t(R)] = PlayersOver(Data.Players.Priority, R);
  }
  // The pixels of a cell in their own colour with player Front (-1 for none) over it.
  const auto CellExact = [&](int Cell, int Front) {
    const std::uint8_t Byte =
        Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + std::size_t(Cell)];
    const bool Inverse = (Data.Inverse[std::size_t(Y / LinesPerRow) * Columns + std::size_t(Cell)] &
                          screen::InverseCell) != 0;
    const std::uint8_t* Wanted = &Asked[std::size_t(Y) * Pixels + std::size_t(Cell * CellPixels)];
    const std::uint8_t Color = Front >= 0 ? Line.Colors[std::size_t(Front)] & atari::ColorBits : 0;
    int Exact = 0;
    for (int I = 0; I < CellPixels; ++I) {
      const int Pair = (Byte >> (6 - 2 * I)) & 3;
      const int Register = atari::PairRegister(Pair, Inverse);
      Exact +=
          (Front >= 0 && Under[std::size_t(Register)] ? Color : Value[std::size_t(Register)]) ==
                  Wanted[I]
              ? 1
              : 0;
    }
    return Exact;
  };
  int Gain = 0;
  const int Window = Line.PlayerCell[std::size_t(N)];
  for (int Cell = std::max(Window, 0); Cell < std::min(Window + atari::PlayerCells, Columns);
       ++Cell) {
    const std::uint8_t Bit = std::uint8_t(0x80 >> (Cell - Window));
    // The player in front over the cell but for N's player, and N's missile there: with the bit
    // set or clear the front one is N or that one.
    int Other = -1;
    for (int Q = 0; Q < Channels && Other < 0; ++Q)
      if (Q != N && PlayerCovers(Line, Q, Cell))
        Other = Q;
    const int Missile = Cell - Line.MissileCell[std::size_t(N)];
    const bool MissileCovers = Missile >= 0 && Missile < atari::MissileCells &&
                               (Line.MissileBits[std::size_t(N)] & (0x02 >> Missile)) != 0;
    const auto Front = [&](bool Set) {
      return (Set || MissileCovers) && (Other < 0 || N < Other) ? N : Other;
    };
    const bool Set = (Line.PlayerBits[std::size_t(N)] & Bit) != 0;
    const int Now = CellExact(Cell, Front(Set));
    if (const int Then = CellExact(Cell, Front(!Set)); Then > Now) {
      Line.PlayerBits[std::size_t(N)] ^= Bit;
      Gain += Then - Now;
    }
  }
  return Gain;
}

// What a change to one line of Data touches: its bitmap, its registers and its players.
struct TLineState {
  std::array<std::uint8_t, Columns> Bitmap{};
  std::array<std::uint8_t, Registers> Values{};
  TPlayerLine Players;

  static TLineState Of(const TScreenData& Data, int Y) {
    TLineState State;
    std::copy_n(Data.Bitmap.begin() + std::ptrdiff_t(Y) * screen::BytesPerLine, Columns,
                State.Bitmap.begin());
    for (int R = 0; R < Registers; ++R)
      State.Values[std::size_t(R)] = RegisterValue(Data, R, Y);
    State.Players = Data.Players.Lines[std::size_t(Y)];
    return State;
  }
  void Into(TScreenData& Data, int Y) const {
    std::copy(Bitmap.begin(), Bitmap.end(),
              Data.Bitmap.begin() + std::ptrdiff_t(Y) * screen::BytesPerLine);
    for (int R = 0; R < Registers; ++R)
      Data.Registers[std::size_t(R) * screen::RegisterTableSize + std::size_t(Y)] =
          Values[std::size_t(R)];
    Data.Players.Lines[std::size_t(Y)] = Players;
  }
};

// What drawing a row touches: its lines and its inverse cells. A row's plans are drawn on the
// screen itself and undone, which spares a copy of the whole screen for each.
struct TRowState {
  std::array<TLineState, LinesPerRow> Lines;
  std::array<std::uint8_t, Columns> Inverse{};

  static TRowState Of(const TScreenData& Data, int Row) {
    TRowState State;
    for (int L = 0; L < LinesPerRow; ++L)
      State.Lines[std::size_t(L)] = TLineState::Of(Data, Row * LinesPerRow + L);
    std::copy_n(Data.Inverse.begin() + std::ptrdiff_t(Row) * Columns, Columns,
                State.Inverse.begin());
    return State;
  }
  void Into(TScreenData& Data, int Row) const {
    for (int L = 0; L < LinesPerRow; ++L)
      Lines[std::size_t(L)].Into(Data, Row * LinesPerRow + L);
    std::copy(Inverse.begin(), Inverse.end(), Data.Inverse.begin() + std::ptrdiff_t(Row) * Columns);
  }
};

// The pixels of line Y that show each register (atari::Colbk .. atari::Colpf3).
std::array<int, Registers> UsedRegisters(const TScreenData& Data, int Y) {
  std::array<int, Registers> Used{};
  for (int Cell = 0; Cell < Columns; ++Cell) {
    const std::uint8_t Byte = Data.Bitmap[std::size_t(Y) * screen::BytesPerLine + Cell];
    const bool Inverse = (Data.Inverse[std::size_t(Y / LinesPerRow) * Columns + std::size_t(Cell)] &
                          screen::InverseCell) != 0;
    for (int X = 0; X < CellPixels; ++X) {
      const int Pair = (Byte >> (6 - 2 * X)) & 3;
      ++Used[std::size_t(atari::PairRegister(Pair, Inverse))];
    }
  }
  return Used;
}

// A colour a row loses on some of its lines only is shown there by a register that the line
// leaves unused: a playfield register no pixel of the line shows takes it where the cells let
// its bit pair, or a player without bits on the line takes it over the cells where it puts
// more pixels right than wrong. Each costs a write or two, which the schedule then weighs.
void PatchLines(TScreenData& Data, const std::vector<std::uint8_t>& Asked, int Row) {
  std::array<bool, Registers> Under{};
  for (int R = 0; R < Registers; ++R)
    Under[std::size_t(R)] = PlayersOver(Data.Players.Priority, R);
  const std::uint8_t* Inverses = &Data.Inverse[std::size_t(Row) * Columns];
  for (int Y = Row * LinesPerRow; Y < (Row + 1) * LinesPerRow; ++Y) {
    const std::size_t Line = std::size_t(Y) * Pixels;
    const std::uint8_t* Wanted = &Asked[Line];
    // A few changes a line: each costs writes.
    constexpr int MostChanges = 2;
    for (int Round = 0; Round < MostChanges; ++Round) {
      // Only a playfield register no pixel of the line shows, or a player without bits on it,
      // can take a lost colour: a line with neither is left as it is.
      const std::array<int, Registers> Used = UsedRegisters(Data, Y);
      const TLineState Now = TLineState::Of(Data, Y);
      bool AnyIdle = false;
      for (int N = 0; N < Channels; ++N)
        AnyIdle = AnyIdle || !Now.Players.Shows(N);
      bool Free = AnyIdle;
      for (int R = atari::Colpf0; R <= atari::Colpf3; ++R)
        Free = Free || Used[std::size_t(R)] == 0;
      if (!Free)
        break;
      std::array<std::uint8_t, Pixels> Was{};
      ShownCells(Data, Y, 0, Columns - 1, Was.data());
      // Per cell, the pixels in their own colour; per colour, the pixels it loses.
      std::array<int, Columns> CellNow{};
      std::array<int, 256> LostPixels{};
      std::array<int, 256> FirstLostCell;
      std::vector<std::uint8_t> Lost;
      for (int X = 0; X < Pixels; ++X) {
        const std::uint8_t V = Wanted[X];
        if (Was[std::size_t(X)] == V) {
          ++CellNow[std::size_t(X / CellPixels)];
        } else if (LostPixels[V]++ == 0) {
          Lost.push_back(V);
          FirstLostCell[V] = X / CellPixels;
        }
      }
      int Before = 0;
      for (const int Exact : CellNow)
        Before += Exact;
      if (Before == Pixels)
        break;
      // The colours the line loses most pixels of: a register a line leaves unused is rare,
      // and it pays only for a colour of many pixels.
      constexpr std::size_t MostColors = 3;
      std::stable_sort(Lost.begin(), Lost.end(), [&](std::uint8_t A, std::uint8_t B) {
        return LostPixels[A] > LostPixels[B];
      });
      if (Lost.size() > MostColors)
        Lost.resize(MostColors);
      // Cells with lost pixels, and the background's colour, which a second register can show
      // in them for a player to cover the rest.
      const std::uint8_t Background = RegisterValue(Data, atari::Colbk, Y) & atari::ColorBits;
      if (std::find(Lost.begin(), Lost.end(), Background) == Lost.end())
        Lost.push_back(Background);
      int BestGain = 0;
      TLineState Best;
      // Each way is tried on Data itself and undone.
      TScreenData& Trial = Data;
      // A player without bits that takes colour V puts right, in each cell where it comes in
      // front, what V shows there over the registers under players less what the cell shows
      // now: that bounds the trial, which is made only where it may beat the best.
      const std::array<std::int8_t, Columns> Front = FrontPlayers(Now.Players);
      // Per cell, the pixels in their own colour that no player can change, and the colours
      // the picture asks of those a player shows over, with their counts.
      struct TOpenCell {
        int Kept = 0, N = 0;
        std::array<std::uint8_t, CellPixels> Color{};
        std::array<int, CellPixels> Count{};
      };
      std::array<TOpenCell, Columns> Open{};
      if (AnyIdle)
        for (int Cell = 0; Cell < Columns; ++Cell) {
          const std::uint8_t Byte = Now.Bitmap[std::size_t(Cell)];
          const bool Inverse = (Inverses[Cell] & screen::InverseCell) != 0;
          TOpenCell& O = Open[std::size_t(Cell)];
          for (int I = 0; I < CellPixels; ++I) {
            const std::size_t X = std::size_t(Cell * CellPixels + I);
            const int Pair = (Byte >> (6 - 2 * I)) & 3;
            if (!Under[std::size_t(atari::PairRegister(Pair, Inverse))]) {
              O.Kept += Was[X] == Wanted[X] ? 1 : 0;
              continue;
            }
            int K = 0;
            while (K < O.N && O.Color[std::size_t(K)] != Wanted[X])
              ++K;
            if (K == O.N)
              O.Color[std::size_t(O.N++)] = Wanted[X];
            ++O.Count[std::size_t(K)];
          }
        }
      std::array<int, Columns> CellGain{};
      const auto PlayerGain = [&](int N, int Window) {
        int Gain = 0;
        for (int Cell = std::max(Window, 0); Cell < std::min(Window + atari::PlayerCells, Columns);
             ++Cell)
          if (Front[std::size_t(Cell)] < 0 || Front[std::size_t(Cell)] >= N)
            Gain += CellGain[std::size_t(Cell)];
        return Gain;
      };
      for (const std::uint8_t V : Lost) {
        for (int R = atari::Colpf0; R <= atari::Colpf3; ++R) {
          if (Used[std::size_t(R)] > 0)
            continue;
          Now.Into(Trial, Y);
          Trial.Registers[std::size_t(R) * screen::RegisterTableSize + std::size_t(Y)] = V;
          for (int X = 0; X < Pixels; ++X) {
            const int Cell = X / CellPixels;
            const bool Inverse = (Inverses[Cell] & screen::InverseCell) != 0;
            if (Wanted[X] != V ||
                (Was[std::size_t(X)] == V &&
                 (V != Background || CellNow[std::size_t(Cell)] == CellPixels)) ||
                (R == atari::Colpf2 && Inverse) || (R == atari::Colpf3 && !Inverse))
              continue;
            std::uint8_t& Byte = Trial.Bitmap[std::size_t(Y) * screen::BytesPerLine + Cell];
            const int Shift = 6 - 2 * (X % CellPixels);
            Byte = std::uint8_t((Byte & ~(3 << Shift)) | (std::min(R, 3) << Shift));
          }
          // The colour of pair 00 in a second register frees the players' cells for them.
          for (int N = 0; N < Channels; ++N)
            SetBitsWhereBetter(Trial, Asked, Y, N);
          if (const int Gain = LineExact(Trial, Asked, Y) - Before; Gain > BestGain) {
            BestGain = Gain;
            Best = TLineState::Of(Trial, Y);
          }
        }
        if (!AnyIdle)
          continue;
        // What V over the registers under players puts right in each cell, beyond what the
        // cell shows now; and the first cell with a pixel V would put right.
        const std::uint8_t Color = V & atari::ColorBits;
        const int FirstCell = LostPixels[V] > 0 ? FirstLostCell[V] : -1;
        for (int Cell = 0; Cell < Columns; ++Cell) {
          const TOpenCell& O = Open[std::size_t(Cell)];
          int Then = O.Kept;
          for (int K = 0; K < O.N; ++K)
            Then += O.Color[std::size_t(K)] == Color ? O.Count[std::size_t(K)] : 0;
          CellGain[std::size_t(Cell)] = std::max(Then - CellNow[std::size_t(Cell)], 0);
        }
        for (int N = 0; N < Channels; ++N) {
          if (Now.Players.Shows(N))
            continue;
          // Its place where it is, or from the first cell it would put right.
          std::array<int, 2> Windows{Now.Players.PlayerCell[std::size_t(N)], FirstCell};
          for (std::size_t W = 0; W < (FirstCell >= 0 ? 2u : 1u); ++W) {
            const int Window = Windows[W];
            if (PlayerGain(N, Window) <= BestGain)
              continue;
            Now.Into(Trial, Y);
            TPlayerLine& Shown = Trial.Players.Lines[std::size_t(Y)];
            Shown.Colors[std::size_t(N)] = V;
            Shown.PlayerCell[std::size_t(N)] = Window;
            // A player without bits shows nothing: what its bits put right is all it changes.
            if (const int Gain = SetBitsWhereBetter(Trial, Asked, Y, N); Gain > BestGain) {
              BestGain = Gain;
              Best = TLineState::Of(Trial, Y);
            }
          }
        }
      }
      Now.Into(Data, Y);
      if (BestGain == 0)
        break;
      Best.Into(Data, Y);
    }
  }
}

// The lines the viewer cannot show in all their colours are those whose writes do not all
// find room before their pixels (a row's first lines have the least). There the registers it
// could not set in time keep what they held: the colour of the line above, the player or
// missile where it was. The Atari shows those lines so all the same; the data files are made
// to say what it shows, a cheaper colour for that line, and the line is in all its colours.
// Then the bits of a player left where it was are set where they put more pixels right. Each
// round is kept where the viewer shows more lines in all their colours and no fewer pixels in
// their own colour than it did; the registers the viewer gives each row may change with it, so
// a few rounds are tried.
void KeepWhatTheViewerShows(TScreenData& Data, const std::vector<std::uint8_t>& Asked, int Lines) {
  struct TShown {
    TAtariScreen Screen;
    TRegisterSchedule Schedule;
    int Lines = 0;
  };
  const auto Show = [&](const TScreenData& Drawn) {
    TShown Shown;
    TViewerScreen Viewer = ViewerScreen(Drawn);
    Shown.Screen = std::move(Viewer.Screen);
    Shown.Schedule = std::move(Viewer.Schedule);
    Shown.Lines = Shown.Schedule.ExactLines;
    return Shown;
  };
  // The pixels in their own colour To shows beyond From (fewer: below 0), counted only for a
  // round that shows more lines, and only on the lines the two screens may show differently.
  const auto Gained = [&](const TShown& From, const TShown& To) {
    std::int64_t Gain = 0;
    std::array<std::uint8_t, Pixels> Before, After;
    for (int Y = 0; Y < Lines; ++Y) {
      if (SameViewerLine(From.Screen, From.Schedule, To.Screen, To.Schedule, Y))
        continue;
      RenderViewerLine(From.Screen, From.Schedule, Y, Before.data());
      RenderViewerLine(To.Screen, To.Schedule, Y, After.data());
      for (int X = 0; X < Pixels; ++X) {
        const std::uint8_t Want =
            Asked[std::size_t(Y) * Pixels + std::size_t(X)] & atari::ColorBits;
        Gain += int((After[std::size_t(X)] & atari::ColorBits) == Want) -
                int((Before[std::size_t(X)] & atari::ColorBits) == Want);
      }
    }
    return Gain;
  };
  TShown Now = Show(Data);
  // What the rounds taken gained over the screen as it came.
  std::int64_t Taken = 0;
  constexpr int Rounds = 3;
  for (int Round = 0; Round < Rounds && Now.Lines < atari::Lines; ++Round) {
    TScreenData Trial = Data;
    for (int Y = 0; Y < Lines; ++Y) {
      const int Row = Y / LinesPerRow;
      const std::array<int, Registers> Used = UsedRegisters(Trial, Y);
      for (int Table = 0; Table < Registers; ++Table) {
        const int Register = Now.Screen.RowRegisters[std::size_t(Row)][std::size_t(Table)];
        std::uint8_t& Value =
            Trial.Registers[std::size_t(Table) * screen::RegisterTableSize + std::size_t(Y)];
        const std::uint8_t Held = Now.Schedule.Values[std::size_t(Y)][std::size_t(Register)];
        if (Used[std::size_t(Table)] > 0 && (Value & atari::ColorBits) != Held)
          Value = Held;
      }
      TPlayerLine& Line = Trial.Players.Lines[std::size_t(Y)];
      const TPlayerLine& Held = Now.Schedule.Players[std::size_t(Y)];
      for (int N = 0; N < Channels; ++N) {
        const std::size_t Index = std::size_t(N);
        if (!Line.Shows(N))
          continue;
        if ((Line.Colors[Index] & atari::ColorBits) != (Held.Colors[Index] & atari::ColorBits))
          Line.Colors[Index] = Held.Colors[Index];
        if ((Line.MissileBits[Index] & 3) != 0)
          Line.MissileCell[Index] = Held.MissileCell[Index];
        if (Line.PlayerBits[Index] != 0 && Line.PlayerCell[Index] != Held.PlayerCell[Index]) {
          Line.PlayerCell[Index] = Held.PlayerCell[Index];
          SetBitsWhereBetter(Trial, Asked, Y, N);
        }
      }
    }
    TShown Then = Show(Trial);
    if (Then.Lines <= Now.Lines)
      break;
    const std::int64_t Gain = Taken + Gained(Now, Then);
    if (Gain < 0)
      break;
    Taken = Gain;
    Data = std::move(Trial);
    Now = std::move(Then);
  }
}

// Players that carry nothing on a row keep the colour and place of the line above, so a row
// without players changes no player register either.
void CarryIdleLines(TPlayerLayer& Layer, int Row) {
  for (int Y = Row * LinesPerRow; Y < (Row + 1) * LinesPerRow; ++Y) {
    if (Y == 0)
      continue;
    const TPlayerLine& Above = Layer.Lines[std::size_t(Y - 1)];
    TPlayerLine& Line = Layer.Lines[std::size_t(Y)];
    Line.Colors = Above.Colors;
    Line.PlayerCell = Above.PlayerCell;
    Line.MissileCell = Above.MissileCell;
  }
}

// The colours of Row that players showed on the row above, but the background, by player
// number; P learns the windows they had.
std::vector<int> HeldColors(const TPlayerLayer& Layer, int Row, int Background, TRowPicture& P) {
  std::vector<int> Held;
  if (Row == 0)
    return Held;
  const TPlayerLine& Last = Layer.Lines[std::size_t(Row * LinesPerRow - 1)];
  for (int N = 0; N < Channels; ++N) {
    bool Showed = false;
    for (int Y = (Row - 1) * LinesPerRow; Y < Row * LinesPerRow; ++Y)
      Showed = Showed || Layer.Lines[std::size_t(Y)].Shows(N);
    const auto Value =
        std::find(P.Values.begin(), P.Values.end(), Last.Colors[std::size_t(N)] & atari::ColorBits);
    const int K = int(Value - P.Values.begin());
    if (!Showed || Value == P.Values.end() || K == Background ||
        std::find(Held.begin(), Held.end(), K) != Held.end())
      continue;
    Held.push_back(K);
    P.Held[std::size_t(K)] = {Last.PlayerCell[std::size_t(N)], Last.MissileCell[std::size_t(N)]};
  }
  return Held;
}

} // namespace

TPlacement PlacePlayers(const TScreenData& Data, const std::vector<std::uint8_t>& Wanted,
                        int Width) {
  TPlacement Result;
  Result.Data = Data;
  Result.Data.Players = TPlayerLayer{};
  TScreenData& Out = Result.Data;
  const int Lines = std::clamp(std::min(Data.Lines, int(Wanted.size() / Pixels)), 0, atari::Lines);
  Width = std::clamp(Width, 0, Pixels);
  // Beyond Width nothing is compared: there the row wants what the playfield shows.
  std::vector<std::uint8_t> Asked(Wanted.begin(), Wanted.begin() + std::ptrdiff_t(Lines) * Pixels);
  for (int Y = 0; Y < Lines && Width < Pixels; ++Y) {
    std::array<std::uint8_t, Pixels> Shown;
    ShownCells(Out, Y, 0, Columns - 1, Shown.data());
    std::copy(Shown.begin() + Width, Shown.end(),
              Asked.begin() + std::ptrdiff_t(Y) * Pixels + Width);
  }

  TRowSchedule Schedule(Out);
  for (int Row = 0; Row < Lines / LinesPerRow; ++Row) {
    CarryIdleLines(Out.Players, Row);
    const int Before = RowLost(Out, Asked, Row, Pixels);
    if (Before == 0)
      continue;
    TRowPicture P = ReadRow(Asked, Row);
    // The colour of the most pixels takes COLBK, or the one that held it on the row above
    // where that is nearly as common: COLBK then needs no write.
    int Background = 0;
    if (Row > 0) {
      const std::uint8_t Above =
          RegisterValue(Out, atari::Colbk, Row * LinesPerRow - 1) & atari::ColorBits;
      const auto Same = std::find(P.Values.begin(), P.Values.end(), Above);
      if (Same != P.Values.end() &&
          4 * P.Counts[std::size_t(Same - P.Values.begin())] >= P.Counts[0])
        Background = int(Same - P.Values.begin());
    }
    const std::vector<int> Held = HeldColors(Out.Players, Row, Background, P);
    // Each plan drawn and scheduled: the row the viewer shows best is kept, the lines in all
    // their colours first, then the pixels in their own colour.
    Schedule.SetRow(Out, Row);
    TRowSchedule::TFigures Figures = Schedule.Figures(Row);
    TRowScore Best{Figures.ExactLines, -Before - Figures.WrongPixels};
    const TRowState Undrawn = TRowState::Of(Out, Row);
    std::optional<TRowState> Kept;
    TPlacedRow Placed;
    // The plans showing the most pixels first: once one shows every line in all its colours,
    // a plan of fewer pixels cannot do better.
    std::vector<TScoredPlan> Plans = PlanRow(P, Background, Held);
    std::stable_sort(Plans.begin(), Plans.end(),
                     [](const TScoredPlan& A, const TScoredPlan& C) { return A.Exact > C.Exact; });
    for (const TScoredPlan& Plan : Plans) {
      const int Loses = atari::Pixels * LinesPerRow - Plan.Exact;
      if (Loses >= Before || (Best.Lines == LinesPerRow && Loses >= -Best.Pixels))
        break;
      Undrawn.Into(Out, Row);
      TPlacedRow Drawn = DrawRow(Out, P, Plan.Plan, Row);
      const int Lost = RowLost(Out, Asked, Row, Pixels);
      if (Lost >= Before)
        continue;
      Schedule.SetRow(Out, Row);
      Figures = Schedule.Figures(Row);
      const TRowScore Score{Figures.ExactLines, -Lost - Figures.WrongPixels};
      if (Score > Best) {
        Best = Score;
        Kept = TRowState::Of(Out, Row);
        Placed = std::move(Drawn);
      }
    }
    // The best of them with the colours it still loses on some lines shown by registers those
    // lines leave unused, where the viewer shows that better.
    if (Kept && Best.Pixels < 0) {
      Kept->Into(Out, Row);
      PatchLines(Out, Asked, Row);
      Schedule.SetRow(Out, Row);
      Figures = Schedule.Figures(Row);
      const TRowScore Score{Figures.ExactLines,
                            -RowLost(Out, Asked, Row, Pixels) - Figures.WrongPixels};
      if (Score > Best)
        Kept = TRowState::Of(Out, Row);
    }
    (Kept ? *Kept : Undrawn).Into(Out, Row);
    Schedule.SetRow(Out, Row);
    if (!Placed.Channels.empty())
      Result.Rows.push_back(std::move(Placed));
  }

  if (!Out.Players.Empty())
    KeepWhatTheViewerShows(Out, Asked, Lines);

  std::vector<std::uint8_t> Shown(std::size_t(Lines) * Pixels);
  for (int Y = 0; Y < Lines; ++Y) {
    ShownCells(Out, Y, 0, Columns - 1, &Shown[std::size_t(Y) * Pixels]);
    std::fill_n(Shown.begin() + std::ptrdiff_t(Y) * Pixels + Width, Pixels - Width, 0);
  }
  Result.Match = MatchCodes(Shown, Wanted, Lines, Width);
  return Result;
}

} // namespace quorvel
