#pragma once

#include "atari/screen_data.h"
#include "color/color_table.h"
#include "image/bitmap.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// The grid the conversion works on: columns of 8 screen pixels (4 Atari pixels), rows of 8
// lines. An analysis covers at most 29 rows; the per-row tables have room for 31.
constexpr int MaxColumns = atari::Columns;
constexpr int DisplayRows = atari::Rows;
constexpr int MaxAnalyzedRows = screen::MaxAnalyzedRows;
constexpr int BufferRows = 31;
// Colour indices the per-row and per-cell tables have room for.
constexpr int ColorSlots = 64;
constexpr int PictureWidth = atari::PictureWidth;
constexpr int PictureHeight = atari::PictureHeight;
// Colours a picture may have to be converted as a whole.
constexpr int MaxPictureColors = 31;

// Fill bytes of slots 0-4: bit pairs 00, 01, 10, 11, 11 repeated across a byte. Slots 3 and 4
// share 11; only an inverse character tells them apart.
constexpr std::array<std::uint8_t, 5> SlotPatterns{0x00, 0x55, 0xAA, 0xFF, 0xFF};
// Pixel 0, the leftmost of a byte, is in bits 7-6.
constexpr std::array<std::uint8_t, 4> PixelMasks{0xC0, 0x30, 0x0C, 0x03};
// The slot of a colour that has none, as the slot grid stores it.
constexpr std::uint8_t NoSlot = 255;

// Which rows are examined for inverse cells ("INVERS").
enum class TInverseRows {
  MoreThanFourColors, // ">4"
  ExactlyFiveColors,  // "=5"
};

// The "INVERS" choice's words: on the command line and on the window's radio group.
using TInverseRowsWords = TChoiceWords<TInverseRows>;
inline constexpr std::array<TInverseRowsWords, 2> InverseRowsWords{{
    {TInverseRows::MoreThanFourColors, "gt4", ">4"},
    {TInverseRows::ExactlyFiveColors, "eq5", "=5"},
}};

// The "COLORS" choice's words, by TConvertOptions::DrawsUnslottedPixels.
using TUnslottedWords = TChoiceWords<bool>;
inline constexpr std::array<TUnslottedWords, 2> UnslottedWords{{
    {false, "0..4", "0..4"},
    {true, "0..15", "0..15"},
}};

// How a picture is converted: the meanings of the "INVERS" and "COLORS" choices.
struct TConvertOptions {
  TInverseRows InverseRows = TInverseRows::MoreThanFourColors;
  // "0..15": a pixel whose colour got no colour register is drawn with the pattern of slot
  // (slot mod 3) instead of being left as background ("0..4").
  bool DrawsUnslottedPixels = false;
};

struct TRowSlot {
  TColor Color;
  std::int16_t Slot;
};

// What the inverse-cell stage found in one examined row, for the report: the slots present in
// the cells that hold slot 4, and, where slot 3 is among them, the order in which slots 0-3
// got their new fill patterns.
struct TInverseRowNote {
  bool Examined = false;
  std::array<bool, ColorSlots> Slots{};
  bool Repatterned = false;
  std::array<int, 4> Order{};
};

// Everything one conversion of a picture decided. It is complete unless the picture has more
// than 31 colours, when only the colour table (and Colors) is filled in.
struct TConversion {
  int Columns = 0;
  int Rows = 0;
  // The picture's distinct colours with their Atari values, counts and ranks.
  TColorTable ColorTable;
  int Colors = 0;
  bool TooManyColors = false;
  // Some cell holds more than four colours.
  bool CellWarning = false;

  std::array<std::array<std::uint8_t, BufferRows>, MaxColumns> CellColorCount{};
  // Distinct colours of each row, and which colour indices each row uses.
  std::array<std::uint8_t, BufferRows> RowColorCount{};
  std::array<std::array<std::uint8_t, ColorSlots>, BufferRows> RowColorUsed{};
  // The colour of each Atari pixel as its colour index, 192 a line; 0 outside the analysed rows.
  std::vector<std::uint8_t> PixelColors;

  std::array<std::array<TRowSlot, ColorSlots>, BufferRows> RowSlots{};
  std::array<std::array<std::uint8_t, 5>, BufferRows> RowPatterns{};
  std::array<TInverseRowNote, DisplayRows> InverseNotes{};

  // The data files' contents.
  std::array<std::uint8_t, screen::InverseFileSize> Inverse{};
  screen::TBitmapBuffer Bitmap{};
  screen::TColorBytes ColorBytes{};
  screen::TRegisterTables Registers{};

  bool Complete() const { return !TooManyColors; }
  // The colour index of Atari pixel X (0-191) on line Y.
  int PixelColor(int X, int Y) const {
    return PixelColors[std::size_t(Y) * atari::Pixels + std::size_t(X)];
  }
  // Row R's palette: its first 16 colours in index order, as the window shows them.
  std::vector<TColor> RowPalette(int R) const;
  // Whether Atari pixel X of line Y has a colour that got no colour register.
  bool Unslotted(int X, int Y) const;
  // The pixels whose colour got no colour register, on black, 384 x 240 ...
  TBitmap UnusedPicture() const;
  // ... or drawn into Picture with line Y of the conversion on line Top + Y.
  void DrawUnused(TBitmap& Picture, int Top) const;
  // The bitmap file's bytes: 384 per analysed row, then the colours of ranks 0-3.
  std::vector<std::uint8_t> BitmapFileBytes() const;
  // The data files as a display program loads them.
  TScreenData ScreenData() const;
};

constexpr const char* CellWarningText = "Number of unique colors in cell > 4";
constexpr const char* TooManyColorsText = "Number of unique colors > 31";

// The whole conversion of a picture: the colour census and the cells, the row slots, the
// inverse cells, the bitmap and the colour registers. The picture's top left 384 x 240 pixels
// are converted; its colours are counted over all of it.
TConversion Convert(const TBitmap& Picture, const TConvertOptions& Options);

// The stages, in the order Convert runs them.
void AnalyzePicture(TConversion& C, const TBitmap& Picture);
void AssignRowSlots(TConversion& C);
bool IsInverseRow(const TConversion& C, TInverseRows InverseRows, int Row);
void FindInverseCells(TConversion& C, TInverseRows InverseRows);
void EncodeBitmap(TConversion& C, const TConvertOptions& Options);
void FillColorRegisters(TConversion& C);

// Hands out slots 0, 1, ... to the indices with a count above Floor, highest count first, ties
// in index order, and calls Take(index, place) for each. Counts of 0 take part only with a Floor
// below 0.
template <typename TTake>
void RankByCount(const std::uint32_t* Counts, int N, std::int64_t Floor, TTake Take) {
  std::vector<bool> Taken(std::size_t(N), false);
  for (int Place = 0; Place < N; ++Place) {
    std::int64_t Maximum = Floor;
    int Choice = -1;
    for (int K = 0; K < N; ++K)
      if (!Taken[std::size_t(K)] && std::int64_t(Counts[K]) > Maximum) {
        Maximum = Counts[K];
        Choice = K;
      }
    if (Choice < 0)
      return;
    Taken[std::size_t(Choice)] = true;
    Take(Choice, Place);
  }
}

} // namespace quorvel
