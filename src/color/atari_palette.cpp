#include "color/atari_palette.h"

#include <algorithm>
#include <utility>

namespace quorvel {

constexpr std::array<TColor, 256> AtariPalette = {
    // Hue 0
    0x000000,
    0x3B3B3B,
    0x494949,
    0x575757,
    0x656565,
    0x737373,
    0x818181,
    0x8F8F8F,
    0x9D9D9D,
    0xABABAB,
    0xB9B9B9,
    0xC7C7C7,
    0xD5D5D5,
    0xE3E3E3,
    0xF1F1F1,
    0xFFFFFF,
    // Hue 1
    0x00235C,
    0x00316A,
    0x003F78,
    0x0A4D86,
    0x185B94,
    0x2669A2,
    0x3477B0,
    0x4285BE,
    0x5093CC,
    0x5EA1DA,
    0x6CAFE8,
    0x7ABDF6,
    0x88CBFF,
    0x96D9FF,
    0xA4E7FF,
    0xB2F5FF,
    // Hue 2
    0x091469,
    0x172277,
    0x253085,
    0x333E93,
    0x414CA1,
    0x4F5AAF,
    0x5D68BD,
    0x6B76CB,
    0x7984D9,
    0x8792E7,
    0x95A0F5,
    0xA3AEFF,
    0xB1BCFF,
    0xBFCAFF,
    0xCDD8FF,
    0xDBE6FF,
    // Hue 3
    0x380A6C,
    0x46187A,
    0x542688,
    0x623496,
    0x7042A4,
    0x7E50B2,
    0x8C5EC0,
    0x9A6CCE,
    0xA87ADC,
    0xB688EA,
    0xC496F8,
    0xD2A4FF,
    0xE0B2FF,
    0xEEC0FF,
    0xFCCEFF,
    0xFFDCFF,
    // Hue 4
    0x650564,
    0x731372,
    0x812180,
    0x8F2F8E,
    0x9D3D9C,
    0xAB4BAA,
    0xB959B8,
    0xC767C6,
    0xD575D4,
    0xE383E2,
    0xF191F0,
    0xFF9FFE,
    0xFFADFF,
    0xFFBBFF,
    0xFFC9FF,
    0xFFD7FF,
    // Hue 5
    0x890752,
    0x971560,
    0xA5236E,
    0xB3317C,
    0xC13F8A,
    0xCF4D98,
    0xDD5BA6,
    0xEB69B4,
    0xF977C2,
    0xFF85D0,
    0xFF93DE,
    0xFFA1EC,
    0xFFAFFA,
    0xFFBDFF,
    0xFFCBFF,
    0xFFD9FF,
    // Hue 6
    0x9C103A,
    0xAA1E48,
    0xB82C56,
    0xC63A64,
    0xD44872,
    0xE25680,
    0xF0648E,
    0xFE729C,
    0xFF80AA,
    0xFF8EB8,
    0xFF9CC6,
    0xFFAAD4,
    0xFFB8E2,
    0xFFC6F0,
    0xFFD4FE,
    0xFFE2FF,
    // Hue 7
    0x9C1E1F,
    0xAA2C2D,
    0xB83A3B,
    0xC64849,
    0xD45657,
    0xE26465,
    0xF07273,
    0xFE8081,
    0xFF8E8F,
    0xFF9C9D,
    0xFFAAAB,
    0xFFB8B9,
    0xFFC6C7,
    0xFFD4D5,
    0xFFE2E3,
    0xFFF0F1,
    // Hue 8
    0x892E07,
    0x973C15,
    0xA54A23,
    0xB35831,
    0xC1663F,
    0xCF744D,
    0xDD825B,
    0xEB9069,
    0xF99E77,
    0xFFAC85,
    0xFFBA93,
    0xFFC8A1,
    0xFFD6AF,
    0xFFE4BD,
    0xFFF2CB,
    0xFFFFD9,
    // Hue 9
    0x653E00,
    0x734C03,
    0x815A11,
    0x8F681F,
    0x9D762D,
    0xAB843B,
    0xB99249,
    0xC7A057,
    0xD5AE65,
    0xE3BC73,
    0xF1CA81,
    0xFFD88F,
    0xFFE69D,
    0xFFF4AB,
    0xFFFFB9,
    0xFFFFC7,
    // Hue 10
    0x384B00,
    0x465900,
    0x546709,
    0x627517,
    0x708325,
    0x7E9133,
    0x8C9F41,
    0x9AAD4F,
    0xA8BB5D,
    0xB6C96B,
    0xC4D779,
    0xD2E587,
    0xE0F395,
    0xEEFFA3,
    0xFCFFB1,
    0xFFFFBF,
    // Hue 11
    0x095200,
    0x176000,
    0x256E0C,
    0x337C1A,
    0x418A28,
    0x4F9836,
    0x5DA644,
    0x6BB452,
    0x79C260,
    0x87D06E,
    0x95DE7C,
    0xA3EC8A,
    0xB1FA98,
    0xBFFFA6,
    0xCDFFB4,
    0xDBFFC2,
    // Hue 12
    0x005300,
    0x00610B,
    0x006F19,
    0x0A7D27,
    0x188B35,
    0x269943,
    0x34A751,
    0x42B55F,
    0x50C36D,
    0x5ED17B,
    0x6CDF89,
    0x7AED97,
    0x88FBA5,
    0x96FFB3,
    0xA4FFC1,
    0xB2FFCF,
    // Hue 13
    0x004E13,
    0x005C21,
    0x006A2F,
    0x00783D,
    0x00864B,
    0x0B9459,
    0x19A267,
    0x27B075,
    0x35BE83,
    0x43CC91,
    0x51DA9F,
    0x5FE8AD,
    0x6DF6BB,
    0x7BFFC9,
    0x89FFD7,
    0x97FFE5,
    // Hue 14
    0x00432D,
    0x00513B,
    0x005F49,
    0x006D57,
    0x007B65,
    0x018973,
    0x0F9781,
    0x1DA58F,
    0x2BB39D,
    0x39C1AB,
    0x47CFB9,
    0x55DDC7,
    0x63EBD5,
    0x71F9E3,
    0x7FFFF1,
    0x8DFFFF,
    // Hue 15
    0x003346,
    0x004154,
    0x004F62,
    0x005D70,
    0x006B7E,
    0x0B798C,
    0x19879A,
    0x2795A8,
    0x35A3B6,
    0x43B1C4,
    0x51BFD2,
    0x5FCDE0,
    0x6DDBEE,
    0x7BE9FC,
    0x89F7FF,
    0x97FFFF,
};

namespace {

struct TPaletteKey {
  TColor Color;
  std::uint8_t Value;
};

// The palette sorted by colour, so that an exact match costs a binary search instead of a pass
// over all 256 entries for every colour the census meets.
constexpr std::array<TPaletteKey, 256> PaletteByColor = [] {
  std::array<TPaletteKey, 256> Keys{};
  for (int Value = 0; Value < 256; ++Value)
    Keys[Value] = {AtariPalette[Value], static_cast<std::uint8_t>(Value)};
  std::sort(Keys.begin(), Keys.end(),
            [](const TPaletteKey& A, const TPaletteKey& B) { return A.Color < B.Color; });
  return Keys;
}();

// A sorted search finds "the" entry of a colour only because no colour occurs twice; with a
// duplicate the lowest index would have to win.
static_assert(std::adjacent_find(PaletteByColor.begin(), PaletteByColor.end(),
                                 [](const TPaletteKey& A, const TPaletteKey& B) {
                                   return A.Color == B.Color;
                                 }) == PaletteByColor.end());

// Hue angles in whole degrees, each range ending at the given degree. The red end of the circle
// wraps round into hue 2 on both sides.
struct THueRange {
  int LastDegree;
  std::uint8_t Hue;
};

constexpr std::array<THueRange, 16> HueRanges = {{
    {14, 2},
    {20, 1},
    {31, 15},
    {43, 14},
    {63, 13},
    {84, 12},
    {147, 11},
    {171, 10},
    {191, 9},
    {209, 8},
    {261, 7},
    {276, 6},
    {297, 5},
    {318, 4},
    {334, 3},
    {359, 2},
}};

} // namespace

std::uint8_t RgbToAtari(TColor Color) {
  const auto Match =
      std::lower_bound(PaletteByColor.begin(), PaletteByColor.end(), Color,
                       [](const TPaletteKey& Key, TColor Wanted) { return Key.Color < Wanted; });
  if (Match != PaletteByColor.end() && Match->Color == Color)
    return Match->Value;

  const int R = (Color & 0xFF) >> 4;
  const int G = ((Color >> 8) & 0xFF) >> 4;
  const int B = ((Color >> 16) & 0xFF) >> 4;

  if (R == G && G == B)
    return static_cast<std::uint8_t>(R);

  const int Max = std::max({R, G, B});
  const int Min = std::min({R, G, B});
  const int d = Max - Min;
  // A colour one step off grey is taken as grey, and as the darker of its two levels.
  if (d == 1)
    return static_cast<std::uint8_t>(Min);

  // The hue angle is 60 * N / d degrees. It has to be truncated exactly: angles that are whole
  // numbers, such as 85 or 44, sit right on a range boundary, and floating point lands them one
  // degree low. Red wins a tie for the maximum with green or blue, green wins one with blue.
  int N;
  if (R == Max)
    N = 60 * (G - B);
  else if (G == Max)
    N = 120 * d + 60 * (B - R);
  else
    N = 240 * d + 60 * (R - G);
  if (N < 0)
    N += 360 * d;
  const int Degree = N / d;

  // The weights add up to 0.992, so the luminance stops at 14 and only greys reach 15.
  const int L = (297 * R + 586 * G + 109 * B) / 1000;

  const auto Range =
      std::find_if(HueRanges.begin(), HueRanges.end(),
                   [Degree](const THueRange& Entry) { return Degree <= Entry.LastDegree; });
  return static_cast<std::uint8_t>(Range->Hue * 16 + L);
}

} // namespace quorvel
