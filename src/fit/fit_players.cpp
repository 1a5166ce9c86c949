// A row's players and missiles, chosen greedily: each in turn takes the colour and the window
// of cells that bring the row closest to the picture, counting only what it changes.
//
// A player at quadruple width sets one bit per cell and line, so within its window every
// cell-line is chosen on its own: it is covered where the colour brings the pixels there
// closer than they are. Under a covered cell-line the background pair shows the player's
// colour, so a pixel of the background there must take it, and a pixel of another colour
// takes it (becoming the background in the playfield) where it is closer.
//
// The viewer writes a player's colour and position between lines, under the budget the
// playfield's registers share, and only where the player does not show on the line before. A
// row's first line has no room left once its own colours change, so a player that changes
// from one row to the next is written in the blank before the last line of the row above:
// players leave that line alone, and a row changes only as many players as that blank holds.

#include "fit/fit_players.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvel::fit {

namespace {

using atari::MissileCells;
using atari::PlayerCells;

constexpr int CellLines = LinesPerRow * Columns;
constexpr int LastLine = LinesPerRow - 1;
// The writes the blank before a row's last line holds while players show, and of them the
// positions: what the players that change for the next row share.
constexpr int ChangeWrites = atari::WritesBeforePixels(LastLine, true);
constexpr int ChangePositions = atari::PositionWritesBeforePixels(LastLine, true);
// The least a player must bring, in delta-E summed over the pixels it changes: below that,
// the register writes it costs are not worth it.
constexpr float MinGain = 12;
// How many of the colours the row serves worst are tried on each player.
constexpr int CandidateColors = 12;
// What a write is worth in delta-E: of two players about as good, the one that keeps more of
// its colour and position from the row above is taken.
constexpr float WriteCost = 4;

struct TState {
  std::array<float, RowPixels> Error{};
  std::array<bool, CellLines> Covered{};
};

int CellLine(int Line, int Cell) {
  return Line * Columns + Cell;
}

int PixelOf(int Line, int Cell, int I) {
  return Line * Pixels + Cell * CellPixels + I;
}

// What cell-line (Line, Cell) gains by showing the colour at Distance from each pixel.
float Gain(const TRowPlan& Plan, int Background, const TState& S,
           const std::vector<float>& Distance, int Line, int Cell) {
  if (Line == LastLine || S.Covered[std::size_t(CellLine(Line, Cell))])
    return 0;
  float G = 0;
  for (int I = 0; I < CellPixels; ++I) {
    const int P = PixelOf(Line, Cell, I);
    const float Now = S.Error[std::size_t(P)], D = Distance[std::size_t(P)];
    G += Plan.Pixel[std::size_t(P)] == Background ? Now - D : std::max(0.f, Now - D);
  }
  return G;
}

struct TChoice {
  int Value = -1;
  int Slot = -1;
  int PlayerCell = 0;
  int MissileCell = 0;
  bool Missile = false;
  int Writes = 0, Positions = 0;
  float Gain = 0;
};

// The gain of a window of Width cells from Start over the gains per cell, leaving out the cells
// of the player window from Skip.
float WindowGain(const std::array<float, Columns>& CellGain, int Start, int Width, int Skip) {
  float G = 0;
  for (int C = std::max(0, Start); C < std::min(Columns, Start + Width); ++C)
    if (C < Skip || C >= Skip + PlayerCells)
      G += CellGain[std::size_t(C)];
  return G;
}

// The best window of Width cells, which may reach past either edge; its first cell.
int BestWindow(const std::array<float, Columns>& CellGain, int Width, int Skip) {
  int Best = -Width;
  float BestGain = 0;
  for (int Start = 1 - Width; Start < Columns; ++Start) {
    const float G = WindowGain(CellGain, Start, Width, Skip);
    if (G > BestGain) {
      BestGain = G;
      Best = Start;
    }
  }
  return Best;
}

bool SameRanking(const TRowPlan& Plan, const TRanking& Before) {
  const TRanking Now = Rank(Plan);
  for (int K = 0; K < Plan.Count; ++K)
    if (Now.Count[std::size_t(K)] < 2 ||
        Now.ByRank[std::size_t(K)] != Before.ByRank[std::size_t(K)])
      return false;
  return true;
}

} // namespace

