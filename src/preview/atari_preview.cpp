#include "preview/atari_preview.h"

#include "atari/register_schedule.h"
#include "color/atari_palette.h"
#include "color/color_table.h"
#include "files/file_services.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

constexpr int AtariPixels = atari::Pixels;

// The colour value of every Atari pixel, 192 a line, as the data files give them and as the
// viewer shows them, both decoded from the one screen the viewer is built from. Lines the
// bitmap file does not cover are black.
struct TScreens {
  std::vector<std::uint8_t> Decoded, Viewer;
  int Lines;
};

TScreens DecodeScreens(const TScreenData& Data, bool Decoded, bool Viewer) {
  const TAtariScreen Screen = BuildAtariScreen(Data);
  TScreens Screens{{}, {}, Data.Lines};
  if (Decoded)
    Screens.Decoded = RenderDataCodes(Screen);
  if (Viewer)
    Screens.Viewer = RenderViewerCodes(Screen, ScheduleRegisters(Screen));
  return Screens;
}

// A quarter of the colour's brightness: still there to see, plainly not on the television.
TColor Dimmed(TColor Color) {
  return (Color >> 2) & 0x3F3F3F;
}

TAtariPreview DrawCodes(const std::vector<std::uint8_t>& Codes, int Lines, TPreviewChoice Choice) {
  const TPaletteChoice Palette = Choice.Palette;
  const int ShownFrom = atari::FirstShownColumn * atari::CellPixels;
  const int ShownTo = ShownFrom + atari::ShownColumns * atari::CellPixels;
  TAtariPreview Preview;
  Preview.Lines = std::clamp(Lines, 0, atari::Lines);
  Preview.Screen = TBitmap(2 * AtariPixels, atari::Lines);
  const std::array<TColor, 256>& Colors = PaletteColors(Palette);
  // A colour register ignores bit 0 of its value; the program's own palette has always shown
  // the value as it is, and the conversion only ever stores even values.
  const std::uint8_t Mask = Palette == TPaletteChoice::Program ? 0xFF : 0xFE;
  for (int Y = 0; Y < atari::Lines; ++Y)
    for (int X = 0; X < AtariPixels; ++X) {
      TColor Color = Colors[Codes[std::size_t(Y) * AtariPixels + std::size_t(X)] & Mask];
      if (Choice.Television && (X < ShownFrom || X >= ShownTo))
        Color = Dimmed(Color);
      Preview.Screen.SetPixel(2 * X, Y, Color);
      Preview.Screen.SetPixel(2 * X + 1, Y, Color);
    }
  return Preview;
}

} // namespace

TAtariPreview RenderAtariPreview(const TScreenData& Data, TPreviewChoice Choice) {
  const bool Viewer = Choice.Render == TPreviewRender::Viewer;
  const TScreens Screens = DecodeScreens(Data, !Viewer, Viewer);
  return DrawCodes(Viewer ? Screens.Viewer : Screens.Decoded, Data.Lines, Choice);
}

TAtariPreview RenderAtariPreview(const std::string& BitmapFileName, TPreviewChoice Choice) {
  return RenderAtariPreview(ReadScreenFiles(BitmapFileName), Choice);
}

TPreviewViews MakePreviewViews(const TScreenData& Data, const TBitmap& Picture,
                               const std::string& SaveName) {
  const auto Screens = std::make_shared<const TScreens>(DecodeScreens(Data, true, true));
  TPreviewViews Views;
  Views.Draw = [Screens](TPreviewChoice Choice) {
    const bool Viewer = Choice.Render == TPreviewRender::Viewer;
    return DrawCodes(Viewer ? Screens->Viewer : Screens->Decoded, Screens->Lines, Choice).Screen;
  };
  // Both figures compare colour values, so they do not depend on the palette.
  const auto Match = std::make_shared<const TPreviewMatch>(
      MatchPreview(DrawCodes(Screens->Decoded, Data.Lines, TPreviewChoice{}), Picture));
  const auto AtariMatch = std::make_shared<const TPreviewMatch>(
      MatchPreview(DrawCodes(Screens->Viewer, Data.Lines, TPreviewChoice{}), Picture));
  Views.Figure = DescribeMatch(*Match);
  Views.AtariFigure = DescribeMatch(*AtariMatch);
  Views.Lost = DescribeLostPixels(*Match);
  Views.AtariLost = DescribeLostPixels(*AtariMatch);
  Views.LostCount = DescribeLostCount(CountLostPixels(*Match, Picture));
  Views.AtariLostCount = DescribeLostCount(CountLostPixels(*AtariMatch, Picture));
  const auto Converted = std::make_shared<const TBitmap>(Picture);
  Views.DrawMarked = [Draw = Views.Draw, Match, AtariMatch, Converted](TPreviewChoice Choice) {
    return MarkLostPixels(
        Draw(Choice), Choice.Render == TPreviewRender::Viewer ? *AtariMatch : *Match, *Converted);
  };
  Views.SaveName = SaveName;
  return Views;
}

