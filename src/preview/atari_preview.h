#pragma once

#include "atari/screen_data.h"
#include "image/bitmap.h"
#include <functional>

#include <cstdint>
#include <string>

namespace quorvel {

// What the Atari preview draws: the data files as a display program decodes them, or the screen
// the viewer program really shows, with the colour changes it has to put off for lack of time.
enum class TPreviewRender { DataFiles, Viewer };
// The colours it is drawn in: the program's own Atari palette, or a PAL or NTSC television's.
enum class TPreviewPalette { Program, Pal, Ntsc };

struct TPreviewChoice {
  TPreviewRender Render = TPreviewRender::DataFiles;
  TPreviewPalette Palette = TPreviewPalette::Program;
  // As a television shows it: the wide playfield's outer columns, 0-2 and 45-47, which a
  // television hides, drawn dimmed.
  bool Television = false;
};

// One preview with every choice it offers: Draw renders it for a choice, the figures count the
// Atari pixels shown in their own colour as the data files say and as the Atari shows them.
struct TPreviewViews {
  std::function<TBitmap(TPreviewChoice)> Draw;
  std::string Figure;
  std::string AtariFigure;
  std::string SaveName;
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
// their own colour.
struct TPreviewMatch {
  std::uint64_t Matching = 0;
  std::uint64_t Total = 0;
};

// Compares the left screen pixel of every Atari pixel on lines 0 to Lines - 1 that lies within
// Picture, the picture that was converted.
TPreviewMatch MatchPreview(const TAtariPreview& Preview, const TBitmap& Picture);

// "46080 of 46080 Atari pixels in their own colour (100.0%)". The percentage is cut, not
// rounded, so 100.0% means every pixel.
std::string DescribeMatch(const TPreviewMatch& Match);

// The preview of the data files against Picture, the picture that was converted, with every
// choice of render and palette and both figures: as the data files say and as the Atari
// shows them. Works the viewer's screen out once; drawing a choice only colours it.
TPreviewViews MakePreviewViews(const TScreenData& Data, const TBitmap& Picture,
                               const std::string& SaveName);

// NAME_atari.png beside NAME.ext.
std::string PreviewFileName(const std::string& FileName);

} // namespace quorvel
