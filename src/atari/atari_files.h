#pragma once

#include "atari/atari_screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

namespace atari {
constexpr const char* XexExtension = ".xex";
constexpr const char* FontExtension = ".fnt";
constexpr const char* ScreenExtension = ".scr";
constexpr const char* AssemblerExtension = ".asm";
constexpr const char* ViewerSourceSuffix = "_viewer.asm";
constexpr const char* ViewerConfigSuffix = "_viewer.cfg";
} // namespace atari

// The block NAME.asm lays out, from the machine's figures: the screen, the set of each row,
// the colour tables on pages, the sets on 1 KB, all as offsets from the block's start.
namespace block {
constexpr int AlignUp(int Offset, int Boundary) {
  return (Offset + Boundary - 1) / Boundary * Boundary;
}
constexpr int ScreenBytes = atari::Columns * atari::Rows;
constexpr int RowSetOffset = ScreenBytes;
constexpr int ColorsOffset = AlignUp(RowSetOffset + atari::Rows, 256);
constexpr int ColorsEnd = ColorsOffset + screen::RegisterTables * screen::RegisterTableSize;
constexpr int FontsOffset = AlignUp(ColorsEnd, atari::SetBytes);
} // namespace block

// The bytes NAME.asm assembles to, from the screen to the last set.
std::vector<std::uint8_t> BlockBytes(const TAtariScreen& Screen);

// NAME.fnt: the character sets one after the other, 1 KB each, 8 bytes a character.
std::vector<std::uint8_t> FontFileBytes(const TAtariScreen& Screen);
// NAME.scr: the 1440 character codes, 48 a row, bit 7 set in inverse cells.
std::vector<std::uint8_t> ScreenFileBytes(const TAtariScreen& Screen);
// NAME.asm: the sets, the screen, the five colour tables and the set of each row as labelled
// ca65 tables, with a comment block at the top that describes them. FileName only goes into
// that comment.
std::string AssemblerSource(const TAtariScreen& Screen, const std::string& FileName);

// What an export wrote.
struct TAtariExport {
  // NAME.xex, NAME.fnt, NAME.scr, NAME.asm, NAME_viewer.asm, NAME_viewer.cfg
  std::vector<std::string> Files;
  int Sets = 0;
  int ExactLines = 0; // lines the viewer shows in all the colours the data files give them
};

// Reads NAME.mic with NAME.inv and NAME.col beside it and writes the viewer, the data for
// programmers and the viewer's source beside OutputName, with its extension replaced: all six
// files completely or none of them. Throws EInOutError naming the file and the reason.
TAtariExport ExportForAtari(const std::string& BitmapFileName, const std::string& OutputName);

// "wrote NAME.xex, NAME.fnt, NAME.scr, NAME.asm: 3 character sets, 236 of 240 lines in all
// their colours", with the files named without their folder.
std::string DescribeExport(const TAtariExport& Export);

} // namespace quorvel
