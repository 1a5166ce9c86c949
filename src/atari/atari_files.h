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
constexpr const char* PlayerExtension = ".pmg";

// The players' and missiles' memory at single-line resolution, as PMBASE takes it: 2 KB on a
// 2 KB boundary, the missiles' bytes from $300, each player's from $400 + $100 * player, one
// byte per scanline. The picture's line 0 is scanline 8.
constexpr int PlayerMemoryBytes = 2048;
constexpr int MissileMemory = 0x300, PlayerMemory = 0x400, PlayerMemoryStride = 0x100;
constexpr int FirstPictureScanline = 8;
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
// Only a screen with players and missiles has these: their memory on the 2 KB boundary after
// the last set, then a table of 256 bytes for each of COLPM0-3, HPOSP0-3 and HPOSM0-3.
constexpr int PlayerTables = 12;
constexpr int PlayersOffset(int Sets) {
  return AlignUp(FontsOffset + Sets * atari::SetBytes, atari::PlayerMemoryBytes);
}
constexpr int PlayerTablesOffset(int Sets) {
  return PlayersOffset(Sets) + atari::PlayerMemoryBytes;
}
constexpr int PlayersEnd(int Sets) {
  return PlayerTablesOffset(Sets) + PlayerTables * screen::RegisterTableSize;
}
} // namespace block

// The bytes NAME.asm assembles to, from the screen to the last set.
std::vector<std::uint8_t> BlockBytes(const TAtariScreen& Screen);

// NAME.fnt: the character sets one after the other, 1 KB each, 8 bytes a character.
std::vector<std::uint8_t> FontFileBytes(const TAtariScreen& Screen);
// NAME.pmg: the players' and missiles' memory, 2 KB.
std::vector<std::uint8_t> PlayerFileBytes(const TPlayerLayer& Players);
// The tables of COLPM0-3, HPOSP0-3 and HPOSM0-3, 256 bytes each, a byte per scanline of the
// picture: each player's colour and the positions of its cells.
std::vector<std::uint8_t> PlayerTableBytes(const TPlayerLayer& Players);
// NAME.scr: the 1440 character codes, 48 a row, bit 7 set in inverse cells.
std::vector<std::uint8_t> ScreenFileBytes(const TAtariScreen& Screen);
// NAME.asm: the sets, the screen, the five colour tables and the set of each row as labelled
// ca65 tables, with a comment block at the top that describes them. FileName only goes into
// that comment.
std::string AssemblerSource(const TAtariScreen& Screen, const std::string& FileName);

// What an export wrote.
struct TAtariExport {
  // NAME.xex, NAME.fnt, NAME.scr, NAME.asm, NAME_viewer.asm, NAME_viewer.cfg, and NAME.pmg
  // where the screen has players
  std::vector<std::string> Files;
  int Sets = 0;
  int ExactLines = 0; // lines the viewer shows in all the colours the data files give them
};

// Reads NAME.mic with NAME.inv and NAME.col beside it and writes the viewer, the data for
// programmers and the viewer's source beside OutputName, with its extension replaced: all six
// files (seven with players) completely or none of them. Throws EInOutError naming the file and
// the reason. Players go under the playfield; none leave every file as it was without them.
TAtariExport ExportForAtari(const std::string& BitmapFileName, const std::string& OutputName,
                            const TPlayerLayer& Players = {});

// "wrote NAME.xex, NAME.fnt, NAME.scr, NAME.asm: 3 character sets, 236 of 240 lines in all
// their colours", with the files named without their folder.
std::string DescribeExport(const TAtariExport& Export);

} // namespace quorvel
