#include "lines/line_conversion.h"

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "atari/screen_match.h"
#include "color/atari_palette.h"

#include <algorithm>
#include <numeric>

namespace quorvel {

namespace {

using atari::Columns;
using atari::Lines;
using atari::LinesPerRow;
using atari::Pixels;
using lines::NoRegister;

// A line gives registers to its five most frequent colours at most.
constexpr int MaxLineColors = 5;
// Bit pair 11 shows COLPF2 in a normal cell and COLPF3 in an inverse one; the other three
// registers show in any cell.
constexpr std::array<int, 3> SharedRegisters{atari::Colbk, atari::Colpf0, atari::Colpf1};

enum class TCellState : std::uint8_t { Free, Normal, Inverse };

// One line's colours, the most pixels first (of equal counts the one met first from the
// left), and the colour of each of its pixels as an index into them.
struct TLineWork {
  std::vector<TLineColor> Colors;
  std::array<int, Pixels> Index{};
  // Per cell, which of the first five colours it holds (bit K for colour K) and how many
  // pixels of each.
  std::array<unsigned, Columns> Mask{};
  std::array<std::array<std::uint8_t, MaxLineColors>, Columns> InCell{};
  // Colours 4 and 5 of a five-colour line: the one shown through COLPF2, the one through COLPF3.
  int Pf2 = -1, Pf3 = -1;

  int Top() const { return std::min(int(Colors.size()), MaxLineColors); }
};

TLineWork LineCensus(const std::vector<std::uint8_t>& Wanted, int Y) {
  TLineWork W;
  std::vector<int> First;
  std::array<int, Pixels> Found{};
  for (int X = 0; X < Pixels; ++X) {
    const std::uint8_t V = Wanted[std::size_t(Y) * Pixels + std::size_t(X)];
    int K = 0;
    while (K < int(W.Colors.size()) && W.Colors[std::size_t(K)].Value != V)
      ++K;
    if (K == int(W.Colors.size())) {
      W.Colors.push_back({V, 0});
      First.push_back(X);
    }
    ++W.Colors[std::size_t(K)].Count;
    Found[std::size_t(X)] = K;
  }
  std::vector<int> Order(W.Colors.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&](int A, int B) {
    const int Ca = W.Colors[std::size_t(A)].Count, Cb = W.Colors[std::size_t(B)].Count;
    return Ca != Cb ? Ca > Cb : First[std::size_t(A)] < First[std::size_t(B)];
  });
  std::vector<int> Place(Order.size());
  std::vector<TLineColor> Sorted;
  for (std::size_t I = 0; I < Order.size(); ++I) {
    Place[std::size_t(Order[I])] = int(I);
    Sorted.push_back(W.Colors[std::size_t(Order[I])]);
  }
  W.Colors = std::move(Sorted);
  for (int X = 0; X < Pixels; ++X) {
    const int K = Place[std::size_t(Found[std::size_t(X)])];
    W.Index[std::size_t(X)] = K;
    if (K < MaxLineColors) {
      W.Mask[std::size_t(X / atari::CellPixels)] |= 1u << K;
      ++W.InCell[std::size_t(X / atari::CellPixels)][std::size_t(K)];
    }
  }
  return W;
}

// Which cells of one character row are inverse, and which colours of its five-colour lines
// go to COLPF2 and COLPF3: colour Pf3 only in inverse cells, Pf2 only in normal ones, the
// same for all 8 lines of a cell.
class TRowCells {
public:
  explicit TRowCells(std::array<TLineWork, LinesPerRow>& Work) : FWork(Work) {
    for (int L = 0; L < LinesPerRow; ++L)
      if (Work[std::size_t(L)].Top() == MaxLineColors)
        FFive.push_back(L);
  }

