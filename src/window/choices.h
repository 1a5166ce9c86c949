#pragma once

#include "convert/conversion.h"
#include "window/working_state.h"

namespace quorvel {

// The options as the window's radio groups show them now, and the other way round.
TConvertOptions ConvertOptionsShown(const TState& S);
void ShowConvertOptions(TState& S, const TConvertOptions& Options);

// "change": whether a picked colour is marked in the cells of every row ("rows") or only in
// those of its own row ("row").
bool MarksEveryRow(const TState& S);

} // namespace quorvel
