#pragma once

#include "atari/register_schedule.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// The complete NAME.xex: $FFFF, load segments, RUNAD.
std::vector<std::uint8_t> BuildViewerXex(const TAtariScreen& Screen, const TRegisterSchedule& S);

} // namespace quorvel
