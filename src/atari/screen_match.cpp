#include "atari/screen_match.h"

#include "color/atari_palette.h"
#include "color/color_table.h"

#include <algorithm>
#include <optional>

namespace quorvel {

TScreenMatch MatchCodes(const std::vector<std::uint8_t>& Shown,
                        const std::vector<std::uint8_t>& Wanted, int Lines, int Columns) {
  TScreenMatch Match;
  for (int Y = 0; Y < Lines; ++Y) {
    TLostLine Lost{Y, {}};
    for (int X = 0; X < Columns; ++X) {
      const std::size_t I = std::size_t(Y) * atari::Pixels + std::size_t(X);
      ++Match.Total;
      if ((Shown[I] & atari::ColorBits) == (Wanted[I] & atari::ColorBits))
        ++Match.Matching;
      else
        Lost.Columns.push_back(X);
    }
    if (!Lost.Columns.empty())
      Match.Lost.push_back(std::move(Lost));
  }
  return Match;
}

std::vector<std::uint8_t> WantedCodes(const TBitmap& Picture) {
  const int Lines = std::clamp(Picture.Height(), 0, atari::Lines);
  std::vector<std::uint8_t> Codes(std::size_t(Lines) * atari::Pixels);
  const int Columns = std::min(atari::Pixels, (Picture.Width() + 1) / atari::ScreenPixelsPerPixel);
  // Neighbouring pixels are mostly of one colour: its code is found once for a run of them.
  std::optional<TColor> Last;
  std::uint8_t LastCode = 0;
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < Columns; ++X) {
      const TColor Color = Picture.Pixel(atari::ScreenPixelsPerPixel * X, Y);
      if (!Last || Color != *Last) {
        Last = Color;
        LastCode = AtariColorOf(RgbToAtari(Color));
      }
      Codes[std::size_t(Y) * atari::Pixels + std::size_t(X)] = LastCode;
    }
  return Codes;
}

bool ViewerShowsExactly(const TBitmap& Picture, const TAtariScreen& Screen,
                        const TRegisterSchedule& Schedule) {
  if (Schedule.ExactLines != atari::Lines || Picture.Height() < atari::Lines)
    return false;
  return MatchCodes(RenderDataCodes(Screen), WantedCodes(Picture), atari::Lines).Exact();
}

} // namespace quorvel