  // A choice for every five-colour line that loses no pixel, searched depth first; where the
  // search finds none within its bound, each line in turn takes the pair that loses fewest.
  std::array<TCellState, Columns> Decide() {
    FState.fill(TCellState::Free);
    FNodes = 0;
    if (!Search(0)) {
      FState.fill(TCellState::Free);
      for (int L : FFive)
        Settle(L);
    }
    // A cell no five-colour line decides goes inverse where it holds, on any line, a colour
    // that COLPF3 shows on some line of the row: that line's COLPF3 then serves it there too,
    // and COLPF2 keeps its own colour. Such a cell holds neither colour of any five-colour
    // line's pair, so no pixel is lost by it.
    std::vector<std::uint8_t> Fifth;
    for (int L : FFive) {
      const TLineWork& W = FWork[std::size_t(L)];
      Fifth.push_back(W.Colors[std::size_t(W.Pf3)].Value);
    }
    for (int C = 0; C < Columns; ++C) {
      if (FState[std::size_t(C)] != TCellState::Free)
        continue;
      bool Holds = false;
      for (const TLineWork& W : FWork)
        for (int K = 0; K < W.Top(); ++K)
          Holds = Holds || (((W.Mask[std::size_t(C)] >> K) & 1u) &&
                            std::find(Fifth.begin(), Fifth.end(), W.Colors[std::size_t(K)].Value) !=
                                Fifth.end());
      if (Holds)
        FState[std::size_t(C)] = TCellState::Inverse;
    }
    return FState;
  }

private:
  // The pairs of a line, the pair of the line before first (by value), then the rarest as the
  // one in inverse cells.
  std::vector<std::pair<int, int>> Pairs(int L) const {
    std::vector<std::pair<int, int>> List;
    for (int B = MaxLineColors - 1; B >= 0; --B)
      for (int A = MaxLineColors - 1; A >= 0; --A)
        if (A != B)
          List.push_back({A, B});
    if (FPrevious >= 0) {
      const TLineWork& P = FWork[std::size_t(FPrevious)];
      const TLineWork& W = FWork[std::size_t(L)];
      const auto Same = std::find_if(List.begin(), List.end(), [&](const auto& Pair) {
        return W.Colors[std::size_t(Pair.first)].Value == P.Colors[std::size_t(P.Pf2)].Value &&
               W.Colors[std::size_t(Pair.second)].Value == P.Colors[std::size_t(P.Pf3)].Value;
      });
      if (Same != List.end())
        std::rotate(List.begin(), Same, Same + 1);
    }
    return List;
  }

  // The pixels the pair loses on line L with the cells as they stand.
  int Loss(int L, int A, int B) const {
    const TLineWork& W = FWork[std::size_t(L)];
    int Lost = 0;
    for (int C = 0; C < Columns; ++C) {
      const unsigned M = W.Mask[std::size_t(C)];
      const bool HasA = (M >> A) & 1u, HasB = (M >> B) & 1u;
      const int Na = W.InCell[std::size_t(C)][std::size_t(A)];
      const int Nb = W.InCell[std::size_t(C)][std::size_t(B)];
      const TCellState S = FState[std::size_t(C)];
      if (HasA && S == TCellState::Inverse)
        Lost += Na;
      if (HasB && S == TCellState::Normal)
        Lost += Nb;
      if (HasA && HasB && S == TCellState::Free)
        Lost += std::min(Na, Nb);
    }
    return Lost;
  }

  void Apply(int L, int A, int B) {
    TLineWork& W = FWork[std::size_t(L)];
    W.Pf2 = A;
    W.Pf3 = B;
    for (int C = 0; C < Columns; ++C) {
      TCellState& S = FState[std::size_t(C)];
      if (S != TCellState::Free)
        continue;
      const unsigned M = W.Mask[std::size_t(C)];
      const bool HasA = (M >> A) & 1u, HasB = (M >> B) & 1u;
      if (HasA && HasB)
        S = W.InCell[std::size_t(C)][std::size_t(A)] < W.InCell[std::size_t(C)][std::size_t(B)]
                ? TCellState::Inverse
                : TCellState::Normal;
      else if (HasB)
        S = TCellState::Inverse;
      else if (HasA)
        S = TCellState::Normal;
    }
  }

