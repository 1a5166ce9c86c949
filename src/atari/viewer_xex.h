#pragma once

#include "atari/register_schedule.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// Where the viewer puts things in the Atari's memory: above DOS's low memory, below the OS's
// own screen at the top of RAM, character sets on 1 KB boundaries after the code.
namespace viewer {
constexpr std::uint16_t DisplayListAt = 0x2000;
constexpr std::uint16_t ScreenAt = 0x2040;
constexpr std::uint16_t CodeAt = 0x2600;
constexpr std::uint16_t MemoryTop = 0xBC00; // the OS's screen and display list start above
} // namespace viewer

// The complete NAME.xex: $FFFF, load segments, RUNAD.
std::vector<std::uint8_t> BuildViewerXex(const TAtariScreen& Screen, const TRegisterSchedule& S);

} // namespace quorvel
