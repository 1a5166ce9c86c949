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
} // namespace atari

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
  std::vector<std::string> Files; // NAME.xex, NAME.fnt, NAME.scr, NAME.asm
  int Sets = 0;
  int ExactLines = 0; // lines the viewer shows in all the colours the data files give them
};

// Reads NAME.mic with NAME.inv and NAME.col beside it and writes the viewer and the data for
// programmers beside OutputName, with its extension replaced: all four files completely or
// none of them. Throws EInOutError naming the file and the reason.
TAtariExport ExportForAtari(const std::string& BitmapFileName, const std::string& OutputName);

// "wrote NAME.xex, NAME.fnt, NAME.scr, NAME.asm: 3 character sets, 236 of 240 lines in all
// their colours", with the files named without their folder.
std::string DescribeExport(const TAtariExport& Export);

} // namespace quorvel
