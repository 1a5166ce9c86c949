#pragma once

#include "atari/atari_screen.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

struct TRegisterWrite {
  std::uint8_t Register = 0; // atari::Colbk .. atari::Chbase
  std::uint8_t Value = 0;
  bool operator==(const TRegisterWrite&) const = default;
};

// The writes of one line's code, all in the horizontal blank before the line's first pixel: a
// change of character set first (its value is the set's number), then the colours, for this
// line or for a later one that needs a register this line and the ones up to it do not show.
struct TLineWrites {
  std::vector<TRegisterWrite> Before;
};

// What the viewer's per-line code writes and when, under the cycle budget.
struct TRegisterSchedule {
  // The value register R (0 COLBK .. 4 COLPF3) holds while the visible part of line Y shows.
  // The hardware ignores bit 0 of a colour value, so these values are even.
  std::array<std::array<std::uint8_t, atari::ColorRegisters>, atari::Lines> Values{};
  // Lines whose every pixel shows the colour the data files give it.
  int ExactLines = 0;
  // The writes of every line. Line 0's are empty: vertical blank sets the registers to
  // Values[0] and the first row's set.
  std::array<TLineWrites, atari::Lines> Writes{};
  // The players and missiles as the visible part of each line shows them: the bits as the
  // layer gives them, the colours and positions as the registers hold them.
  std::array<TPlayerLine, atari::Lines> Players{};
};

// The rule itself, on the needs of each line: Pixels[Y][R] is how many pixels of line Y show
// register R, Wanted[Y][R] the value the data files give it (bit 0 clear), Sets[Row] the number
// of the character set row Row uses (the value of its CHBASE writes).
// A register that changes costs a write only where a line shows it, and the write can go into
// any horizontal blank since the last line that showed the register (vertical blank, before any
// did): the earliest with room, which keeps later ones free for later lines. When the writes a
// line needs do not all find room, the registers are taken by their pixels on the line, most
// first (of equal counts, the lower register number), each one while all taken still find
// room; those left keep their old value for the line and wait for the next.
TRegisterSchedule ScheduleWrites(
    const std::array<std::array<int, atari::ColorRegisters>, atari::Lines>& Pixels,
    const std::array<std::array<std::uint8_t, atari::ColorRegisters>, atari::Lines>& Wanted,
    const std::array<std::uint8_t, atari::Rows>& Sets);

TRegisterSchedule ScheduleRegisters(const TAtariScreen& Screen);

// Where a schedule stands after the lines above some line: what those lines left.
struct TScheduleState {
  // The writes still free in the horizontal blank before each line, and of those the ones a
  // position may take.
  std::array<int, atari::Lines> Room{}, PositionRoom{};
  // The first blank a register can be written in without changing a pixel already shown.
  std::array<int, atari::ScheduledRegisters> Free{};
  // What every register holds on each line.
  std::array<std::array<std::uint8_t, atari::ScheduledRegisters>, atari::Lines> Values{};
};

// The schedule of a screen drawn a row at a time, each row perhaps in several ways, to learn
// which way the viewer shows best: the lines down to a row scheduled in the data files' own
// registers, with the character sets those rows make and player/missile DMA on. Rows below the one
// asked about do not change its figures.
class TRowSchedule {
public:
  explicit TRowSchedule(const TScreenData& Data);
  // The needs of Row's lines taken anew from Data.
  void SetRow(const TScreenData& Data, int Row);
  struct TFigures {
    int ExactLines = 0;  // of the row's lines, those that show all their colours
    int WrongPixels = 0; // Atari pixels of the row showing a register the viewer has not set
  };
  // The schedule of the rows above Row is kept from call to call until SetRow changes one of
  // them, so that each way of drawing a row costs the row's own lines alone.
  TFigures Figures(int Row);

private:
  // Brings FDone down to the lines above Row.
  void ScheduleAbove(int Row);
  void Restart();
  std::array<TRowCells, atari::Rows> FCells{};
  std::array<std::array<int, atari::ScheduledRegisters>, atari::Lines> FPixels{};
  std::array<std::array<std::uint8_t, atari::ScheduledRegisters>, atari::Lines> FWanted{};
  // The schedule of the rows above FDoneRows, and the cells of the character set the last of
  // them uses.
  TScheduleState FDone;
  int FDoneRows = 0;
  TCellSet FSetCells;
};

// Which register shows which of the data files' colours in each row, so that the viewer shows
// as many lines as it can in all their colours: a colour that stays from one row to the next
// stays in its register, and the fewest writes land on a row's first lines, where the budget
// is smallest. Rows are taken from the top, each with the best of the six orders of COLBK,
// COLPF0 and COLPF1 for the lines down to it; the result is never worse than leaving every
// colour in the register the data files give it.
TRegisterAssignment ChooseRegisters(const TScreenData& Data);
// The screen the viewer shows (BuildAtariScreen) with its schedule, the screens ChooseRegisters
// builds and schedules on the way taken as they are.
struct TViewerScreen {
  TAtariScreen Screen;
  TRegisterSchedule Schedule;
};
TViewerScreen ViewerScreen(const TScreenData& Data);
// Colour codes (hue * 16 + luminance) of every Atari pixel, 192 x 240, row-major, as the
// viewer shows them (Values) ...
std::vector<std::uint8_t> RenderViewerCodes(const TAtariScreen& Screen, const TRegisterSchedule& S);
// Line Y of RenderViewerCodes alone, into Codes[0 .. atari::Pixels).
void RenderViewerLine(const TAtariScreen& Screen, const TRegisterSchedule& S, int Y,
                      std::uint8_t* Codes);
// Whether line Y shows the same codes on both screens for certain: the same registers in its
// pixels, the same values in them and the same players.
bool SameViewerLine(const TAtariScreen& A, const TRegisterSchedule& SA, const TAtariScreen& B,
                    const TRegisterSchedule& SB, int Y);
// ... and as the data files say (the .col values and the layer's own colours and positions, no
// deferral) — the decoded preview in codes. Both show the players and missiles of the screen.
std::vector<std::uint8_t> RenderDataCodes(const TAtariScreen& Screen);

// The register (atari::Colbk .. atari::Colpf3) that Atari pixel X of line Y shows.
int ShownRegister(const TAtariScreen& Screen, int X, int Y);

} // namespace quorvel
