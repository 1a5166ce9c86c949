#pragma once

#include "atari/register_schedule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Where the viewer puts things in the Atari's memory: above DOS's low memory, below the OS's
// own screen at the top of RAM. NAME.asm's block comes first, on a 4 KB boundary as it asks
// (the screen, the row sets, the colour tables, the character sets), then the display list on
// the 1 KB boundary after the last set, then the code.
namespace viewer {
constexpr std::uint16_t BlockAt = 0x2000;
constexpr std::uint16_t MemoryTop = 0xBC00; // the OS's screen and display list start above
} // namespace viewer

// The complete NAME.xex: $FFFF, one load segment, RUNAD.
std::vector<std::uint8_t> BuildViewerXex(const TAtariScreen& Screen, const TRegisterSchedule& S);

// NAME_viewer.asm: the same program as ca65 source that includes AsmName (NAME.asm, named
// without its folder) for the data. Built with the configuration ViewerLinkerConfig gives, it
// links to exactly the bytes of BuildViewerXex. SourceName only goes into the comments.
std::string ViewerSource(const TAtariScreen& Screen, const TRegisterSchedule& S,
                         const std::string& AsmName, const std::string& SourceName);
// NAME_viewer.cfg: ld65's memory layout for the source, the .xex's segment headers around it.
std::string ViewerLinkerConfig();

} // namespace quorvel
