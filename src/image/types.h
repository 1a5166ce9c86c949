#pragma once

#include <cstdint>

namespace quorvel {

// A PC colour as the picture's pixels hold it: $00BBGGRR, red in the low byte.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// The window background and the empty parts of the row palettes and the count strip.
// Headless code paints it too, so it is one fixed value rather than a theme colour.
constexpr TColor clBtnFace = 0xF0F0F0;
// What a pixel read outside a picture answers; no 24-bit pixel can hold it.
constexpr TColor clInvalid = 0xFFFFFFFF;

// A choice's words: the one the command line takes and the label the window shows. Each
// choice keeps a table of them beside its enum, so that a word is written in one place.
template <class TChoice> struct TChoiceWords {
  TChoice Choice;
  const char* Word;
  const char* Label;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

} // namespace quorvel
