#pragma once

#include "session/session.h"
#include "window/working_state.h"

namespace quorvel {

// What the window's images show, painted from the session's values.

// The count strip: each row's number of colours (W.RowCounts) in the machine's digits.
void DrawRowCounts(TState& W);
// The colour of swatch Column of row Row of the row palettes, or the palettes' background.
TColor SwatchColor(const TSession& S, int Column, int Row);
// The replacement colour's swatch.
void ShowReplacementColor(TState& W, TColor Color);
// The working view, the unused pixels, the colour map and the row palettes, once there is a
// working view.
void ShowSession(TState& W, const TSession& S);

} // namespace quorvel