  bool Search(std::size_t I) {
    if (I == FFive.size())
      return true;
    const int L = FFive[I];
    const int Previous = FPrevious;
    for (const auto& [A, B] : Pairs(L)) {
      if (++FNodes > NodeBound)
        return false;
      if (Loss(L, A, B) != 0)
        continue;
      const std::array<TCellState, Columns> Saved = FState;
      Apply(L, A, B);
      FPrevious = L;
      if (Search(I + 1))
        return true;
      FState = Saved;
      FPrevious = Previous;
    }
    return false;
  }

  void Settle(int L) {
    int BestA = 0, BestB = 0, Best = -1;
    for (const auto& [A, B] : Pairs(L)) {
      const int Lost = Loss(L, A, B);
      if (Best < 0 || Lost < Best) {
        Best = Lost;
        BestA = A;
        BestB = B;
      }
    }
    Apply(L, BestA, BestB);
    FPrevious = L;
  }

  static constexpr int NodeBound = 20000;
  std::array<TLineWork, LinesPerRow>& FWork;
  std::vector<int> FFive;
  std::array<TCellState, Columns> FState{};
  int FPrevious = -1;
  int FNodes = 0;
};

// Whether line work W shows colour K in a normal cell, and in an inverse one.
struct TCellSides {
  bool Normal = false, Inverse = false;
};

TCellSides SidesOf(const TLineWork& W, int K, const std::array<TCellState, Columns>& Cells) {
  TCellSides Sides;
  for (int C = 0; C < Columns; ++C)
    if ((W.Mask[std::size_t(C)] >> K) & 1u) {
      if (Cells[std::size_t(C)] == TCellState::Inverse)
        Sides.Inverse = true;
      else
        Sides.Normal = true;
    }
  return Sides;
}

using THeld = std::array<std::uint8_t, lines::Registers>;

// The registers of one line: the colours keep the registers that already hold their values as
// far as the roles allow, so that as few registers as possible change. A change of a register
// the line above showed must be written in the blank just before this line; one the line
// above did not show can go into an earlier blank, so those count less. Of the choices that
// change equally, the one whose registers already hold most of the next line's colours.
void AssignRegisters(TLineWork& W, const std::array<TCellState, Columns>& Cells, THeld& Held,
                     std::array<bool, lines::Registers>& ShownAbove, const TLineWork* Next,
                     int& Changes) {
  const int Top = W.Top();
  std::vector<TCellSides> Sides;
  for (int K = 0; K < Top; ++K)
    Sides.push_back(SidesOf(W, K, Cells));
  // The colour shown through bit pair 11: fixed on a five-colour line, any or none otherwise.
  std::vector<int> Elevens;
  if (Top == MaxLineColors)
    Elevens = {-1};
  else {
    Elevens.push_back(-1);
    for (int K = 0; K < Top; ++K)
      Elevens.push_back(K);
  }

  int BestCost = -1, BestHard = 0, BestMiss = 0;
  std::vector<int> BestRegister, BestAlso;
  for (int Eleven : Elevens) {
    std::vector<int> Shared;
    for (int K = 0; K < Top; ++K)
      if (K != Eleven && K != W.Pf2 && K != W.Pf3)
        Shared.push_back(K);
    if (Shared.size() > SharedRegisters.size())
      continue;
    std::array<int, 3> Order{0, 1, 2};
    do {
      // Only the first Shared.size() entries of a permutation count; the rest repeat choices.
      bool Repeat = false;
      for (std::size_t I = Shared.size(); I + 1 < Order.size(); ++I)
        Repeat = Repeat || Order[I] > Order[I + 1];
      if (Repeat)
        continue;
      std::vector<int> Register(std::size_t(Top), NoRegister), Also(std::size_t(Top), NoRegister);
      for (std::size_t I = 0; I < Shared.size(); ++I)
        Register[std::size_t(Shared[I])] = SharedRegisters[std::size_t(Order[I])];
      const auto PairEleven = [&](int K, bool Normal, bool Inverse) {
        if (K < 0)
          return;
        if (Normal)
          Register[std::size_t(K)] = atari::Colpf2;
        if (Inverse)
          (Normal ? Also[std::size_t(K)] : Register[std::size_t(K)]) = atari::Colpf3;
      };
      if (Top == MaxLineColors) {
        PairEleven(W.Pf2, Sides[std::size_t(W.Pf2)].Normal, false);
        PairEleven(W.Pf3, false, Sides[std::size_t(W.Pf3)].Inverse);
      } else if (Eleven >= 0) {
        PairEleven(Eleven, Sides[std::size_t(Eleven)].Normal, Sides[std::size_t(Eleven)].Inverse);
      }
      THeld After = Held;
      int Cost = 0, Hard = 0;
      for (int K = 0; K < Top; ++K)
        for (int R : {Register[std::size_t(K)], Also[std::size_t(K)]})
          if (R != NoRegister) {
            const bool Change = After[std::size_t(R)] != W.Colors[std::size_t(K)].Value;
            Cost += Change ? 1 : 0;
            Hard += Change && ShownAbove[std::size_t(R)] ? 1 : 0;
            After[std::size_t(R)] = W.Colors[std::size_t(K)].Value;
          }
      int Miss = 0;
      if (Next != nullptr)
        for (int K = 0; K < Next->Top(); ++K)
          Miss += std::find(After.begin(), After.end(), Next->Colors[std::size_t(K)].Value) ==
                          After.end()
                      ? 1
                      : 0;
      if (BestCost < 0 || Hard < BestHard ||
          (Hard == BestHard && (Cost < BestCost || (Cost == BestCost && Miss < BestMiss)))) {
        BestCost = Cost;
        BestHard = Hard;
        BestMiss = Miss;
        BestRegister = Register;
        BestAlso = Also;
      }
    } while (std::next_permutation(Order.begin(), Order.end()));
  }
  Changes = std::max(BestCost, 0);
  ShownAbove.fill(false);
  for (int K = 0; K < Top; ++K) {
    TLineColor& Color = W.Colors[std::size_t(K)];
    Color.Register = BestRegister.empty() ? NoRegister : BestRegister[std::size_t(K)];
    Color.Also = BestAlso.empty() ? NoRegister : BestAlso[std::size_t(K)];
    for (int R : {Color.Register, Color.Also})
      if (R != NoRegister) {
        Held[std::size_t(R)] = Color.Value;
        ShownAbove[std::size_t(R)] = true;
      }
  }
}

// The bit pair of a register.
std::uint8_t PairOf(int Register) {
  return std::uint8_t(Register == atari::Colpf3 ? 3 : Register);
}

// A character row's colours ranked as the row-by-row conversion ranks them (the most Atari
// pixels first, of equal numbers the one met first, line by line from the top), and whether
// that conversion shows the row exactly: five colours at most, the two rarest of five never
// in one cell.
struct TRowRoles {
  bool Legal = false;
  std::vector<std::uint8_t> Values; // by rank
  std::array<bool, Columns> Inverse{};
};

TRowRoles RowRoles(const std::vector<std::uint8_t>& Wanted, int Row) {
  TRowRoles R;
  std::vector<int> Count;
  for (int Line = 0; Line < LinesPerRow; ++Line)
    for (int X = 0; X < Pixels; ++X) {
      const std::uint8_t V =
          Wanted[std::size_t(Row * LinesPerRow + Line) * Pixels + std::size_t(X)];
      const auto It = std::find(R.Values.begin(), R.Values.end(), V);
      if (It == R.Values.end()) {
        if (R.Values.size() == std::size_t(MaxLineColors))
          return R;
        R.Values.push_back(V);
        Count.push_back(1);
      } else {
        ++Count[std::size_t(It - R.Values.begin())];
      }
    }
  // Met first already orders them; a stable sort by count keeps that among equals.
  std::vector<int> Order(R.Values.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](int A, int B) { return Count[std::size_t(A)] > Count[std::size_t(B)]; });
  std::vector<std::uint8_t> Ranked;
  for (const int I : Order)
    Ranked.push_back(R.Values[std::size_t(I)]);
  R.Values = std::move(Ranked);
  if (R.Values.size() == std::size_t(MaxLineColors)) {
    std::array<bool, Columns> Fourth{};
    for (int Line = 0; Line < LinesPerRow; ++Line)
      for (int X = 0; X < Pixels; ++X) {
        const std::uint8_t V =
            Wanted[std::size_t(Row * LinesPerRow + Line) * Pixels + std::size_t(X)];
        const std::size_t C = std::size_t(X / atari::CellPixels);
        Fourth[C] = Fourth[C] || V == R.Values[3];
        R.Inverse[C] = R.Inverse[C] || V == R.Values[4];
      }
    for (int C = 0; C < Columns; ++C)
      if (Fourth[std::size_t(C)] && R.Inverse[std::size_t(C)])
        return R;
  }
  R.Legal = true;
  return R;
}

