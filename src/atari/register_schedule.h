#pragma once

#include "atari/atari_screen.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

// What the viewer's per-line code writes and when, under the cycle budget.
struct TRegisterSchedule {
  // The value register R (0 COLBK .. 4 COLPF3) holds while the visible part of line Y shows.
  std::array<std::array<std::uint8_t, 5>, atari::Lines> Shown{};
  // Lines whose every pixel shows the colour the data files give it.
  int ExactLines = 0;
};

TRegisterSchedule ScheduleRegisters(const TAtariScreen& Screen);
// Colour codes (hue * 16 + luminance) of every Atari pixel, 192 x 240, row-major, as the
// viewer shows them (Shown) ...
std::vector<std::uint8_t> RenderViewerCodes(const TAtariScreen& Screen, const TRegisterSchedule& S);
// ... and as the data files say (the .col values, no deferral) — the decoded preview in codes.
std::vector<std::uint8_t> RenderDataCodes(const TAtariScreen& Screen);

} // namespace quorvel
