#include "window/choices.h"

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
  Options.InverseRows = S.RadioGroup1.ItemIndex == InversGreaterThanFour
                            ? TInverseRows::MoreThanFourColors
                            : TInverseRows::ExactlyFiveColors;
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

} // namespace quorvel
