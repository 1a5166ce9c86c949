#pragma once

// What makes a row legal: the conversion shows it exactly (at most five colours, none of a
// single Atari pixel, the two rarest never in one cell) and the viewer changes no more
// registers on its first line than the budget there allows.

#include "fit/row_plan.h"

namespace quorvel::fit {

// Makes the row one the conversion shows exactly and the viewer without a deferred write,
// changing as few pixels as it can; a row it cannot settle that way keeps four colours and one
// colour on its first line, which always fits. With W.PlayerDma the budget is the smaller one
// the viewer has while it shows players.
void Legalize(const TRowWork& W, TRowPlan& Plan);

// The plan's colours (a mask) that must leave the row's first line for its register budget as
// the plan's pixels rank them: those whose pixels lose least going to a colour that stays. A
// dithering that keeps them off that line from the start spreads their error as it goes,
// where settling the row afterwards only moves each pixel to its nearest.
unsigned FirstLineLeaving(const TRowWork& W, const TRowPlan& Plan);

} // namespace quorvel::fit
