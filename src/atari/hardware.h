#pragma once

#include <cstdint>

namespace quorvel {

// The machine, once: the mode-4 screen the program targets, the registers its display code
// writes, and the time a line leaves for writing them. Everything else (the data files' layout,
// the conversion's grid, the viewer, the .asm labels) is derived from here.
namespace atari {

// ANTIC mode 4 with a wide playfield: 48 characters of 4 x 8 two-bit pixels per row, 30 rows.
constexpr int Columns = 48, Rows = 30;
constexpr int CellPixels = 4, LinesPerRow = 8;
constexpr int Lines = Rows * LinesPerRow;    // 240
constexpr int Pixels = Columns * CellPixels; // 192 Atari pixels per line
constexpr int BytesPerLine = Columns;        // four pixels a byte
constexpr int CharacterBytes = LinesPerRow;  // a character is one byte per line
constexpr int SetCharacters = 128;           // bit 7 of a code selects inverse, not a glyph
constexpr int SetBytes = 1024;               // a set starts on a 1 KB boundary (CHBASE)
constexpr std::uint8_t InverseCode = 0x80;
// A picture on the PC shows every Atari pixel as two screen pixels side by side.
constexpr int ScreenPixelsPerPixel = 2;
constexpr int PictureWidth = Pixels * ScreenPixelsPerPixel; // 384
constexpr int PictureHeight = Lines;                        // 240
// A television does not show the wide playfield's outer columns: only columns 3 to 44.
constexpr int FirstShownColumn = 3, ShownColumns = 42;

// The registers the per-line code writes: the five colour registers in the order of the .col
// tables, then the character set's base.
constexpr int Colbk = 0, Colpf0 = 1, Colpf1 = 2, Colpf2 = 3, Colpf3 = 4, Chbase = 5;
constexpr int ColorRegisters = 5;
// The colour register a pixel's bit pair (0-3) shows: pair 11 of an inverse cell shows COLPF3
// instead of COLPF2.
constexpr int PairRegister(int Pair, bool Inverse) {
  return Pair == 3 && Inverse ? Colpf3 : Pair;
}
// A colour register ignores bit 0 of what is written to it, so it shows 128 colour values.
constexpr std::uint8_t ColorBits = 0xFE;
constexpr int ColorValues = 128;

// The registers of the players and missiles the per-line code writes, numbered after CHBASE:
// the four colours COLPM0-3, the players' positions HPOSP0-3, the missiles' HPOSM0-3.
constexpr int Colpm0 = 6, Hposp0 = 10, Hposm0 = 14;
constexpr int ScheduledRegisters = 18;

// Writes that land before the first shown pixel (column FirstShownColumn) of line L of a
// character row: in the horizontal blank before it, with straight-line code that loads the
// values as immediates (wide mode 4). A row's first line fetches the row's character codes too
// and holds the CPU, and line 1 starts late because of it.
// Player/missile DMA (single-line resolution) takes five more cycles at the start of every
// line, one write fewer: 3 on a row's first line, 4 on lines 2-7. On line 1 it leaves 2 of the
// line's own code, and a row's first line then always makes a fourth store, which lands after
// that line and before line 1: 3 for line 1 as well.
constexpr int WritesBeforePixels(int LineOfRow, bool PlayerDma = false) {
  if (PlayerDma)
    return LineOfRow < 2 ? 3 : 4;
  return LineOfRow < 2 ? 4 : 5;
}
// Of those, the last lands within the two cycles before the first shown pixel: too late for a
// player or missile whose old or new position is cell 1 or further left, which has begun
// (HPOS 36 or less). The per-line code puts position writes first; a blank holds at most this
// many of them.
constexpr int PositionWritesBeforePixels(int LineOfRow, bool PlayerDma = false) {
  return WritesBeforePixels(LineOfRow, PlayerDma) - 1;
}
// The CPU cycles of a scanline, and those ANTIC leaves the CPU in wide mode 4 (on a row's
// first line it fetches the row's codes as well); player/missile DMA takes 5 of them.
constexpr int CyclesPerLine = 114;
constexpr int PlayerDmaCycles = 5;
constexpr int FreeCycles(int LineOfRow, bool PlayerDma = false) {
  return (LineOfRow == 0 ? 17 : 58) - (PlayerDma ? PlayerDmaCycles : 0);
}

// Hardware and OS addresses.
namespace reg {
constexpr std::uint16_t COLPF0 = 0xD016, COLPF1 = 0xD017, COLPF2 = 0xD018, COLPF3 = 0xD019;
constexpr std::uint16_t COLBK = 0xD01A;
constexpr std::uint16_t SKSTAT = 0xD20F; // bit 2 is 0 while a key is held down
constexpr std::uint16_t DMACTL = 0xD400, CHACTL = 0xD401, DLISTL = 0xD402, DLISTH = 0xD403;
constexpr std::uint16_t CHBASE = 0xD409, WSYNC = 0xD40A, VCOUNT = 0xD40B, NMIEN = 0xD40E;
constexpr std::uint16_t DOSVEC = 0x000A; // where DOS (or the OS without one) wants control back
constexpr std::uint16_t CH = 0x02FC;     // the OS's last key, $FF for none
constexpr std::uint16_t RUNAD = 0x02E0;
// In the order of the .col tables.
constexpr std::uint16_t Color[ColorRegisters] = {COLBK, COLPF0, COLPF1, COLPF2, COLPF3};
} // namespace reg

} // namespace atari

} // namespace quorvel