// The registers of one line of a row that keeps the row-by-row conversion's: ranks 0-3 take
// COLBK, COLPF0, COLPF1 and COLPF2, rank 4 COLPF3 in the inverse cells.
void TakeRowRegisters(TLineWork& W, const TRowRoles& Roles, THeld& Held,
                      std::array<bool, lines::Registers>& ShownAbove, int& Changes) {
  constexpr std::array<int, MaxLineColors> ByRank{atari::Colbk, atari::Colpf0, atari::Colpf1,
                                                  atari::Colpf2, atari::Colpf3};
  Changes = 0;
  ShownAbove.fill(false);
  for (TLineColor& Color : W.Colors) {
    const auto Rank = std::size_t(std::find(Roles.Values.begin(), Roles.Values.end(), Color.Value) -
                                  Roles.Values.begin());
    Color.Register = ByRank[Rank];
    Color.Also = NoRegister;
    Changes += Held[std::size_t(Color.Register)] != Color.Value ? 1 : 0;
    Held[std::size_t(Color.Register)] = Color.Value;
    ShownAbove[std::size_t(Color.Register)] = true;
  }
}

// Every line's colour registers, inverse cells and bitmap; ByRow names the rows that take the
// row-by-row conversion's registers, the others choose theirs line by line. Then the check
// with the viewer's screen and schedule.
void BuildLines(TLinesConversion& L, const std::array<bool, atari::Rows>& ByRow, bool& TooMany,
                bool& Conflict) {
  L.Lost.assign(L.Wanted.size(), false);
  L.Bitmap.assign(std::size_t(Lines) * screen::BytesPerLine, 0);
  L.Inverse.fill(0);
  L.Registers.fill(0);
  L.CellColors = {};
  L.Changes.fill(0);
  THeld Held{};
  std::array<bool, lines::Registers> ShownAbove{};
  std::array<TLineWork, LinesPerRow> Work;
  TLineWork NextRowFirst = LineCensus(L.Wanted, 0);
  for (int Row = 0; Row < atari::Rows; ++Row) {
    Work[0] = std::move(NextRowFirst);
    for (int Line = 1; Line < LinesPerRow; ++Line)
      Work[std::size_t(Line)] = LineCensus(L.Wanted, Row * LinesPerRow + Line);
    if (Row + 1 < atari::Rows)
      NextRowFirst = LineCensus(L.Wanted, (Row + 1) * LinesPerRow);
    const TRowRoles Roles = ByRow[std::size_t(Row)] ? RowRoles(L.Wanted, Row) : TRowRoles{};
    std::array<TCellState, Columns> Cells{};
    if (Roles.Legal)
      for (int C = 0; C < Columns; ++C)
        Cells[std::size_t(C)] =
            Roles.Inverse[std::size_t(C)] ? TCellState::Inverse : TCellState::Normal;
    else
      Cells = TRowCells(Work).Decide();
    for (int C = 0; C < Columns; ++C)
      if (Cells[std::size_t(C)] == TCellState::Inverse)
        L.Inverse[std::size_t(Row) * Columns + std::size_t(C)] = screen::InverseCell;

    for (int Line = 0; Line < LinesPerRow; ++Line) {
      const int Y = Row * LinesPerRow + Line;
      TLineWork& W = Work[std::size_t(Line)];
      const TLineWork* Next = Line + 1 < LinesPerRow  ? &Work[std::size_t(Line + 1)]
                              : Row + 1 < atari::Rows ? &NextRowFirst
                                                      : nullptr;
      if (Roles.Legal)
        TakeRowRegisters(W, Roles, Held, ShownAbove, L.Changes[std::size_t(Y)]);
      else
        AssignRegisters(W, Cells, Held, ShownAbove, Next, L.Changes[std::size_t(Y)]);
      for (int T = 0; T < lines::Registers; ++T)
        L.Registers[std::size_t(T) * screen::RegisterTableSize + std::size_t(Y)] =
            Held[std::size_t(T)];
      TooMany = TooMany || int(W.Colors.size()) > MaxLineColors;

      for (int X = 0; X < Pixels; ++X) {
        const int C = X / atari::CellPixels;
        const int K = W.Index[std::size_t(X)];
        const bool Inverse = Cells[std::size_t(C)] == TCellState::Inverse;
        int Register = K < W.Top() ? W.Colors[std::size_t(K)].Register : NoRegister;
        // Bit pair 11 shows the register of the cell's kind; a colour held only by the other
        // one cannot show here.
        if (Register == atari::Colpf2 && Inverse)
          Register = W.Colors[std::size_t(K)].Also;
        else if (Register == atari::Colpf3 && !Inverse)
          Register = NoRegister;
        if (Register == NoRegister) {
          L.Lost[std::size_t(Y) * Pixels + std::size_t(X)] = true;
          Conflict = Conflict || K < W.Top();
          continue;
        }
        L.Bitmap[std::size_t(Y) * screen::BytesPerLine + std::size_t(C)] |=
            std::uint8_t(PairOf(Register) << (6 - 2 * (X % atari::CellPixels)));
      }
      std::array<std::uint64_t, Columns> Seen{};
      for (int X = 0; X < Pixels; ++X) {
        const int C = X / atari::CellPixels;
        const std::uint8_t V = L.Wanted[std::size_t(Y) * Pixels + std::size_t(X)];
        // Four pixels a cell: a small list does.
        std::uint64_t& S = Seen[std::size_t(C)];
        bool Known = false;
        for (int I = 0; I < L.CellColors[std::size_t(Y)][std::size_t(C)]; ++I)
          Known = Known || ((S >> (8 * I)) & 0xFF) == V;
        if (!Known) {
          S |= std::uint64_t(V) << (8 * L.CellColors[std::size_t(Y)][std::size_t(C)]);
          ++L.CellColors[std::size_t(Y)][std::size_t(C)];
        }
      }
      L.Colors[std::size_t(Y)] = W.Colors;
    }
  }

  CheckWithViewer(L);
}

} // namespace

