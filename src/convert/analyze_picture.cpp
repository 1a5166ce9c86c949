/*
 * Runs the census and sampling stage of a conversion, then drives the remaining stages.
 * AnalyzePicture sizes the grid, counts distinct colours over the whole picture and stops early
 * when there are more than 31; otherwise it samples each analysed cell into colour indices and
 * ranks colours by pixel count. Convert runs slots, patterns, inverse cells, bitmap and registers
 * only when that analysis is complete. The TConversion accessors here read the tables those stages
 * fill.
 */
#include "convert/conversion.h"

#include <algorithm>

namespace quorvel {

namespace {

// Every screen pixel of the picture takes part, odd columns and whatever lies beyond the
// 384 x 240 that are converted included, so the colour limit counts the colours the user drew.
void TakeCensus(TConversion& C, const TBitmap& Picture) {
  const std::vector<TColor>& Pixels = Picture.Pixels();
  bool HaveLast = false;
  TColor Last = 0;
  for (TColor Color : Pixels) {
    // Consecutive equal pixels make a single AddColor call for the whole run.
    if (HaveLast && Color == Last)
      continue;
    C.ColorTable.AddColor(Color);
    Last = Color;
    HaveLast = true;
  }
}

// Samples the left screen pixel of every Atari pixel of the analysed cells.
void SampleRows(TConversion& C, const TBitmap& Picture) {
  C.PixelColors.assign(std::size_t(atari::Pixels) * atari::Lines, 0);
  for (int R = 0; R < C.Rows; ++R) {
    C.RowColorUsed[R].fill(0);
    for (int Col = 0; Col < C.Columns; ++Col) {
      std::array<bool, ColorSlots> CellFlags{};
      for (int L = 0; L < 8; ++L)
        for (int P = 0; P < 4; ++P) {
          const int X = 4 * Col + P, Y = 8 * R + L;
          // Only the left screen pixel of the pair (2 * X) decides the Atari pixel's colour.
          const int K = C.ColorTable.FindColor(Picture.Pixel(2 * X, Y)) & 0xFF;
          C.PixelColors[std::size_t(Y) * atari::Pixels + std::size_t(X)] = std::uint8_t(K);
          CellFlags[K] = true;
          C.RowColorUsed[R][K] = 1;
          // Counts accumulate over every sampled pixel of all rows, so a colour's Count is its
          // whole analysed-picture total, not the row's.
          ++C.ColorTable[K].Count;
        }
      const int N = int(std::count(CellFlags.begin(), CellFlags.end(), true));
      C.CellColorCount[Col][R] = std::uint8_t(N);
      C.CellWarning = C.CellWarning || N > 4;
    }
    // RowPalette stops at 16, so RowColorCount never exceeds 16 even when a row uses more colours.
    C.RowColorCount[R] = std::uint8_t(C.RowPalette(R).size());
  }
}

// Ranks by decreasing count; equal counts keep index order. A colour never sampled keeps rank 0.
void RankColors(TConversion& C) {
  std::vector<std::uint32_t> Counts;
  for (int K = 0; K < C.ColorTable.Count(); ++K)
    Counts.push_back(C.ColorTable[K].Count);
  RankByCount(Counts.data(), int(Counts.size()), 0,
              [&](int K, int Place) { C.ColorTable[K].Rank = std::uint8_t(Place); });
}

} // namespace

std::vector<TColor> TConversion::RowPalette(int R) const {
  std::vector<TColor> Palette;
  for (int K = 0; K < ColorSlots && Palette.size() < 16; ++K)
    if (RowColorUsed[R][K])
      Palette.push_back(ColorTable[K].Color);
  return Palette;
}

std::vector<std::uint8_t> TConversion::BitmapFileBytes() const {
  std::vector<std::uint8_t> Bytes(Bitmap.begin(),
                                  Bitmap.begin() + std::ptrdiff_t(Rows) * screen::BytesPerRow);
  Bytes.insert(Bytes.end(), ColorBytes.begin(), ColorBytes.end());
  return Bytes;
}

TScreenData TConversion::ScreenData() const {
  TScreenData Data;
  Data.Bitmap = Bitmap;
  Data.Lines = Rows * screen::LinesPerRow;
  Data.Inverse = Inverse;
  Data.Registers = Registers;
  return Data;
}

void AnalyzePicture(TConversion& C, const TBitmap& Picture) {
  C.Columns = std::min(Picture.Width() / 8, MaxColumns);
  C.Rows = std::min(Picture.Height() / 8, MaxAnalyzedRows);
  C.ColorTable.Reset();
  TakeCensus(C, Picture);
  C.Colors = C.ColorTable.Count();
  if (C.Colors > MaxPictureColors) {
    C.TooManyColors = true;
    // Returning here leaves PixelColors, the row tables and the ranks unfilled, which Complete()
    // then reports to Convert and DrawUnused.
    return;
  }
  SampleRows(C, Picture);
  RankColors(C);
}

TConversion Convert(const TBitmap& Picture, const TConvertOptions& Options) {
  TConversion C;
  AnalyzePicture(C, Picture);
  if (!C.Complete())
    return C;
  AssignRowSlots(C);
  // Every display row starts with the plain slot patterns, even beyond the analysed rows;
  // FindInverseCells may then repattern rows before EncodeBitmap reads them, so this order
  // matters.
  for (int R = 0; R < DisplayRows; ++R)
    std::copy(SlotPatterns.begin(), SlotPatterns.end(), C.RowPatterns[R].begin());
  FindInverseCells(C, Options.InverseRows);
  EncodeBitmap(C, Options);
  FillColorRegisters(C);
  return C;
}

} // namespace quorvel
