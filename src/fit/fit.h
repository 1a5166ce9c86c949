#pragma once

#include "fit/lab.h"
#include "image/bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

enum class TFitDither { None, Ordered, Diffusion };
// The colours the fit matches against: what a PAL or an NTSC television shows, or the
// program's own Atari palette.
enum class TFitPalette { Pal, Ntsc, Program };

struct TFitOptions {
  TFitDither Dither = TFitDither::None;
  TFitPalette Palette = TFitPalette::Pal;
};

namespace fit {
constexpr int Width = 384, Height = 240;   // screen pixels
constexpr int AtariWidth = 192, Rows = 30; // Atari pixels across, character rows
constexpr int Cells = 48, LinesPerRow = 8;
constexpr int ColorValues = 128; // colour values a register shows: the even ones
} // namespace fit

// The colours a fit chooses among, by colour value halved: as the chosen palette shows them,
// and a PC colour that the conversion turns into the value, through the colour table's own
// rule.
struct TPaletteModel {
  std::array<TLab, fit::ColorValues> Lab{};
  std::array<TRgbF, fit::ColorValues> Rgb{};
  std::array<TColor, fit::ColorValues> Emit{};
};
TPaletteModel MakePalette(TFitPalette Choice);

struct TFitResult {
  // 384 x 240, both screen pixels of every Atari pixel alike: the picture to convert.
  TBitmap Picture;
  // The colour value each Atari pixel shows (192 x 240, row-major, even values).
  std::vector<std::uint8_t> Codes;
  // The screen brought to 384 x 240 and paired into Atari pixels (192 x 240, sRGB).
  std::vector<TRgbF> Target;
  // What the screen shows, in the chosen palette, 192 x 240.
  std::vector<TRgbF> Shown;
  // Mean delta-E of the shown screen against Target, and the same for the floor: every Atari
  // pixel in its nearest colour of the palette, with no rule of the machine.
  double MeanDeltaE = 0;
  double FloorDeltaE = 0;
  std::vector<TRgbF> Floor;
};

// How ToScreenSize brings a picture of Width x Height to the screen.
enum class TScreenSizing {
  AsItIs,     // 384 x 240 already
  Doubled,    // 192 x 240: every pixel doubled across
  Centred,    // smaller: kept at its size, centred on black in the columns a television shows
  Narrowed,   // smaller, but wider than those columns: scaled down to their width, centred
  ScaledDown, // larger both ways: scaled down to cover the screen, the middle kept
  ScaledUp,   // larger one way only: scaled up to cover the screen, the middle kept
};
TScreenSizing ScreenSizing(int Width, int Height);

// The picture at 384 x 240 as ScreenSizing says.
TBitmap ToScreenSize(const TBitmap& Picture);

// The closest picture that the row-by-row conversion shows exactly and the viewer shows on
// every line in all its colours. Deterministic.
TFitResult Fit(const TBitmap& Picture, const TFitOptions& Options);

// The colour the chosen palette shows for each Atari colour value.
const std::array<TColor, 256>& ShownPalette(TFitPalette Palette);

// The 192 x 240 Atari pixels of a 384 x 240 screen: each pair of screen pixels averaged.
std::vector<TRgbF> AtariPixels(const TBitmap& Screen);

TRgbF ToRgbF(TColor Color);

// The floor: every pixel in its nearest colour of the palette (by delta-E), with no rule of the
// machine.
std::vector<TRgbF> NearestColors(const std::vector<TRgbF>& Pixels, TFitPalette Palette);

} // namespace quorvel