TColor AtariShownColor(TColor Color) {
  return AtariPalette[AtariColorOf(RgbToAtari(Color))];
}

TPreviewMatch MatchPreview(const TAtariPreview& Preview, const TBitmap& Picture) {
  const int Lines =
      std::max(0, std::min({Preview.Lines, Picture.Height(), Preview.Screen.Height()}));
  const int Width = std::max(0, std::min(Picture.Width(), Preview.Screen.Width()));
  std::vector<std::uint8_t> Shown(std::size_t(Lines) * AtariPixels);
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; 2 * X < Width; ++X)
      Shown[std::size_t(Y) * AtariPixels + std::size_t(X)] =
          RgbToAtari(Preview.Screen.Pixel(2 * X, Y));
  return MatchCodes(Shown, WantedCodes(Picture), Lines, (Width + 1) / 2);
}

namespace {

// "x 160-183, 200-201": the Atari pixel columns as runs of the picture's own pixels. Long
// lists end in "..." so that a line stays short.
std::string DescribeColumns(const std::vector<int>& Columns) {
  constexpr std::size_t MaxRuns = 6;
  std::string Text = "x ";
  std::size_t Runs = 0;
  for (std::size_t I = 0; I < Columns.size();) {
    std::size_t End = I;
    while (End + 1 < Columns.size() && Columns[End + 1] == Columns[End] + 1)
      ++End;
    if (Runs == MaxRuns)
      return Text + ", ...";
    Text += (Runs++ ? ", " : "") + std::to_string(2 * Columns[I]) + "-" +
            std::to_string(2 * Columns[End] + 1);
    I = End + 1;
  }
  return Text;
}

} // namespace

std::vector<std::string> DescribeLostPixels(const TPreviewMatch& Match, std::size_t MaxLines) {
  std::vector<std::string> Text;
  const std::vector<TLostLine>& Lost = Match.Lost;
  for (std::size_t I = 0; I < Lost.size();) {
    // Lines that follow each other with the same lost columns make one line of text.
    std::size_t End = I;
    while (End + 1 < Lost.size() && Lost[End + 1].Line == Lost[End].Line + 1 &&
           Lost[End + 1].Columns == Lost[I].Columns)
      ++End;
    if (Text.size() + 1 == MaxLines && End + 1 < Lost.size()) {
      const std::size_t More = Lost.size() - I;
      Text.push_back(std::to_string(More) + " more line" + (More == 1 ? "" : "s") +
                     " with lost pixels");
      break;
    }
    const std::size_t Count = Lost[I].Columns.size();
    const std::string Pixels =
        std::to_string(Count) + (Count == 1 ? " lost pixel" : " lost pixels");
    if (End == I)
      Text.push_back("line " + std::to_string(Lost[I].Line) + ": " + Pixels + " at " +
                     DescribeColumns(Lost[I].Columns));
    else
      Text.push_back("lines " + std::to_string(Lost[I].Line) + "-" +
                     std::to_string(Lost[End].Line) + ": " + Pixels + " each at " +
                     DescribeColumns(Lost[I].Columns));
    I = End + 1;
  }
  return Text;
}

