/*
 * Maps the conversion options to and from the window's radio groups. Each item of a group is the
 * index of the option's entry in its table of choices.
 */
#include "window/choices.h"

#include <algorithm>

namespace quorvel {

namespace {

// The radio group's item of a choice: its entry in the table the items were made from.
template <class TTable, class TChoice> int ItemOf(const TTable& Table, TChoice Choice) {
  for (std::size_t I = 0; I < Table.size(); ++I)
    if (Table[I].Choice == Choice)
      return int(I);
  // A value found in no entry selects the first item.
  return 0;
}

template <class TTable> auto ChoiceOf(const TTable& Table, const TRadioGroup& Group) {
  // An out-of-range item index reads as the nearest entry; for example, -1 gives entry 0.
  return Table[std::size_t(std::clamp(Group.ItemIndex, 0, int(Table.size()) - 1))].Choice;
}

// Item 1 of the third group marks a picked colour in every row.
constexpr int ChangeRows = 1;

} // namespace

TConvertOptions ConvertOptionsShown(const TState& S) {
  TConvertOptions Options;
  Options.InverseRows = ChoiceOf(InverseRowsWords, S.RadioGroup1);
  Options.DrawsUnslottedPixels = ChoiceOf(UnslottedWords, S.RadioGroup2);
  return Options;
}

void ShowConvertOptions(TState& S, const TConvertOptions& Options) {
  S.RadioGroup1.ItemIndex = ItemOf(InverseRowsWords, Options.InverseRows);
  S.RadioGroup2.ItemIndex = ItemOf(UnslottedWords, Options.DrawsUnslottedPixels);
}

bool MarksEveryRow(const TState& S) {
  return S.RadioGroup3.ItemIndex == ChangeRows;
}

} // namespace quorvel
