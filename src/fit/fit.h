#pragma once

#include "atari/player_layer.h"
#include "fit/palette_model.h"
#include "image/bitmap.h"
#include "image/picture_reduction.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

enum class TFitDither { None, Ordered, Diffusion };

// Each way of dithering's words: on the command line and in the window.
using TDitherWords = TChoiceWords<TFitDither>;
inline constexpr std::array<TDitherWords, 3> DitherWords{{
    {TFitDither::None, "none", "No dithering"},
    {TFitDither::Ordered, "ordered", "Ordered dithering"},
    {TFitDither::Diffusion, "diffusion", "Error diffusion"},
}};

// The palettes in the order the fit offers them, its default first.
inline constexpr std::array<TPaletteChoice, 3> FitPalettes{
    TPaletteChoice::Pal, TPaletteChoice::Ntsc, TPaletteChoice::Program};

struct TFitOptions {
  TFitDither Dither = TFitDither::None;
  // The colours the fit matches against.
  TPaletteChoice Palette = FitPalettes.front();
  // "Players for extra colours": up to four more colours a row on players and missiles.
  bool Players = false;
};

struct TFitResult {
  // 384 x 240, both screen pixels of every Atari pixel alike: the picture to convert.
  TBitmap Picture;
  // The colour value each Atari pixel shows (192 x 240, row-major, even values).
  std::vector<std::uint8_t> Codes;
  // The screen brought to 384 x 240 and paired into Atari pixels (192 x 240, sRGB).
  std::vector<TRgbF> Target;
  // What the screen shows, in the chosen palette, 192 x 240.
  std::vector<TRgbF> ShownRgb;
  // Mean delta-E of the shown screen against Target, and the same for the floor: every Atari
  // pixel in its nearest colour of the palette, with no rule of the machine.
  double MeanDeltaE = 0;
  double FloorDeltaE = 0;
  std::vector<TRgbF> Floor;
  // Whether the line fit kept lines of its own; false where it kept the row fit's whole.
  bool ByLines = false;

  // With players: the layer (empty where no row took any), the picture the playfield shows
  // under it (the background's colour where a player shows), and the fit without them, row by
  // row the same colours in the same registers, which a row goes back to with DropPlayers.
  TPlayerLayer Players;
  TBitmap Playfield;
  TBitmap PlainPicture;
  std::vector<std::uint8_t> PlainCodes;
  std::vector<TRgbF> PlainRgb;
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

// The smallest size a picture of Size can be read at (LoadPictureReduced) for ToScreenSize to
// make the same screen of it: where it is scaled down, the size it is scaled down to; else its
// own size.
TPictureSize ScreenReadSize(TPictureSize Size);

// The closest picture that the row-by-row conversion shows exactly and the viewer shows on
// every line in all its colours. Deterministic.
TFitResult Fit(const TBitmap& Picture, const TFitOptions& Options);

// Row Row of Fitted without its players: as the fit made it without them. The mean delta-E is
// not worked out again.
void DropPlayers(TFitResult& Fitted, int Row);

// The 192 x 240 Atari pixels of a 384 x 240 screen: each pair of screen pixels averaged.
std::vector<TRgbF> AtariPixels(const TBitmap& Screen);

} // namespace quorvel
