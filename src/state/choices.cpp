/*
 * Translates between the window's radio-group item indices and TConvertOptions in both directions,
 * and samples colours back from the swatch images. The index constants follow the item order each
 * group lists.
 */
#include "state/choices.h"

namespace quorvel {

namespace {

// Radio group items, in the order the window lists them.
constexpr int InversGreaterThanFour = 0;
constexpr int InversEqualFive = 1;
constexpr int ColorsFirstFive = 0;
constexpr int ColorsAll = 1;
constexpr int ChangeRows = 1;

} // namespace

TConvertOptions ConvertOptionsShown(const TState& S) {
  TConvertOptions Options;
  // Only item 0 gives ">4". Any other index, not just 1, is read as "=5".
  Options.InverseRows = S.RadioGroup1.ItemIndex == InversGreaterThanFour
                            ? TInverseRows::MoreThanFourColors
                            : TInverseRows::ExactlyFiveColors;
  // Only item 1 draws unslotted pixels. Item 0 or any other index leaves them as background.
  Options.DrawsUnslottedPixels = S.RadioGroup2.ItemIndex == ColorsAll;
  return Options;
}

void ShowConvertOptions(TState& S, const TConvertOptions& Options) {
  S.RadioGroup1.ItemIndex = Options.InverseRows == TInverseRows::MoreThanFourColors
                                ? InversGreaterThanFour
                                : InversEqualFive;
  S.RadioGroup2.ItemIndex = Options.DrawsUnslottedPixels ? ColorsAll : ColorsFirstFive;
}

bool MarksEveryRow(const TState& S) {
  return S.RadioGroup3.ItemIndex == ChangeRows;
}

TColor ReplacementColor(TState& S) {
  // The sample is taken at (2, 2), inside the swatch and away from its edge.
  return S.Image6.Canvas().Pixel(2, 2);
}

TColor SwatchColor(TState& S, int Column, int Row) {
  // Swatches are 8 by 8 pixels, so Column 3 of Row 1 is sampled at (26, 10).
  return S.Image4.Canvas().Pixel(8 * Column + 2, 8 * Row + 2);
}

} // namespace quorvel
