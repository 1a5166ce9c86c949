#pragma once

#include "atari/hardware.h"
#include "atari/player_layer.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

// The layouts of the three Atari data files. Mode 4 with a wide playfield: 48 bytes of four
// 2-bit pixels per line, character rows of 8 lines, five colour registers reloaded per line.
namespace screen {

constexpr int BytesPerLine = atari::BytesPerLine;
constexpr int LinesPerRow = atari::LinesPerRow;
constexpr int BytesPerRow = BytesPerLine * LinesPerRow; // 384
constexpr int BufferLines = atari::Lines;
constexpr int InverseFileRows = atari::Rows;
constexpr int InverseFileSize = InverseFileRows * BytesPerLine; // 1440
constexpr int RegisterTables = atari::ColorRegisters;
constexpr int RegisterTableSize = 256; // a page per register, indexed by scanline
constexpr int RegisterFileSize = RegisterTables * RegisterTableSize; // 1280
constexpr std::uint8_t InverseCell = atari::InverseCode;
// An analysis converts at most 29 of the 30 rows; only a row-by-row conversion fills all 30.
constexpr int MaxAnalyzedRows = 29;

constexpr const char* BitmapExtension = ".mic";
constexpr const char* InverseExtension = ".inv";
constexpr const char* RegisterExtension = ".col";

using TBitmapBuffer = std::array<std::uint8_t, BufferLines * BytesPerLine>;
using TInverseLine = std::array<std::uint8_t, BytesPerLine>;
using TRegisterTables = std::array<std::uint8_t, RegisterFileSize>;
using TColorBytes = std::array<std::uint8_t, 4>;

} // namespace screen

} // namespace quorvel

namespace quorvel {

// One screen's data files as a display program loads them.
struct TScreenData {
  // Lines 0 to Lines - 1 as the bitmap file holds them; the lines after them stay 0.
  screen::TBitmapBuffer Bitmap{};
  // 8 per row of an analysed picture, 240 after a row-by-row conversion.
  int Lines = 0;
  std::array<std::uint8_t, screen::InverseFileSize> Inverse{};
  screen::TRegisterTables Registers{};
  // The players and missiles the screen shows under its playfield; none unless a conversion
  // placed some.
  TPlayerLayer Players;
};

// Reads a bitmap file and the inverse map and colour register files of the same name beside it.
// A bitmap file is 4 + 384 x Rows bytes (Rows 0-29) from an analysis, or 11520 bytes without
// colour bytes from a row-by-row conversion. A file of any other size is refused with an
// EInOutError that names it with the size found and the size expected.
TScreenData ReadScreenFiles(const std::string& BitmapFileName);

} // namespace quorvel