TScreenData TLinesConversion::ScreenData() const {
  TScreenData Data;
  std::copy(Bitmap.begin(), Bitmap.end(), Data.Bitmap.begin());
  Data.Lines = Lines;
  Data.Inverse = Inverse;
  Data.Registers = Registers;
  Data.Players = Players;
  return Data;
}

void CheckWithViewer(TLinesConversion& L) {
  // Checked with the screen the viewer is built from and its schedule, not with a model of it.
  const TAtariScreen Screen = BuildAtariScreen(L.ScreenData());
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
  const TScreenMatch Data = MatchCodes(RenderDataCodes(Screen), L.Wanted, Lines);
  const TScreenMatch Viewer = MatchCodes(RenderViewerCodes(Screen, Schedule), L.Wanted, Lines);
  L.DataExact = int(Data.Matching);
  L.ViewerExact = int(Viewer.Matching);
  L.LineExact.fill(true);
  for (const TLostLine& Lost : Viewer.Lost)
    L.LineExact[std::size_t(Lost.Line)] = false;
  L.ExactLines = Schedule.ExactLines;
}

TBitmap TLinesConversion::UnusedPicture(const TBitmap& Picture) const {
  TBitmap Unused(atari::PictureWidth, atari::PictureHeight);
  for (int Y = 0; Y < std::min(Lines, Picture.Height()); ++Y)
    for (int X = 0; X < Pixels && 2 * X + 1 < Picture.Width(); ++X)
      if (Lost[std::size_t(Y) * Pixels + std::size_t(X)]) {
        const TColor Color = Picture.Pixel(2 * X, Y);
        Unused.SetPixel(2 * X, Y, Color);
        Unused.SetPixel(2 * X + 1, Y, Color);
      }
  return Unused;
}

