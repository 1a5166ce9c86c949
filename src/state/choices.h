#pragma once

#include "state/working_state.h"

namespace quorvel {

// Which rows are examined for inverse cells ("INVERS").
enum class TInverseRows {
  MoreThanFourColors, // ">4"
  ExactlyFiveColors,  // "=5"
};

// How a picture is converted: the meanings of the "INVERS" and "COLORS" choices.
struct TConvertOptions {
  TInverseRows InverseRows = TInverseRows::MoreThanFourColors;
  // "0..15": a pixel whose colour got no colour register is drawn with the pattern of slot
  // (slot mod 3) instead of being left as background ("0..4").
  bool DrawsUnslottedPixels = false;
};

// The options as the window's radio groups show them now, and the other way round.
TConvertOptions ConvertOptionsShown(const TState& S);
void ShowConvertOptions(TState& S, const TConvertOptions& Options);

// "change": whether a picked colour is marked in the cells of every row ("rows") or only in
// those of its own row ("row").
bool MarksEveryRow(const TState& S);

// The colours the commands read back from the window's images, each sampled inside its
// swatch: the replacement colour shown in Image6, and swatch Column of row Row of the row
// palettes in Image4. Reading an image that holds no picture yet gives it one, hence not const.
TColor ReplacementColor(TState& S);
TColor SwatchColor(TState& S, int Column, int Row);

} // namespace quorvel
