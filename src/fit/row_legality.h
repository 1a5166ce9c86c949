#pragma once

// What makes a row legal: the conversion shows it exactly (at most five colours, none of a
// single Atari pixel, the two rarest never in one cell) and the viewer changes no more
// registers on its first line than the budget there allows.

#include "fit/row_plan.h"

namespace quorvel::fit {

// The registers' values as the viewer holds them between rows: the value of each register on
// the last row that showed it; 0 before any did.
using THeld = std::array<int, atari::ColorRegisters>;

// Makes the row one the conversion shows exactly and the viewer without a deferred write,
// changing as few pixels as it can; a row it cannot settle that way keeps four colours and one
// colour on its first line, which always fits. With PlayerDma the budget is the smaller one
// the viewer has while it shows players.
void Legalize(const TRowWork& W, TRowPlan& Plan, const THeld& Held, bool FirstRow,
              bool PlayerDma = false);

} // namespace quorvel::fit
