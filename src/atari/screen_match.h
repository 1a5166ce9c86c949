#pragma once

// Whether a screen shows what was asked of it: the one check the fit, the line conversion and
// the preview hold a screen to, in colour values as a colour register shows them.

#include "atari/register_schedule.h"
#include "image/bitmap.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// The Atari pixels of one line not shown in their own colour: their columns (0-191), left to
// right.
struct TLostLine {
  int Line = 0;
  std::vector<int> Columns;
};

// How many of the Atari pixels compared show their own colour, and where the others are, line
// by line from the top.
struct TScreenMatch {
  std::uint64_t Matching = 0;
  std::uint64_t Total = 0;
  std::vector<TLostLine> Lost;
  bool Exact() const { return Matching == Total; }
};

// Compares the colour values a screen shows (192 a line, as RenderDataCodes and
// RenderViewerCodes give them) with those wanted of it on lines 0 to Lines - 1, columns 0 to
// Columns - 1. A colour register ignores bit 0, so values that differ only there match.
TScreenMatch MatchCodes(const std::vector<std::uint8_t>& Shown,
                        const std::vector<std::uint8_t>& Wanted, int Lines,
                        int Columns = atari::Pixels);

// The colour value the conversion gives each Atari pixel of Picture (the one its left screen
// pixel has), 192 a line, for the picture's lines up to 240; 0 beyond its width.
std::vector<std::uint8_t> WantedCodes(const TBitmap& Picture);

// Whether the viewer shows Picture (384 x 240) exactly on this screen and schedule: the data
// files give every Atari pixel its colour and the viewer shows every line as they say.
bool ViewerShowsExactly(const TBitmap& Picture, const TAtariScreen& Screen,
                        const TRegisterSchedule& Schedule);

} // namespace quorvel
