#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::test {

// An 8-bit paletted PNG's palette indices, row by row. The emulator's screenshots are such
// files, each index the Atari colour code the pixel shows.
struct TPalettedImage {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Indices;
};

// Throws std::runtime_error naming the file for a missing file or one that is not an 8-bit
// paletted PNG.
TPalettedImage ReadPalettedPng(const std::string& FileName);

} // namespace quorvel::test
