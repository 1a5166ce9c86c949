#pragma once

#include <string>
#include <vector>

namespace quorvel::cli {

// quorvel fit [--dither none|ordered|diffusion] [--palette pal|ntsc|program] [--xex] [--lines]
// [--players] [--watch]
//           PICTURE...
// Returns the exit status; prints its status lines through PrintStatus.
int RunFit(const std::vector<std::string>& Arguments, void (*PrintStatus)(const std::string&));

} // namespace quorvel::cli
