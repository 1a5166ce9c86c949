// The fit: any picture in, the closest picture the character mode shows exactly out. This is
// its driver: row by row from the top, the colours sought, the row dithered, then settled.
//
// What the row-by-row conversion does with a character row decides everything here. A row is
// converted as a picture of its own: its colours are ranked by their number of Atari pixels
// (the left pixel of each pair), the most first, of equal numbers the one seen first (line by
// line from the top, each from the left); ranks 0-3 take the bit pairs 00, 01, 10, 11 and with
// them COLBK, COLPF0, COLPF1, COLPF2; rank 4 shows only in inverse cells, through COLPF3,
// where it replaces rank 3. A colour of a single Atari pixel gets no register at all. So a row
// the conversion shows exactly has at most five colours, each of at least two Atari pixels,
// and with five no cell holds both of the two rarest.
//
// The viewer reloads the registers between lines under a budget: before the first pixel of a
// row's first line it has time for three writes when the character set changes there, so a
// register may change on that line only for at most three registers shown on it; the others
// are written on the lines after it or, where the line before did not show them, earlier.

#include "fit/fit.h"

#include "fit/dithering.h"
#include "fit/fit_players.h"
#include "fit/row_colors.h"
#include "fit/row_legality.h"

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

using namespace fit;
using atari::Lines;

// The value (halved) of every Atari pixel in a part of the picture that already shows colours
// of the Atari as they are, -1 elsewhere: a pixel in such a colour with at least half its
// neighbours in such colours too. A photograph's lone pixel that happens to be one is no part.
std::vector<int> ExactParts(const TPaletteModel& Palette, const std::vector<TRgbF>& Target) {
  std::vector<int> Value(Target.size());
  for (std::size_t I = 0; I < Target.size(); ++I)
    Value[I] = ExactValue(Palette, Target[I]);
  std::vector<int> Part(Target.size(), -1);
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < Pixels; ++X) {
      const std::size_t I = std::size_t(Y) * Pixels + std::size_t(X);
      if (Value[I] < 0)
        continue;
      int Around = 0, Exact = 0;
      for (int Dy = -1; Dy <= 1; ++Dy)
        for (int Dx = -1; Dx <= 1; ++Dx)
          if ((Dx != 0 || Dy != 0) && X + Dx >= 0 && X + Dx < Pixels && Y + Dy >= 0 &&
              Y + Dy < Lines) {
            ++Around;
            Exact += Value[std::size_t(Y + Dy) * Pixels + std::size_t(X + Dx)] >= 0 ? 1 : 0;
          }
      if (2 * Exact >= Around)
        Part[I] = Value[I];
    }
  return Part;
}

// How widely and how long a row's colours are refined for the error the dithering leaves.
constexpr int PolishNeighbours = 3;
constexpr int PolishRounds = 2;

TRowPlan FitRow(const TRowWork& W, const TFitOptions& Options, std::vector<TRgbF>& Carry) {
  // Colours and cells for the undithered row, refined on the pixels they won while that helps.
  // Several starts: the greedy choice, where the undithered row is what shows medoids of five
  // and of four colours, and the row above's colours, which need no register change on the
  // row's first line; each refined, the least delta-E kept.
  const TDitherMethod& Method = DitherMethod(Options.Dither);
  std::vector<std::vector<int>> Starts{ChooseColors(W)};
  if (Method.SeeksMedoids) {
    const TCandidates Candidates = FindCandidates(W);
    Starts.push_back(Medoids(Candidates, MaxRowColors));
    Starts.push_back(Medoids(Candidates, MaxRowColors - 1));
  }
  if (!W.AboveColors.empty())
    Starts.push_back(W.AboveColors);
  TAssignment Best;
  Best.Cost = std::numeric_limits<float>::max();
  for (const std::vector<int>& Start : Starts) {
    TAssignment Refined = Assign(W, Start);
    for (int Round = 0; Round < 6; ++Round) {
      const TAssignment Next = Assign(W, Refit(W, Refined.Plan));
      if (Next.Cost + 1e-3f >= Refined.Cost)
        break;
      Refined = Next;
    }
    if (Refined.Cost < Best.Cost)
      Best = Refined;
  }
  if (Method.Judge != nullptr)
    Best = Polish(W, Best, Method.Judge, PolishNeighbours, PolishRounds);

  TRowPlan Plan = Best.Plan;
  std::vector<TRgbF> Below(Pixels);
  Method.Dither(W, Best, Plan, Carry, Below);
  Legalize(W, Plan);
  Carry = Below;
  return Plan;
}

} // namespace

