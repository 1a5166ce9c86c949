#pragma once

#include "platform/command_result.h"
#include "state/choices.h"
#include "state/working_state.h"

namespace quorvel {

// "Analyze ROWs": converts each of the 30 character rows of Image1 as a picture of its own and
// merges their data into one set named after the picture, in the current folder. It stops
// with RowsNotConverted, writing nothing, when a row cannot be converted; the merged files are
// written completely or not at all.
TCommandResult AnalyzeRows(TState& S, const TConvertOptions& Options);

} // namespace quorvel
