#include "inspect/inspect.h"

#include "state/choices.h"

namespace quorvel {

void ShowReplacementColor(TState& S, TColor Color) {
  TCanvas& Swatch = S.Image6.Canvas();
  Swatch.PenColor = Color;
  Swatch.BrushColor = Color;
  Swatch.Rectangle(0, 0, 72, 33);
}

void Image4MouseMove(TState& S, int X, int Y) {
  S.PickColumn = X / 8;
  S.PickRow = Y / 8;
}

namespace {

// The swatch under the last mouse move, or false where a drag left the palettes.
bool PickInside(const TState& S) {
  return S.PickColumn >= 0 && S.PickColumn < 16 && S.PickRow >= 0 && S.PickRow < DisplayRows;
}

TColor PickedSwatch(TState& S) {
  return SwatchColor(S, S.PickColumn, S.PickRow);
}

void MarkCells(TState& S, TColor Picked) {
  const int First = MarksEveryRow(S) ? 0 : S.PickRow;
  const int Last = MarksEveryRow(S) ? DisplayRows - 1 : S.PickRow;
  const int K = S.ColorTable.FindColor(Picked);
  // A row-by-row conversion that stopped at a row of many colours leaves a colour table longer
  // than the marks: a colour beyond them cannot be marked, as a mark beyond the colour table
  // is not drawn.
  if (K < 0 || K >= ColorSlots)
    return;
  for (int R = First; R <= Last; ++R) {
    bool HasSlot = false;
    for (const TRowSlot& Slot : S.RowSlots[R])
      HasSlot = HasSlot || Slot.Color == Picked;
    if (!HasSlot)
      continue;
    for (int C = 0; C < MaxColumns; ++C) {
      bool Found = false;
      for (int Y = 8 * R; Y < 8 * R + 8 && !Found; ++Y)
        for (int X = 8 * C; X < 8 * C + 8 && !Found; ++X)
          Found = S.ReferenceBitmap.Canvas().Pixel(X, Y) == Picked;
      if (Found)
        S.PmgMarks[C][R][K] ^= 1;
    }
  }
}

// Every marked cell of the map takes its marked colour (the highest index wins) and a digit
// where two or more of the colours 0-15 are marked; in the picture the marked colours of the
// cell give way to the replacement colour.
void DrawColorMap(TState& S, TColor Replacement) {
  TCanvas& Map = S.Image5.Canvas();
  Map.PenColor = clBlack;
  Map.BrushColor = clBlack;
  Map.Rectangle(0, 0, 384, 240);
  TCanvas& Picture = S.Image1.Canvas();
  for (int R = 0; R < DisplayRows; ++R)
    for (int C = 0; C < MaxColumns; ++C) {
      int Marked = 0;
      for (int K = 0; K < ColorSlots; ++K) {
        // A mark can outlive its colour when a later conversion rebuilt the colour table.
        if (!S.PmgMarks[C][R][K] || K >= S.ColorTable.Count())
          continue;
        if (K < 16)
          ++Marked;
        const TColor Color = S.ColorTable[K].Color;
        Map.PenColor = Color;
        Map.BrushColor = Color;
        Map.Rectangle(8 * C, 8 * R, 8 * C + 8, 8 * R + 8);
        for (int Y = 8 * R; Y < 8 * R + 8; ++Y)
          for (int X = 8 * C; X < 8 * C + 8; ++X)
            if (Picture.Pixel(X, Y) == Color)
              Picture.SetPixel(X, Y, Replacement);
      }
      if (Marked > 1)
        DrawGlyph(Map, FirstGlyph + Marked, 8 * C, 8 * R);
    }
}

} // namespace

void Image4MouseDown(TState& S, TMouseButton Button) {
  if (Button != TMouseButton::mbRight || !PickInside(S))
    return;
  ShowReplacementColor(S, PickedSwatch(S));
}

void Image4Click(TState& S) {
  if (!PickInside(S) || S.PickColumn >= S.RowColorCount[S.PickRow])
    return;
  const TColor Picked = PickedSwatch(S);
  const TColor Replacement = ReplacementColor(S);
  MarkCells(S, Picked);
  LoadWorkBitmap(S, S.OpenDialog1.FileName);
  DrawColorMap(S, Replacement);
}

} // namespace quorvel