std::vector<TRgbF> AtariPixels(const TBitmap& Screen) {
  using atari::Lines;
  using atari::Pixels;
  std::vector<TRgbF> Paired(std::size_t(Pixels) * Lines);
  for (int Y = 0; Y < std::min(Screen.Height(), Lines); ++Y)
    for (int X = 0; X < Pixels && 2 * X + 1 < Screen.Width(); ++X) {
      const TRgbF A = ToRgbF(Screen.Pixel(2 * X, Y)), B = ToRgbF(Screen.Pixel(2 * X + 1, Y));
      Paired[std::size_t(Y) * Pixels + std::size_t(X)] = {(A.R + B.R) / 2, (A.G + B.G) / 2,
                                                          (A.B + B.B) / 2};
    }
  return Paired;
}

namespace {

void SetPixel(TBitmap& Picture, const TPaletteModel& Palette, std::size_t I, int Value) {
  const int X = int(I % Pixels), Y = int(I / Pixels);
  Picture.SetPixel(2 * X, Y, Palette.Emit[std::size_t(Value)]);
  Picture.SetPixel(2 * X + 1, Y, Palette.Emit[std::size_t(Value)]);
}

} // namespace

TFitResult Fit(const TBitmap& Picture, const TFitOptions& Options) {
  const TPaletteModel Palette = MakePalette(Options.Palette);
  TFitResult Result;
  Result.Target = AtariPixels(ToScreenSize(Picture));
  Result.Picture = TBitmap(atari::PictureWidth, atari::PictureHeight);
  Result.Codes.resize(Result.Target.size());
  Result.ShownRgb.resize(Result.Target.size());
  Result.Floor.resize(Result.Target.size());
  if (Options.Players) {
    Result.Playfield = Result.Picture;
    Result.PlainPicture = Result.Picture;
    Result.PlainCodes.resize(Result.Target.size());
    Result.PlainRgb.resize(Result.Target.size());
  }

  THeld Held{};
  std::vector<int> AboveColors;
  TPlayerLine AbovePlayers{};
  std::vector<TRgbF> Carry(Pixels);
  const std::vector<TRgbF> Smooth = DitherMethod(Options.Dither).NeedsSmooth
                                        ? LowPass(Result.Target, Pixels, Lines)
                                        : Result.Target;
  const std::vector<int> Exact = ExactParts(Palette, Result.Target);
  double Floor = 0;
  for (int Row = 0; Row < Rows; ++Row) {
    TRowWork W{Palette};
    for (int P = 0; P < RowPixels; ++P) {
      const std::size_t I = std::size_t(Row) * RowPixels + std::size_t(P);
      W.Rgb[std::size_t(P)] = Result.Target[I];
      W.Smooth[std::size_t(P)] = Smooth[I];
      W.Lab[std::size_t(P)] = RgbToLab(Result.Target[I]);
      float Distance = 0;
      const int Best = NearestValue(Palette, W.Lab[std::size_t(P)], &Distance);
      Floor += Distance;
      Result.Floor[I] = Palette.Rgb[std::size_t(Best)];
      const int Value = Exact[I];
      W.Exact[std::size_t(P)] = std::int16_t(Value);
      W.Floor[std::size_t(P)] = std::uint8_t(Value >= 0 ? Value : Best);
      if (Value >= 0) {
        W.Lab[std::size_t(P)] = Palette.Lab[std::size_t(Value)];
        W.Rgb[std::size_t(P)] = Palette.Rgb[std::size_t(Value)];
      }
    }
    {
      const int Above = std::min(Row * LinesPerRow, SeamLines);
      const std::size_t From = std::size_t(Row) * RowPixels - std::size_t(Above) * Pixels;
      SeeNear(W, Result.Target.data() + From, Result.ShownRgb.data() + From, Above);
    }
    W.Held = Held;
    W.FirstRow = Row == 0;
    W.PlayerDma = Options.Players;
    W.AboveColors = AboveColors;
    TRowPlan Plan = FitRow(W, Options, Carry);
    AboveColors.assign(Plan.Color.begin(), Plan.Color.begin() + Plan.Count);
    const TRanking R = Rank(Plan);
    for (int K = 0; K < Plan.Count; ++K)
      Held[std::size_t(R.Rank[std::size_t(K)])] = 2 * Plan.Color[std::size_t(K)];
    const std::size_t First = std::size_t(Row) * RowPixels;
    if (Options.Players) {
      for (int P = 0; P < RowPixels; ++P) {
        const int Value = Plan.Color[Plan.Pixel[std::size_t(P)]];
        Result.PlainCodes[First + std::size_t(P)] = std::uint8_t(2 * Value);
        Result.PlainRgb[First + std::size_t(P)] = Palette.Rgb[std::size_t(Value)];
        SetPixel(Result.PlainPicture, Palette, First + std::size_t(P), Value);
      }
      // The players keep the row's colours in their ranks, so Held stays as it is.
      const TRowPlayers Players =
          AddRowPlayers(W, Plan, AbovePlayers, Row == 0, Options.Dither != TFitDither::None);
      for (int L = 0; L < LinesPerRow; ++L)
        Result.Players.Lines[std::size_t(Row * LinesPerRow + L)] = Players.Lines[std::size_t(L)];
      AbovePlayers = Players.Lines.back();
      for (int P = 0; P < RowPixels; ++P) {
        const int Shown = Players.Shown[std::size_t(P)];
        Result.Codes[First + std::size_t(P)] = std::uint8_t(2 * Shown);
        Result.ShownRgb[First + std::size_t(P)] = Palette.Rgb[std::size_t(Shown)];
        SetPixel(Result.Picture, Palette, First + std::size_t(P), Shown);
        SetPixel(Result.Playfield, Palette, First + std::size_t(P),
                 Plan.Color[Plan.Pixel[std::size_t(P)]]);
      }
      continue;
    }
    for (int P = 0; P < RowPixels; ++P) {
      const int Value = Plan.Color[Plan.Pixel[std::size_t(P)]];
      Result.Codes[First + std::size_t(P)] = std::uint8_t(2 * Value);
      Result.ShownRgb[First + std::size_t(P)] = Palette.Rgb[std::size_t(Value)];
      SetPixel(Result.Picture, Palette, First + std::size_t(P), Value);
    }
  }
  // Without a player anywhere the screen needs no player DMA: the fit without them, settled
  // for the larger budget, is the closer one.
  if (Options.Players && Result.Players.Empty()) {
    TFitOptions Plain = Options;
    Plain.Players = false;
    return Fit(Picture, Plain);
  }
  Result.FloorDeltaE = Floor / double(Result.Target.size());
  Result.MeanDeltaE = MeanDeltaE(Result.Target, Result.ShownRgb, Pixels, Lines);
  return Result;
}

void DropPlayers(TFitResult& Fitted, int Row) {
  if (Fitted.PlainCodes.empty())
    return;
  for (int L = 0; L < LinesPerRow; ++L) {
    TPlayerLine& Line = Fitted.Players.Lines[std::size_t(Row * LinesPerRow + L)];
    Line.PlayerBits.fill(0);
    Line.MissileBits.fill(0);
  }
  const std::size_t First = std::size_t(Row) * RowPixels;
  std::copy_n(Fitted.PlainCodes.begin() + std::ptrdiff_t(First), RowPixels,
              Fitted.Codes.begin() + std::ptrdiff_t(First));
  std::copy_n(Fitted.PlainRgb.begin() + std::ptrdiff_t(First), RowPixels,
              Fitted.ShownRgb.begin() + std::ptrdiff_t(First));
  for (int Y = Row * LinesPerRow; Y < (Row + 1) * LinesPerRow; ++Y)
    for (int X = 0; X < Fitted.Picture.Width(); ++X) {
      Fitted.Picture.SetPixel(X, Y, Fitted.PlainPicture.Pixel(X, Y));
      Fitted.Playfield.SetPixel(X, Y, Fitted.PlainPicture.Pixel(X, Y));
    }
}

} // namespace quorvel
