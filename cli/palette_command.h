#pragma once

#include <string>
#include <vector>

namespace quorvel::cli {

// quorvel palette: writes the Atari's colours as a palette file for paint programs.
int RunPalette(const std::vector<std::string>& Arguments, void (*PrintStatus)(const std::string&));

} // namespace quorvel::cli