TRowPlayers AddRowPlayers(const TRowWork& W, TRowPlan& Plan, const TPlayerLine& Above,
                          bool FirstRow) {
  TRowPlayers Result;
  for (int P = 0; P < RowPixels; ++P)
    Result.Shown[std::size_t(P)] = Plan.Color[Plan.Pixel[std::size_t(P)]];
  for (TPlayerLine& Line : Result.Lines) {
    Line = Above;
    Line.PlayerBits.fill(0);
    Line.MissileBits.fill(0);
  }
  if (Plan.Count == 0)
    return Result;
  const TRanking Ranking = Rank(Plan);
  const int Background = Ranking.ByRank[0];

  TState S;
  for (int P = 0; P < RowPixels; ++P)
    S.Error[std::size_t(P)] = W.Distance(P, Result.Shown[std::size_t(P)]);

  struct TPlaced {
    TChoice Choice;
    std::array<std::uint8_t, LinesPerRow> PlayerBits{}, MissileBits{};
  };
  std::vector<TPlaced> Placed;
  std::array<bool, atari::Players> Taken{};
  int Writes = 0, Positions = 0;
  std::vector<float> Distance(RowPixels);
  for (int Player = 0; Player < atari::Players; ++Player) {
    // The colours the row serves worst: each pixel's nearest colour, weighed by its error; and
    // the colours the players hold, which cost no write.
    std::array<float, ColorValues> Worst{};
    for (int P = 0; P < RowPixels; ++P)
      if (!S.Covered[std::size_t(CellLine(P / Pixels, CellOf(P)))])
        Worst[W.Floor[std::size_t(P)]] += S.Error[std::size_t(P)];
    std::vector<int> Candidates;
    for (int V = 0; V < ColorValues; ++V)
      if (Worst[std::size_t(V)] > MinGain)
        Candidates.push_back(V);
    std::sort(Candidates.begin(), Candidates.end(),
              [&](int A, int B) { return Worst[std::size_t(A)] > Worst[std::size_t(B)]; });
    if (Candidates.size() > CandidateColors)
      Candidates.resize(CandidateColors);
    for (int P = 0; P < atari::Players; ++P)
      if (!Taken[std::size_t(P)] && std::find(Candidates.begin(), Candidates.end(),
                                              Above.Colors[std::size_t(P)] / 2) == Candidates.end())
        Candidates.push_back(Above.Colors[std::size_t(P)] / 2);

    TChoice Best;
    float BestScore = 0;
    for (const int Value : Candidates) {
      for (int P = 0; P < RowPixels; ++P)
        Distance[std::size_t(P)] = W.Distance(P, Value);
      std::array<float, Columns> CellGain{};
      for (int L = 0; L < LinesPerRow; ++L)
        for (int C = 0; C < Columns; ++C)
          CellGain[std::size_t(C)] += std::max(0.f, Gain(Plan, Background, S, Distance, L, C));
      const int Widest = BestWindow(CellGain, PlayerCells, Columns);
      // On each free player: where it is, or the best window; with the best missile, or none.
      for (int Slot = 0; Slot < atari::Players; ++Slot) {
        if (Taken[std::size_t(Slot)])
          continue;
        const std::size_t N = std::size_t(Slot);
        const int ColorWrite = Above.Colors[N] / 2 != Value ? 1 : 0;
        for (const int Cell : {Above.PlayerCell[N], Widest}) {
          if (Cell < 1 - PlayerCells || Cell >= Columns)
            continue;
          const int Moves = Cell != Above.PlayerCell[N] ? 1 : 0;
          const float PlayerGain = WindowGain(CellGain, Cell, PlayerCells, Columns);
          const int Missile = BestWindow(CellGain, MissileCells, Cell);
          const float MissileGain = WindowGain(CellGain, Missile, MissileCells, Cell);
          for (const bool WithMissile : {false, true}) {
            const int Position = Moves + (WithMissile && Missile != Above.MissileCell[N] ? 1 : 0);
            const int Write = ColorWrite + Position;
            if (!FirstRow &&
                (Writes + Write > ChangeWrites || Positions + Position > ChangePositions))
              continue;
            const float G = PlayerGain + (WithMissile ? MissileGain : 0);
            const float Score = G - WriteCost * float(Write);
            if (G >= MinGain && Score > BestScore) {
              BestScore = Score;
              Best = {Value, Slot, Cell, Missile, WithMissile, Write, Position, G};
            }
          }
        }
      }
    }
    if (Best.Value < 0)
      break;

    // Cover the cell-lines that gain, the most first, each only while the row keeps its
    // colours in their ranks.
    for (int P = 0; P < RowPixels; ++P)
      Distance[std::size_t(P)] = W.Distance(P, Best.Value);
    TPlaced Here{Best, {}, {}};
    struct TCover {
      int Line, Cell;
      float Gain;
    };
    std::vector<TCover> Covers;
    const auto InPlayer = [&](int C) {
      return C >= Best.PlayerCell && C < Best.PlayerCell + PlayerCells;
    };
    const auto InMissile = [&](int C) {
      return Best.Missile && C >= Best.MissileCell && C < Best.MissileCell + MissileCells;
    };
    for (int L = 0; L < LinesPerRow; ++L)
      for (int C = 0; C < Columns; ++C)
        if (InPlayer(C) || InMissile(C)) {
          const float G = Gain(Plan, Background, S, Distance, L, C);
          if (G > 0)
            Covers.push_back({L, C, G});
        }
    std::stable_sort(Covers.begin(), Covers.end(),
                     [](const TCover& A, const TCover& B) { return A.Gain > B.Gain; });
    float Gained = 0;
    for (const TCover& Cover : Covers) {
      std::array<std::uint8_t, CellPixels> Was{};
      for (int I = 0; I < CellPixels; ++I) {
        const int P = PixelOf(Cover.Line, Cover.Cell, I);
        Was[std::size_t(I)] = Plan.Pixel[std::size_t(P)];
        if (Distance[std::size_t(P)] < S.Error[std::size_t(P)])
          Plan.Pixel[std::size_t(P)] = std::uint8_t(Background);
      }
      if (!SameRanking(Plan, Ranking)) {
        for (int I = 0; I < CellPixels; ++I)
          Plan.Pixel[std::size_t(PixelOf(Cover.Line, Cover.Cell, I))] = Was[std::size_t(I)];
        continue;
      }
      for (int I = 0; I < CellPixels; ++I) {
        const int P = PixelOf(Cover.Line, Cover.Cell, I);
        if (Plan.Pixel[std::size_t(P)] == Background) {
          S.Error[std::size_t(P)] = Distance[std::size_t(P)];
          Result.Shown[std::size_t(P)] = Best.Value;
        }
      }
      S.Covered[std::size_t(CellLine(Cover.Line, Cover.Cell))] = true;
      Gained += Cover.Gain;
      if (InPlayer(Cover.Cell))
        Here.PlayerBits[std::size_t(Cover.Line)] |=
            std::uint8_t(0x80 >> (Cover.Cell - Best.PlayerCell));
      else
        Here.MissileBits[std::size_t(Cover.Line)] |=
            std::uint8_t(0x02 >> (Cover.Cell - Best.MissileCell));
    }
    // A player that covers nothing after all costs nothing: its writes stay free.
    Taken[std::size_t(Best.Slot)] = true;
    if (Gained > 0) {
      Placed.push_back(Here);
      Writes += Best.Writes;
      Positions += Best.Positions;
    }
  }

  for (std::size_t I = 0; I < Placed.size(); ++I) {
    const std::size_t P = std::size_t(Placed[I].Choice.Slot);
    const TChoice& Choice = Placed[I].Choice;
    for (int L = 0; L < LinesPerRow; ++L) {
      TPlayerLine& Line = Result.Lines[std::size_t(L)];
      Line.Colors[P] = std::uint8_t(2 * Choice.Value);
      Line.PlayerCell[P] = Choice.PlayerCell;
      if (Choice.Missile)
        Line.MissileCell[P] = Choice.MissileCell;
      Line.PlayerBits[P] = Placed[I].PlayerBits[std::size_t(L)];
      Line.MissileBits[P] = Placed[I].MissileBits[std::size_t(L)];
    }
    Result.Any = true;
  }
  return Result;
}

} // namespace quorvel::fit
