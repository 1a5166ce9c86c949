#pragma once

#include "atari/screen_data.h"
#include "color/color_table.h"
#include "image/bitmap.h"
#include "report/report.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// "Analyze LINEs": every scanline gets its own colour registers. The rules, from the machine:
// - a line shows at most the colours of the registers it shows: COLBK, COLPF0 and COLPF1
//   through bit pairs 00, 01 and 10 anywhere, COLPF2 through 11 in a normal cell and COLPF3
//   through 11 in an inverse cell, so five colours at most, the fifth only in inverse cells;
// - whether a cell is inverse holds for all 8 lines of its character row;
// - between two lines only the register changes the viewer's schedule finds room for before
//   the second line's first pixel (atari::WritesBeforePixels, one fewer where the character set
//   changes); a register a line does not show costs nothing there.
namespace lines {
constexpr int Registers = atari::ColorRegisters;
constexpr int NoRegister = -1;
} // namespace lines

// The warnings, each given once per conversion.
constexpr const char* LineColorsWarningText = "Number of unique colours in line > 5";
constexpr const char* LineCellsWarningText =
    "Colours 4 and 5 of a line share a cell that cannot show both";
constexpr const char* LineChangesWarningText =
    "More register changes than fit before a line's first pixel";

// One colour of one line: its Atari value, its Atari pixels on the line and the register it
// got (0 COLBK .. 4 COLPF3, lines::NoRegister for none). A colour shown through bit pair 11 in
// normal and inverse cells alike has COLPF2 here and COLPF3 as Also.
struct TLineColor {
  std::uint8_t Value = 0;
  int Count = 0;
  int Register = lines::NoRegister;
  int Also = lines::NoRegister;
};

struct TLinesConversion {
  // The picture's distinct colours over its Atari pixels, with their values, counts and ranks.
  TColorTable ColorTable;
  // The colour value every Atari pixel should show, 192 a line.
  std::vector<std::uint8_t> Wanted;
  // The Atari pixels whose colour got no register: shown in another colour.
  std::vector<bool> Lost;

  // The data files' contents: 240 lines of bitmap, the inverse map, the register tables.
  std::vector<std::uint8_t> Bitmap;
  std::array<std::uint8_t, screen::InverseFileSize> Inverse{};
  screen::TRegisterTables Registers{};
  // The players and missiles under the playfield; none unless placed after the conversion.
  TPlayerLayer Players;

  // Per line: its colours, the most pixels first; each cell's number of colours; the registers
  // it shows with another value than they held.
  std::array<std::vector<TLineColor>, atari::Lines> Colors;
  std::array<std::array<std::uint8_t, atari::Columns>, atari::Lines> CellColors{};
  std::array<int, atari::Lines> Changes{};

  std::vector<std::string> Warnings;

  // Checked with the screen the viewer is built from and its register schedule: Atari pixels
  // the data files give their own colour, those the viewer shows in it, and lines the viewer
  // shows in all their colours.
  int PixelCount = atari::Pixels * atari::Lines;
  int DataExact = 0;
  int ViewerExact = 0;
  int ExactLines = 0;
  // Per line, whether the viewer shows every one of its pixels in its own colour.
  std::array<bool, atari::Lines> LineExact{};

  bool Exact() const { return ViewerExact == PixelCount && ExactLines == atari::Lines; }
  TScreenData ScreenData() const;
  // The Atari pixels that did not get their colour, on black, 384 x 240.
  TBitmap UnusedPicture(const TBitmap& Picture) const;
};

// Converts the top left 384 x 240 pixels of Picture line by line; where the picture is smaller
// the rest is black. Where the registers chosen line by line do not fit the viewer's schedule,
// the character rows the row-by-row conversion shows exactly keep that conversion's registers
// on all their lines, so a picture it shows exactly this one does too. Deterministic.
TLinesConversion ConvertLines(const TBitmap& Picture);

// The figures of L (DataExact, ViewerExact, ExactLines, LineExact) worked out anew from its
// data and players, with the screen the viewer is built from and its register schedule.
void CheckWithViewer(TLinesConversion& L);

// The report of a line conversion of the picture FileName, lines ended by CR LF.
std::string LinesReportText(const TLinesConversion& L, const std::string& FileName);

// NAME.inv, NAME.mic, NAME.col and NAME.txt for Base "NAME" (which may hold a folder), the
// report naming PictureFileName.
std::vector<TNamedBytes> LinesFiles(const TLinesConversion& L, const std::string& Base,
                                    const std::string& PictureFileName);

} // namespace quorvel
