#pragma once

// Pictures drawn Atari pixel by Atari pixel and cell by cell, for the tests of the conversion
// and of what is built on it.

#include "color/atari_palette.h"
#include "image/bitmap.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quorvel::test {

// The picture colour whose Atari colour value is Value (even).
inline TColor PictureColorOf(std::uint8_t Value) {
  return AtariPalette[(Value & 0x0F) == 0 ? Value : Value | 1];
}

// A picture whose screen pixel (X, Y) is Paint(X, Y).
inline TBitmap MakePicture(int Width, int Height, const std::function<TColor(int, int)>& Paint) {
  TBitmap Picture(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, Paint(X, Y));
  return Picture;
}

// A picture of one character row per entry of Cells: cell C of row R shows Cells[R][C], a list
// of Atari pixel colours repeated over its 32 pixels (4 per line, 8 lines), each colour two
// screen pixels wide.
inline TBitmap CellPicture(const std::vector<std::vector<std::vector<TColor>>>& Cells) {
  std::size_t Columns = 0;
  for (const auto& Row : Cells)
    Columns = std::max(Columns, Row.size());
  TBitmap Picture(int(Columns) * 8, int(Cells.size()) * 8);
  for (std::size_t R = 0; R < Cells.size(); ++R)
    for (std::size_t C = 0; C < Cells[R].size(); ++C) {
      const std::vector<TColor>& Pixels = Cells[R][C];
      for (int I = 0; I < 32; ++I) {
        const TColor Color = Pixels[std::size_t(I) % Pixels.size()];
        const int X = int(C) * 8 + (I % 4) * 2, Y = int(R) * 8 + I / 4;
        Picture.SetPixel(X, Y, Color);
        Picture.SetPixel(X + 1, Y, Color);
      }
    }
  return Picture;
}

// Cells of a single colour, Count of them for each colour, to put the colours of a row in a
// known order of frequency without adding to the slots that any other cell holds.
inline std::vector<std::vector<TColor>>
SingleColourCells(std::initializer_list<std::pair<TColor, int>> Colours) {
  std::vector<std::vector<TColor>> Cells;
  for (const auto& [Colour, Count] : Colours)
    for (int I = 0; I < Count; ++I)
      Cells.push_back({Colour});
  return Cells;
}

// Both screen pixels of Atari pixel (X, Y).
inline void PaintPair(TBitmap& Picture, int X, int Y, TColor Colour) {
  Picture.SetPixel(2 * X, Y, Colour);
  Picture.SetPixel(2 * X + 1, Y, Colour);
}

} // namespace quorvel::test
