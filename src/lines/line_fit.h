#pragma once

#include "fit/fit.h"

namespace quorvel {

// "Fit to Atari" line by line: the row fit first, then on every line each of its colours moved
// to the value closest to the pixels it covers there, as far as the schedule has room for the
// changes before the line's first pixel. Lines whose changes the viewer cannot make go back to
// the row fit's colours. The result is never further from the picture than the row fit's (by
// delta-E pixel by pixel undithered, seen from a little way off dithered), and the line
// conversion shows it exactly. Deterministic.
TFitResult FitLines(const TBitmap& Picture, const TFitOptions& Options);

} // namespace quorvel
