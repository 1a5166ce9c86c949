#pragma once

#include "atari/screen_data.h"
#include "atari/screen_match.h"
#include "color/palette_choice.h"
#include "image/bitmap.h"
#include <functional>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// What the Atari preview draws: the data files as a display program decodes them, or the screen
// the viewer program really shows, with the colour changes it has to put off for lack of time.
enum class TPreviewRender { DataFiles, Viewer };
// Each render's words in the window; the command line asks for the viewer with --viewer.
struct TRenderWords {
  TPreviewRender Choice;
  const char* Label;
};
inline constexpr std::array<TRenderWords, 2> RenderWords{{
    {TPreviewRender::DataFiles, "The data files as decoded"},
    {TPreviewRender::Viewer, "What the Atari viewer shows"},
}};

struct TPreviewChoice {
  TPreviewRender Render = TPreviewRender::DataFiles;
  // The colours it is drawn in.
  TPaletteChoice Palette = TPaletteChoice::Program;
  // As a television shows it: the wide playfield's outer columns, 0-2 and 45-47, which a
  // television hides, drawn dimmed.
  bool Television = false;
};

// One preview with every choice it offers: Draw renders it for a choice, the figures count the
// Atari pixels shown in their own colour as the data files say and as the Atari shows them,
// and the lost lines say where the others are, for each render.
struct TPreviewViews {
  std::function<TBitmap(TPreviewChoice)> Draw;
  std::string Figure;
  std::string AtariFigure;
  std::string SaveName;
  std::vector<std::string> Lost;
  std::vector<std::string> AtariLost;
  // Draw with the lost pixels of that render marked (MarkLostPixels).
  std::function<TBitmap(TPreviewChoice)> DrawMarked;
  // The picture file the preview was converted from, which its window names.
  std::string Source;
  // How many pixels each render lost and whether in cells of too many colours
  // (DescribeLostCount); empty where it lost none.
  std::string LostCount;
  std::string AtariLostCount;
  // The palette the preview opens in: the one a fitted picture was fitted for.
  TPaletteChoice Palette = TPaletteChoice::Program;
};

// The screen that a display program makes of the three data files, in the geometry of the
// input picture: 384 x 240, every Atari pixel two screen pixels wide.
struct TAtariPreview {
  TBitmap Screen;
  // The lines the bitmap file covers; the lines below them are black.
  int Lines = 0;
};

// By default the data files as decoded, in the program's Atari palette; on request the screen
// the viewer program shows, and the colours of a PAL or NTSC television.
TAtariPreview RenderAtariPreview(const TScreenData& Data, TPreviewChoice Choice = {});
// Reads NAME.mic with NAME.inv and NAME.col beside it; throws EInOutError for a missing file
// or one of a size that no conversion writes.
TAtariPreview RenderAtariPreview(const std::string& BitmapFileName, TPreviewChoice Choice = {});

// The colour the Atari shows for a picture colour when it got a colour register: the palette
// colour of the value the colour table stores for it.
TColor AtariShownColor(TColor Color);

// Of the Atari pixels the bitmap file covers within the picture, how many the preview shows in
// their own colour, and where the others are, line by line from the top.
using TPreviewMatch = TScreenMatch;

// Compares the left screen pixel of every Atari pixel on lines 0 to Lines - 1 that lies within
// Picture, the picture that was converted; Preview is drawn in the program's palette, whose
// colours all differ, so each stands for its colour value.
TPreviewMatch MatchPreview(const TAtariPreview& Preview, const TBitmap& Picture);

// "46080 of 46080 Atari pixels in their own colour (100.0%)". The percentage is cut, not
// rounded, so 100.0% means every pixel.
std::string DescribeMatch(const TPreviewMatch& Match);

// Where the lost pixels are, a short line each that reads on its own: "line 97: 12 lost pixels
// at x 160-183" in the picture's own pixels (an Atari pixel is two of them wide), runs of lines
// alike in one line ("lines 96-103: 12 lost pixels each at x 160-183"). At most MaxLines
// lines, the last saying how many more lines hold lost pixels; none where every pixel is in
// its own colour.
std::vector<std::string> DescribeLostPixels(const TPreviewMatch& Match, std::size_t MaxLines = 12);

// How many pixels of Match are lost, and how many of those lie in cells (4 x 8 Atari pixels)
// that hold more than four colours in Picture, the picture that was converted: a character
// shows four, so there the picture itself asks too much.
struct TLostCount {
  std::uint64_t Pixels = 0;
  std::uint64_t InCrowdedCells = 0;
};
TLostCount CountLostPixels(const TPreviewMatch& Match, const TBitmap& Picture);

// "399 pixels lost in cells of more than four colours", "12 pixels lost, 10 of them in cells
// of more than four colours", "3 pixels lost"; empty where none are.
std::string DescribeLostCount(const TLostCount& Count);

// The colour to mark lost pixels in, on Screen, the preview of Picture: magenta, which no Atari
// palette shows, where no colour of either comes near it; otherwise, of a few bright colours,
// the one least like any colour of either. A mark must not pass for the picture's own colour
// (a magenta sprite's) nor vanish into the screen's.
TColor LostMarkColor(const TBitmap& Screen, const TBitmap& Picture);

// Screen, the preview of Picture, with the lost pixels of Match drawn over in LostMarkColor.
TBitmap MarkLostPixels(TBitmap Screen, const TPreviewMatch& Match, const TBitmap& Picture);

// The preview of the data files against Picture, the picture that was converted, with every
// choice of render and palette and both figures: as the data files say and as the Atari
// shows them. Works the viewer's screen out once; drawing a choice only colours it.
TPreviewViews MakePreviewViews(const TScreenData& Data, const TBitmap& Picture,
                               const std::string& SaveName);

// NAME_atari.png beside NAME.ext.
std::string PreviewFileName(const std::string& FileName);

} // namespace quorvel
