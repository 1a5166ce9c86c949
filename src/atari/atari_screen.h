#pragma once

#include "atari/screen_data.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

// The screen a character-mode display program shows: character sets built from the 4 x 8 cells,
// character codes (bit 7: inverse), the set of each row, and the five colour tables of the .col
// file (0 COLBK, 1 COLPF0, 2 COLPF1, 3 COLPF2, 4 COLPF3), 256 lines each as in the file.
struct TAtariScreen {
  std::vector<std::array<std::uint8_t, atari::SetBytes>> Sets;
  std::array<std::uint8_t, atari::Columns * atari::Rows> Codes{};
  std::array<std::uint8_t, atari::Rows> RowSet{};
  screen::TRegisterTables Registers{};
  int Lines = 0; // lines the bitmap file covers; rows below are black
};

TAtariScreen BuildAtariScreen(const TScreenData& Data);

} // namespace quorvel
