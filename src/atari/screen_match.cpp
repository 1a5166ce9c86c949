#include "atari/screen_match.h"

#include "color/atari_palette.h"
#include "color/color_table.h"

#include <algorithm>
#include <array>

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
  // A picture the Atari can show has few colours, each met again and again: the codes of the
  // colours met are kept in a small table by a hash of the colour, so each is worked out
  // about once.
  constexpr std::size_t Slots = 256;
  std::array<TColor, Slots> Known{};
  std::array<std::uint8_t, Slots> KnownCode{};
  std::array<bool, Slots> Filled{};
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < Columns; ++X) {
      const TColor Color = Picture.Pixel(atari::ScreenPixelsPerPixel * X, Y);
      const std::size_t Slot = ((Color * 0x9E3779B1u) >> 24) % Slots;
      if (!Filled[Slot] || Known[Slot] != Color) {
        Filled[Slot] = true;
        Known[Slot] = Color;
        KnownCode[Slot] = AtariColorOf(RgbToAtari(Color));
      }
      Codes[std::size_t(Y) * atari::Pixels + std::size_t(X)] = KnownCode[Slot];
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
