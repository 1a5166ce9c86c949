#pragma once

#include "fit/fit.h"

namespace quorvel {

// "Fit to Atari" line by line: the row fit first, then on every line each of its colours moved
// to the value closest to the pixels it covers there, as far as the schedule has room for the
// changes before the line's first pixel. A character row keeps its refitted lines only where
// they come closer than the row fit's both pixel by pixel and from a little way off, and where
// the viewer shows them; the others keep the row fit's, which the line conversion always shows
// exactly. So the result is never further from the picture than the row fit's, by either
// figure, and the line conversion shows it exactly. Deterministic.
TFitResult FitLines(const TBitmap& Picture, const TFitOptions& Options);

} // namespace quorvel
