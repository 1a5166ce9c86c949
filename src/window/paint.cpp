#include "window/paint.h"

#include "atari/glyphs.h"

namespace quorvel {

namespace {

TBitmap Filled(int Width, int Height, TColor Color) {
  TBitmap Picture(Width, Height);
  TCanvas& Canvas = Picture.Canvas();
  Canvas.PenColor = Color;
  Canvas.BrushColor = Color;
  Canvas.Rectangle(0, 0, Width, Height);
  return Picture;
}

// Up to 16 swatches of 7 x 7 pixels a row, on the window's face colour.
TBitmap RowPalettes(const TSession& S) {
  TBitmap Palettes = Filled(128, 240, clBtnFace);
  TCanvas& Canvas = Palettes.Canvas();
  for (int R = 0; R < S.Last.Rows; ++R) {
    const std::vector<TColor> Palette = S.Last.RowPalette(R);
    for (int I = 0; I < int(Palette.size()); ++I) {
      Canvas.PenColor = Palette[std::size_t(I)];
      Canvas.BrushColor = Palette[std::size_t(I)];
      Canvas.Rectangle(8 * I, 8 * R, 8 * I + 7, 8 * R + 7);
    }
  }
  return Palettes;
}

} // namespace

void DrawRowCounts(TState& W) {
  TBitmap Strip = Filled(16, 240, clBtnFace);
  for (int R = 0; R < DisplayRows; ++R) {
    const int N = W.RowCounts[R];
    DrawGlyph(Strip, FirstGlyph + N / 10, 0, 8 * R);
    DrawGlyph(Strip, FirstGlyph + N % 10, 8, 8 * R);
  }
  W.Image2.SetPicture(Strip);
}

TColor SwatchColor(const TSession& S, int Column, int Row) {
  if (Row >= 0 && Row < S.Last.Rows && Column >= 0) {
    const std::vector<TColor> Palette = S.Last.RowPalette(Row);
    if (std::size_t(Column) < Palette.size())
      return Palette[std::size_t(Column)];
  }
  return clBtnFace;
}

void ShowReplacementColor(TState& W, TColor Color) {
  W.Image6.SetPicture(Filled(72, 33, Color));
}

void ShowSession(TState& W, const TSession& S) {
  // Until the first "Analyze BMP" empties the views there is no working view, and the images
  // keep the window's face.
  if (S.Shown.Empty())
    return;
  W.Image1.SetPicture(S.Shown);
  W.Image3.SetPicture(S.Unused);
  W.Image4.SetPicture(RowPalettes(S));
  W.Image5.SetPicture(S.ColorMap);
}

} // namespace quorvel
