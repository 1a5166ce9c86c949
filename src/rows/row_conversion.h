#pragma once

#include "state/working_state.h"

namespace quorvel {

// "Analyze ROWs": converts each of the 30 character rows of Image1 as a picture of its own and
// merges their data into one set named after the picture, in the current folder.
void ConvertRows(TState& S);

} // namespace quorvel