TLinesConversion ConvertLines(const TBitmap& Picture) {
  TLinesConversion L;
  L.Wanted.assign(std::size_t(Pixels) * Lines, 0);
  L.Lost.assign(L.Wanted.size(), false);
  L.Bitmap.assign(std::size_t(Lines) * screen::BytesPerLine, 0);
  L.ColorTable.Reset();
  // The left screen pixel of each pair, as the other conversions sample it; black beyond the
  // picture.
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < Pixels; ++X) {
      const TColor Color =
          2 * X < Picture.Width() && Y < Picture.Height() ? Picture.Pixel(2 * X, Y) : clBlack;
      L.ColorTable.AddColor(Color);
      ++L.ColorTable[L.ColorTable.FindColor(Color)].Count;
      L.Wanted[std::size_t(Y) * Pixels + std::size_t(X)] = AtariColorOf(RgbToAtari(Color));
    }
  for (int K = 0; K < L.ColorTable.Count(); ++K)
    L.ColorTable[K].AtariColor = AtariColorOf(RgbToAtari(L.ColorTable[K].Color));
  {
    std::vector<int> Order(std::size_t(L.ColorTable.Count()));
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int A, int B) { return L.ColorTable[A].Count > L.ColorTable[B].Count; });
    for (std::size_t Place = 0; Place < Order.size(); ++Place)
      L.ColorTable[Order[Place]].Rank = std::uint8_t(std::min<std::size_t>(Place, 255));
  }

  bool TooMany = false, Conflict = false;
  BuildLines(L, {}, TooMany, Conflict);
  if (!L.Exact()) {
    // The lines' own registers did not fit the schedule. Rows the row-by-row conversion
    // shows exactly keep their registers for all eight lines, as that conversion gives them,
    // which its screen shows as the viewer schedules it; where that serves more lines, it
    // stays.
    std::array<bool, atari::Rows> ByRow{};
    bool Any = false;
    for (int Row = 0; Row < atari::Rows; ++Row)
      Any = (ByRow[std::size_t(Row)] = RowRoles(L.Wanted, Row).Legal) || Any;
    if (Any) {
      TLinesConversion Other = L;
      bool OtherTooMany = false, OtherConflict = false;
      BuildLines(Other, ByRow, OtherTooMany, OtherConflict);
      if (Other.ViewerExact > L.ViewerExact ||
          (Other.ViewerExact == L.ViewerExact && Other.ExactLines > L.ExactLines)) {
        L = std::move(Other);
        TooMany = OtherTooMany;
        Conflict = OtherConflict;
      }
    }
  }

  if (TooMany)
    L.Warnings.push_back(LineColorsWarningText);
  if (Conflict)
    L.Warnings.push_back(LineCellsWarningText);
  if (L.ExactLines < Lines)
    L.Warnings.push_back(LineChangesWarningText);
  return L;
}

} // namespace quorvel
