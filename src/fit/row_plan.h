#pragma once

// The fit's picture of one character row, shared by its parts: the row's colours and the colour
// of each of its Atari pixels, their ranking as the conversion makes it, and the row's target.

#include "atari/hardware.h"
#include "fit/palette_model.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace quorvel::fit {

using atari::CellPixels;
using atari::ColorValues;
using atari::Columns;
using atari::LinesPerRow;
using atari::Pixels;
using atari::Rows;

// The colours a character row shows exactly: four through bit pairs, a fifth in inverse cells.
constexpr int MaxRowColors = 5;
constexpr int RowPixels = Pixels * LinesPerRow;
// The lines of the row above that a row is judged with, from a little way off.
constexpr int SeamLines = 2;

inline int CellOf(int P) {
  return (P % Pixels) / CellPixels;
}

// One character row: up to five colours (indices into the palette model) and the colour of
// every Atari pixel as a number 0-4 into them, line by line.
struct TRowPlan {
  int Count = 0;
  std::array<int, MaxRowColors> Color{};
  std::array<std::uint8_t, RowPixels> Pixel{};
};

struct TRanking {
  std::array<int, MaxRowColors> Count{};
  std::array<int, MaxRowColors> Rank{};   // of each colour
  std::array<int, MaxRowColors> ByRank{}; // colour of each rank
};

// The plan's colours ranked as the conversion ranks them: by their number of Atari pixels, the
// most first, of equal numbers the one seen first.
TRanking Rank(const TRowPlan& Plan);

// Drops the colours no pixel uses.
void Compact(TRowPlan& Plan);

using TCellMasks = std::array<unsigned, Columns>;

// The registers' values as the viewer holds them between rows: the value of each register on
// the last row that showed it; 0 before any did.
using THeld = std::array<int, atari::ColorRegisters>;

// The plan's colours in each cell, one bit each.
TCellMasks CellColors(const TRowPlan& Plan);

// The work on one row: its target pixels, the distances to the palette.
struct TRowWork {
  const TPaletteModel& Palette;
  std::array<TLab, RowPixels> Lab{};
  std::array<TRgbF, RowPixels> Rgb{};
  std::array<std::uint8_t, RowPixels> Floor{};
  // The target low-passed over the whole picture: what a diffused row should look like.
  std::array<TRgbF, RowPixels> Smooth{};
  // The last lines of the row above as they are shown (Above of them, none on the first row):
  // a dithered row is seen from a little way off together with them, so that its colours
  // carry on from the row above rather than start a band of their own.
  std::array<TRgbF, SeamLines * Pixels> AboveShown{};
  int Above = 0;
  // The colours of the row above (none on the first row): a set to try, which keeps a smooth
  // area from changing its mixture at every seam.
  std::vector<int> AboveColors{};
  // The target over those lines and the row, low-passed, in Lab: what a dithered row is held
  // against (SeeNear sets it).
  std::array<TLab, (SeamLines + LinesPerRow) * Pixels> NearLab{};
  // The value (halved) of each pixel that already shows a colour of the Atari as it is, -1
  // for the others; such a pixel's Lab and Rgb are that value's, so that it is matched
  // exactly, and no dithering touches it.
  std::array<std::int16_t, RowPixels> Exact{};
  // The registers as the rows above left them, which the row's first line may change only
  // within its budget; the picture's first row has no budget to keep.
  THeld Held{};
  bool FirstRow = true;
  // Players take time from the viewer's per-line code: a fit that may place them settles its
  // rows for the smaller budget, so that a row keeps it whatever players it gets.
  bool PlayerDma = false;

  // What Distance has worked out so far: by value, a column of every pixel's delta-E.
  mutable std::vector<float> DistanceTable{};
  mutable std::array<bool, ColorValues> Measured{};

  // The plan's colour that pixel P shows as it is, where the plan has it and its cell allows
  // it; -1 otherwise.
  int ExactIn(const TRowPlan& Plan, int P, unsigned Allowed) const {
    const int V = Exact[std::size_t(P)];
    if (V < 0)
      return -1;
    for (int K = 0; K < Plan.Count; ++K)
      if (Plan.Color[std::size_t(K)] == V)
        return (Allowed >> K) & 1u ? K : -1;
    return -1;
  }

  float Distance(int P, int Value) const { return DistancesTo(Value)[P]; }
  // The delta-E of every pixel of the row to Value, in pixel order: worked out once, on the
  // first call for Value, so Lab must not change after a row's first Distance.
  const float* DistancesTo(int Value) const {
    if (DistanceTable.empty())
      DistanceTable.resize(std::size_t(ColorValues) * RowPixels);
    float* Column = DistanceTable.data() + std::size_t(Value) * RowPixels;
    if (!Measured[std::size_t(Value)]) {
      for (int P = 0; P < RowPixels; ++P)
        Column[P] = DeltaE(Lab[std::size_t(P)], Palette.Lab[std::size_t(Value)]);
      Measured[std::size_t(Value)] = true;
    }
    return Column;
  }
  // The colour of Allowed (a mask over the plan's colours) nearest to pixel P.
  int Nearest(const TRowPlan& Plan, int P, unsigned Allowed) const {
    int Best = -1;
    float BestD = std::numeric_limits<float>::max();
    for (int K = 0; K < Plan.Count; ++K)
      if ((Allowed >> K) & 1u) {
        const float D = Distance(P, Plan.Color[std::size_t(K)]);
        if (D < BestD) {
          BestD = D;
          Best = K;
        }
      }
    return Best;
  }
};

} // namespace quorvel::fit