TLostCount CountLostPixels(const TPreviewMatch& Match, const TBitmap& Picture) {
  // Each cell's colours are counted once, on the Atari pixels the conversion samples (the left
  // screen pixel of each pair), as far as the picture reaches.
  constexpr int CellWidth = atari::CellPixels;
  constexpr int CellLines = atari::LinesPerRow;
  std::vector<std::int8_t> Crowded(std::size_t(atari::Columns) * std::size_t(atari::Rows), -1);
  const auto IsCrowded = [&](int Column, int Line) {
    const int CellX = Column / CellWidth, CellY = Line / CellLines;
    std::int8_t& Known = Crowded[std::size_t(CellY) * atari::Columns + std::size_t(CellX)];
    if (Known < 0) {
      std::vector<TColor> Colors;
      for (int Y = CellY * CellLines; Y < std::min((CellY + 1) * CellLines, Picture.Height()); ++Y)
        for (int X = CellX * CellWidth; X < (CellX + 1) * CellWidth && 2 * X < Picture.Width(); ++X)
          if (std::find(Colors.begin(), Colors.end(), Picture.Pixel(2 * X, Y)) == Colors.end())
            Colors.push_back(Picture.Pixel(2 * X, Y));
      Known = Colors.size() > 4 ? 1 : 0;
    }
    return Known == 1;
  };
  TLostCount Count;
  for (const TLostLine& Lost : Match.Lost)
    for (const int Column : Lost.Columns) {
      ++Count.Pixels;
      if (Column < AtariPixels && Lost.Line < atari::Lines && IsCrowded(Column, Lost.Line))
        ++Count.InCrowdedCells;
    }
  return Count;
}

std::string DescribeLostCount(const TLostCount& Count) {
  if (Count.Pixels == 0)
    return "";
  const std::string Lost =
      std::to_string(Count.Pixels) + (Count.Pixels == 1 ? " pixel lost" : " pixels lost");
  const char* const Crowded = " in cells of more than four colours";
  if (Count.InCrowdedCells == 0)
    return Lost;
  if (Count.InCrowdedCells == Count.Pixels)
    return Lost + Crowded;
  return Lost + ", " + std::to_string(Count.InCrowdedCells) + " of them" + Crowded;
}

TColor LostMarkColor(const TBitmap& Screen, const TBitmap& Picture) {
  // TColor is $00BBGGRR: magenta, green, cyan, yellow, red, blue, white.
  constexpr TColor Candidates[] = {0xFF00FF, 0x00FF00, 0xFFFF00, 0x00FFFF,
                                   0x0000FF, 0xFF0000, 0xFFFFFF};
  std::vector<TColor> Shown(Screen.Pixels().begin(), Screen.Pixels().end());
  Shown.insert(Shown.end(), Picture.Pixels().begin(), Picture.Pixels().end());
  std::sort(Shown.begin(), Shown.end());
  Shown.erase(std::unique(Shown.begin(), Shown.end()), Shown.end());
  const auto Distance = [](TColor A, TColor B) {
    int Sum = 0;
    for (int Shift : {0, 8, 16}) {
      const int D = int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF);
      Sum += D * D;
    }
    return Sum;
  };
  const auto Nearest = [&](TColor Candidate) {
    int Least = 3 * 255 * 255 + 1;
    for (const TColor Color : Shown)
      Least = std::min(Least, Distance(Candidate, Color & 0xFFFFFF));
    return Least;
  };
  // Magenta while nothing on the screen comes near it, so that the marks look the same from
  // one picture to the next; otherwise the candidate farthest from every colour shown.
  constexpr int Near = 128 * 128;
  if (Nearest(Candidates[0]) >= Near)
    return Candidates[0];
  TColor Best = Candidates[0];
  int BestDistance = -1;
  for (const TColor Candidate : Candidates)
    if (const int Least = Nearest(Candidate); Least > BestDistance) {
      Best = Candidate;
      BestDistance = Least;
    }
  return Best;
}

TBitmap MarkLostPixels(TBitmap Screen, const TPreviewMatch& Match, const TBitmap& Picture) {
  const TColor Mark = LostMarkColor(Screen, Picture);
  for (const TLostLine& Lost : Match.Lost)
    for (const int Column : Lost.Columns)
      for (const int X : {2 * Column, 2 * Column + 1})
        if (X < Screen.Width() && Lost.Line < Screen.Height())
          Screen.SetPixel(X, Lost.Line, Mark);
  return Screen;
}

std::string DescribeMatch(const TPreviewMatch& Match) {
  if (Match.Total == 0)
    return "No Atari pixels to compare";
  const std::uint64_t Tenths = Match.Matching * 1000 / Match.Total;
  return std::to_string(Match.Matching) + " of " + std::to_string(Match.Total) +
         " Atari pixels in their own colour (" + std::to_string(Tenths / 10) + "." +
         std::to_string(Tenths % 10) + "%)";
}

std::string PreviewFileName(const std::string& FileName) {
  return ChangeFileExt(FileName, "_atari.png");
}

} // namespace quorvel
