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

#include "fit/dithering.h"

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

// Where the row is dithered its pixels are judged together: a cell-line by how far the mean of
// its four colours is from the mean of the picture there, which is what the eye sees of them;
// a pixel far from the picture may be just what the mixture needs. Undithered, pixel by pixel.
struct TState {
  bool Mixed = false;
  std::array<float, RowPixels> Error{};
  std::array<TRgbF, RowPixels> Rgb{};
  std::array<TLab, CellLines> Target{};
  std::array<float, CellLines> CellError{};
  std::array<bool, CellLines> Covered{};
};

int CellLine(int Line, int Cell) {
  return Line * Columns + Cell;
}

int PixelOf(int Line, int Cell, int I) {
  return Line * Pixels + Cell * CellPixels + I;
}

// The mean of four colours, as far from Target as it is, weighed as four pixels.
float MixError(const std::array<TRgbF, CellPixels>& Rgb, const TLab& Target) {
  TRgbF Sum;
  for (const TRgbF& C : Rgb) {
    Sum.R += C.R;
    Sum.G += C.G;
    Sum.B += C.B;
  }
  const float N = float(CellPixels);
  return N * DeltaE(Target, RgbToLab({Sum.R / N, Sum.G / N, Sum.B / N}));
}

// What showing Value on cell-line (Line, Cell) brings: the gain, and the pixels (bit I for
// pixel I) that take it. The background's pixels must; of the others, undithered, those it
// is closer to, and dithered, the ones nearest to it as far as the mixture gains.
struct TCellChange {
  float Gain = 0;
  unsigned Takes = 0;
};

