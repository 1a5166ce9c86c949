#pragma once

#include "output/screen_files.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace atari {
constexpr int Columns = 48, Rows = 30, Lines = 240, Pixels = 192; // Atari pixels per line
constexpr int SetCharacters = 128, SetBytes = 1024;
} // namespace atari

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