TCellChange Change(const TRowWork& W, const TRowPlan& Plan, int Background, const TState& S,
                   const std::vector<float>& Distance, int Value, int Line, int Cell) {
  TCellChange Best;
  if (Line == LastLine || S.Covered[std::size_t(CellLine(Line, Cell))])
    return Best;
  if (!S.Mixed) {
    for (int I = 0; I < CellPixels; ++I) {
      const int P = PixelOf(Line, Cell, I);
      const float Now = S.Error[std::size_t(P)], D = Distance[std::size_t(P)];
      if (Plan.Pixel[std::size_t(P)] == Background || D < Now) {
        Best.Gain += Now - D;
        Best.Takes |= 1u << I;
      }
    }
    return Best;
  }
  const TLab& Target = S.Target[std::size_t(CellLine(Line, Cell))];
  const float Now = S.CellError[std::size_t(CellLine(Line, Cell))];
  std::array<TRgbF, CellPixels> Rgb{};
  std::array<int, CellPixels> Order{};
  int Free = 0;
  unsigned Takes = 0;
  for (int I = 0; I < CellPixels; ++I) {
    const int P = PixelOf(Line, Cell, I);
    Rgb[std::size_t(I)] = S.Rgb[std::size_t(P)];
    if (Plan.Pixel[std::size_t(P)] == Background) {
      Rgb[std::size_t(I)] = W.Palette.Rgb[std::size_t(Value)];
      Takes |= 1u << I;
    } else {
      Order[std::size_t(Free++)] = I;
    }
  }
  // At most four: sorted in place by insertion.
  const auto Nearer = [&](int A, int B) {
    return Distance[std::size_t(PixelOf(Line, Cell, A))] <
           Distance[std::size_t(PixelOf(Line, Cell, B))];
  };
  for (int I = 1; I < Free; ++I)
    for (int J = I; J > 0 && Nearer(Order[std::size_t(J)], Order[std::size_t(J - 1)]); --J)
      std::swap(Order[std::size_t(J)], Order[std::size_t(J - 1)]);
  Best.Gain = -1e9f;
  for (int K = 0;; ++K) {
    const float G = Now - MixError(Rgb, Target);
    if (G > Best.Gain)
      Best = {G, Takes};
    if (K == Free)
      break;
    Rgb[std::size_t(Order[std::size_t(K)])] = W.Palette.Rgb[std::size_t(Value)];
    Takes |= 1u << Order[std::size_t(K)];
  }
  return Best;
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
                          bool FirstRow, bool Dithered) {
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
  S.Mixed = Dithered;
  for (int P = 0; P < RowPixels; ++P) {
    S.Error[std::size_t(P)] = W.Distance(P, Result.Shown[std::size_t(P)]);
    S.Rgb[std::size_t(P)] = W.Palette.Rgb[std::size_t(Result.Shown[std::size_t(P)])];
  }
  // The cell-lines' targets and errors, and each one's nearest colour, which the worst served
  // bring as candidates.
  std::array<int, CellLines> Nearest{};
  const auto MixOf = [&](int Line, int Cell, const auto& Colors) {
    std::array<TRgbF, CellPixels> Rgb{};
    for (int I = 0; I < CellPixels; ++I)
      Rgb[std::size_t(I)] = Colors[std::size_t(PixelOf(Line, Cell, I))];
    return Rgb;
  };
  if (Dithered)
    for (int L = 0; L < LinesPerRow; ++L)
      for (int C = 0; C < Columns; ++C) {
        const std::array<TRgbF, CellPixels> Target = MixOf(L, C, W.Rgb);
        TRgbF Sum;
        for (const TRgbF& T : Target)
          Sum = {Sum.R + T.R / CellPixels, Sum.G + T.G / CellPixels, Sum.B + T.B / CellPixels};
        const std::size_t I = std::size_t(CellLine(L, C));
        S.Target[I] = RgbToLab(Sum);
        S.CellError[I] = MixError(MixOf(L, C, S.Rgb), S.Target[I]);
        Nearest[I] = NearestValue(W.Palette, S.Target[I]);
      }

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
    if (Dithered) {
      for (int I = 0; I < CellLines; ++I)
        if (!S.Covered[std::size_t(I)])
          Worst[std::size_t(Nearest[std::size_t(I)])] += S.CellError[std::size_t(I)];
    } else {
      for (int P = 0; P < RowPixels; ++P)
        if (!S.Covered[std::size_t(CellLine(P / Pixels, CellOf(P)))])
          Worst[W.Floor[std::size_t(P)]] += S.Error[std::size_t(P)];
    }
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
          CellGain[std::size_t(C)] +=
              std::max(0.f, Change(W, Plan, Background, S, Distance, Value, L, C).Gain);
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
      TCellChange Change;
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
          const TCellChange G = Change(W, Plan, Background, S, Distance, Best.Value, L, C);
          if (G.Gain > 0)
            Covers.push_back({L, C, G});
        }
    std::stable_sort(Covers.begin(), Covers.end(), [](const TCover& A, const TCover& B) {
      return A.Change.Gain > B.Change.Gain;
    });
    float Gained = 0;
    for (const TCover& Cover : Covers) {
      std::array<std::uint8_t, CellPixels> Was{};
      for (int I = 0; I < CellPixels; ++I) {
        const int P = PixelOf(Cover.Line, Cover.Cell, I);
        Was[std::size_t(I)] = Plan.Pixel[std::size_t(P)];
        if ((Cover.Change.Takes >> I) & 1u)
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
          S.Rgb[std::size_t(P)] = W.Palette.Rgb[std::size_t(Best.Value)];
          Result.Shown[std::size_t(P)] = Best.Value;
        }
      }
      S.Covered[std::size_t(CellLine(Cover.Line, Cover.Cell))] = true;
      Gained += Cover.Change.Gain;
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

  TCellLineCover Cover;
  Cover.fill(-1);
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
      for (int C = 0; C < Columns; ++C) {
        const int InPlayer = C - Choice.PlayerCell, InMissile = C - Choice.MissileCell;
        if ((InPlayer >= 0 && InPlayer < PlayerCells &&
             (Line.PlayerBits[P] & (0x80 >> InPlayer)) != 0) ||
            (Choice.Missile && InMissile >= 0 && InMissile < MissileCells &&
             (Line.MissileBits[P] & (0x02 >> InMissile)) != 0))
          Cover[std::size_t(CellLine(L, C))] = Choice.Value;
      }
    }
    Result.Any = true;
  }
  // A dithered row is then refined with the players' colours as more colours to mix where they
  // show: the players were placed for the mixtures of whole cell-lines, which the row's own
  // pixels can now follow.
  if (Dithered && Result.Any) {
    TRowPlan Refined = Plan;
    if (RefineNear(W, Refined, SettledMasks(Plan), &Cover)) {
      std::array<int, RowPixels> Shown{};
      for (int P = 0; P < RowPixels; ++P) {
        const int K = Refined.Pixel[std::size_t(P)];
        const int Player = Cover[std::size_t(CellLine(P / Pixels, CellOf(P)))];
        Shown[std::size_t(P)] =
            K == Background && Player >= 0 ? Player : Refined.Color[std::size_t(K)];
      }
      if (LowPassCost(W, Shown) < LowPassCost(W, Result.Shown)) {
        Plan = Refined;
        Result.Shown = Shown;
      }
    }
  }
  return Result;
}

} // namespace quorvel::fit
