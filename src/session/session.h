#pragma once

#include "atari/atari_files.h"
#include "convert/conversion.h"
#include "fit/fit.h"
#include "lines/line_conversion.h"
#include "players/player_placement.h"
#include "preview/atari_preview.h"
#include "rows/row_conversion.h"
#include "session/command_result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// What the program is working on, as values: the picture, the choices, the last conversion,
// the working view and the colour map with its marks. The commands below are the only things
// that change it. None of them shows anything or asks anything: each answers what it did, and
// whoever runs it words that for its own user.
struct TSession {
  TSession();

  // The last picture chosen, with its folder; empty before the first.
  std::string PictureFile;
  // The last picture whose "Analyze BMP" ran to its end; "Analyze ROWs" converts it.
  std::string AnalyzedFile;
  // The picture last chosen when "Analyze BMP" refused it for more than 31 colours in all;
  // "Analyze ROWs" converts it then, 31 colours a row strip.
  std::string RefusedFile;
  TConvertOptions Options;

  // The picture as loaded, at its own size; "Save New BMP" saves it.
  TBitmap Loaded;
  // The 384 x 240 working view: the picture at the top left of black. The row-by-row
  // conversion cuts its rows from here; the colour map replaces colours in it.
  TBitmap Shown;
  // The picture file the working view holds, with whatever the colour map drew on it; empty
  // where it holds no picture of a file (emptied, or the last row of a row-by-row conversion).
  std::string ShownFrom;
  // The working view as analysed, where the colour map looks for marked colours.
  TBitmap Reference;
  // The pixels that got no colour register ("Save unused colors").
  TBitmap Unused;
  // The player/missile colour map ("Save Color Map").
  TBitmap ColorMap;

  // The conversion whose colours, slots and row palettes the colour map picks from: the
  // picture's after "Analyze BMP", the last row's after "Analyze ROWs".
  TConversion Last;
  // Whether the last "Analyze BMP" ran to its end.
  bool AnalysisDone = false;
  // The 384 x 240 picture "Analyze BMP" last converted, the options it took and the conversion
  // as Convert made it, before players changed anything: the report of "Analyze ROWs" converts
  // the same picture whole, and takes it from here where the picture and options are the same.
  struct TWholeConversion {
    TBitmap Picture;
    TConvertOptions Options;
    TConversion Conversion;
    // Its report as "Analyze BMP" wrote it for the file ReportFile (empty where none was).
    std::string ReportFile;
    std::string Report;
  };
  std::optional<TWholeConversion> Whole;

  // The colour map: per cell and colour index whether the colour goes to player/missile
  // graphics, and the colour that takes its place in the picture.
  std::array<std::array<std::array<std::uint8_t, ColorSlots>, BufferRows>, MaxColumns> PmgMarks{};
  TColor Replacement = 0;
  // The colour table the marks' indices name and the picture they were made on: a conversion
  // after the marks (of the working view, with the marked colours replaced) replaces the last
  // conversion and the reference, not what the marks meant.
  TColorTable MarkTable;
  TBitmap MarkReference;

  // The last fitted picture, 384 x 240 ("Save fitted picture"); empty before the first fit.
  TBitmap Fitted;

  // The data files the last conversion wrote and the picture it converted, for the preview
  // and the export.
  std::string PreviewFile;
  TBitmap PreviewPicture;
  // The picture file that conversion came from, which the preview names.
  std::string PreviewSource;

  // "Players for extra colours": "Analyze BMP", "Analyze ROWs" and "Analyze LINEs" move the
  // colours a row's playfield cannot show to players and missiles.
  bool PlayersForExtraColors = false;
  // The players and missiles that go with the data files at PreviewFile, as the conversion
  // placed them; none where it placed none.
  TPlayerLayer PreviewPlayers;
  // The rows the last conversion gave players, and the Atari pixels its data files and players
  // show in their own colour; Placed is false where the conversion had no players to place.
  struct TPlayersOutcome {
    bool Placed = false;
    std::vector<TPlacedRow> Rows;
    TScreenMatch Match;
  } Players;
  // The palette the preview opens in: the fit's, after a fit.
  TPaletteChoice PreviewPalette = TPaletteChoice::Program;
};

// What "Analyze BMP" did; Colors is the number of distinct colours the picture holds (more than
// 31 when it stopped for that), 0 when it was not read.
struct TAnalysisResult : TCommandResult {
  int Colors = 0;
  // The picture's size, 0 x 0 when it was not read.
  int Width = 0;
  int Height = 0;
  // Where the picture was read but is not 384 x 240, the warning that says so (WrongSizeText),
  // pointing to FitCommand; empty otherwise.
  std::string SizeWarning(const std::string& FitCommand) const;
};

// The warning for a picture of Width x Height that is not the screen's size: its size, what
// the conversion takes of it, and what FitCommand ("Fit to Atari", `quorvel fit`) makes of it.
std::string WrongSizeText(int Width, int Height, const std::string& FitCommand);

// The choices the conversions that follow take (INVERS, COLORS).
void ChooseOptions(TSession& S, const TConvertOptions& Options);
// Whether the conversions that follow place players and missiles ("Players for extra colours").
void ChoosePlayers(TSession& S, bool On);
// The picture the commands that follow take, as the file dialog chooses it; "Analyze BMP"
// chooses it itself.
void ChoosePicture(TSession& S, const std::string& FileName);

// The start of "Analyze BMP", before a picture is chosen: marks cleared, the working view,
// unused pixels and colour map emptied, the last conversion and the fitted picture forgotten.
// A new session needs none.
void ResetForAnalysis(TSession& S);

// What "Analyze BMP" keeps besides the conversion: a copy of the picture for "Atari preview" to
// compare with, and the picture of the pixels that got no colour register for "Save unused
// colors". The window keeps both; a run that uses neither spares their time and memory.
struct TAnalysisKeeps {
  bool PreviewCopy = true;
  bool UnusedPicture = true;
};

// The rest of "Analyze BMP" with FileName chosen: loads the picture onto the working view,
// converts it with the session's options and writes its report and data files beside it.
TAnalysisResult AnalyzeFile(TSession& S, const std::string& FileName, TAnalysisKeeps Keeps = {});

// "Analyze ROWs": the merged files go into Folder, named after the picture it converts. That is
// the picture just refused for more than 31 colours in all (RefusedFile), whose report it then
// writes too (NAME.txt, as RowsReportText makes it); otherwise the last picture analysed
// (AnalyzedFile). Where the working view still holds that picture, with the colour map's
// edits, the view is cut up; where it was emptied since, the picture is read again from its
// file. Without such a picture, or when its file can no longer be read, nothing is written.
// Once the rows are converted the working view holds the last row alone, converted on its
// own. AfterStrip is called after each row's conversion.
struct TRowsResult : TCommandResult {
  // The row of each warning.
  std::vector<int> WarningRows;
  // Each row's number of colours, in row order, 0 for a row that could not be converted;
  // empty where the rows were not converted.
  std::vector<int> RowColors;
};
TRowsResult AnalyzeRows(TSession& S, const std::string& Folder,
                        const std::function<void(int Strip)>& AfterStrip = {});

// "Analyze LINEs" of the working view: every line its own colour registers. The files, NAME.mic,
// NAME.inv, NAME.col and the report NAME.txt, go into Folder, named after the picture, all or
// none. It needs no analysis before it and no limit on the picture's colours.
TCommandResult AnalyzeLines(TSession& S, const std::string& Folder);

// "Save unused colors" into Folder, "Save New BMP" into Folder, "Save Color Map" beside the
// picture. A picture the views do not hold yet is not saved: they stop with NothingToSave.
TCommandResult SaveUnusedColors(const TSession& S, const std::string& Folder);
TCommandResult SaveNewBmp(TSession& S, const std::string& Folder);
// test.bmp in Folder, the file "Save New BMP" writes.
std::string NewBmpFileName(const std::string& Folder);
TCommandResult SaveColorMap(const TSession& S);

// "Atari preview": the screen the last conversion's data files make, with every choice.
struct TPreviewResult : TCommandResult {
  TPreviewViews Views;
};
TPreviewResult AtariPreview(const TSession& S);

// "Export for Atari": the viewer and the data for programmers beside the picture. Note says
// what it wrote; Lost, where the viewer shows pixels of the converted picture in other colours,
// how many and whether in cells of too many colours (DescribeLostCount), empty otherwise.
// Where colours are marked in the colour map, they go to players and missiles in their cells;
// Unplaced says which marks found none and why, one line each.
struct TExportResult : TCommandResult {
  std::string Note;
  std::string Lost;
  std::vector<std::string> Unplaced;
};
TExportResult ExportForAtari(const TSession& S);
// The colours marked in the colour map, per row, with their cells; one entry per Atari colour.
std::vector<TMarkedColor> MarkedColors(const TSession& S);

// "Fit to Atari" of the session's picture: the closest picture the Atari shows exactly (the
// picture itself where it already does), written to NAME_fit.png beside the picture, and its
// row-by-row conversion written as "Analyze ROWs" writes it, NAME.mic, NAME.inv and NAME.col
// beside the picture. The fitted picture becomes the working view and what the preview and
// the export show. Every fitted picture is checked with the conversion and the viewer's
// schedule themselves; one they do not show exactly is refused, not written.
struct TFitCommandResult : TCommandResult {
  bool Kept = false; // the picture already fitted and is kept as it is
  // Asked line by line: whether the line fit kept lines of its own (or the row fit's whole).
  bool AskedLines = false;
  bool ByLines = false;
  // Pixel by pixel, and both pictures low-passed: what the eye sees from a little way off,
  // where dithering mixes its colours.
  double MeanDeltaE = 0;
  double FloorDeltaE = 0;
  double NearDeltaE = 0;
  double NearFloorDeltaE = 0;
  int ExactLines = 0;
  // The rows that show players, 0 where the fit placed none.
  int PlayerRows = 0;
  // "fitted, mean ΔE 4.21 (floor 3.90), from a little way off 2.10 (floor 3.52), 240 of 240
  // lines in all their colours", with ", players in 12 rows" where it placed any; line by line
  // it says which fit it kept.
  std::string Summary() const;
};
// With ByLines the fit chooses colours line by line (FitLines) and the fitted picture is
// converted line by line: NAME.mic, NAME.inv, NAME.col and the report NAME.txt, as "Analyze
// LINEs" writes them. With Options.Players rows may show more colours on players and missiles
// (FitWithPlayers), which the preview and the export then show; asked line by line too, the
// closer of the two fits is kept.
TFitCommandResult FitPicture(TSession& S, const TFitOptions& Options, bool ByLines = false);
// "Save fitted picture": NAME_fit.png beside the picture, again.
TCommandResult SaveFittedPicture(const TSession& S);
std::string FittedFileName(const std::string& PictureFile);

// The working view becomes Picture, which holds the picture file From (empty for none).
void ReplaceWorkingView(TSession& S, TBitmap Picture, std::string From);
// The colour map: Color becomes the colour that takes the place of marked colours ...
void ChooseReplacement(TSession& S, TColor Color);
// ... or Color is marked in the cells of row Row (or of every row) that hold it, and the
// working view and the colour map are drawn again from the picture file.
void MarkColor(TSession& S, TColor Color, int Row, bool EveryRow);

// Said after "Number of unique colors > 31": how many colours the picture has, and the ways on:
// FitCommand, the fit, which makes any picture fit, RowsCommand, the row-by-row conversion,
// which takes 31 colours in each row strip, and LinesCommand, the line-by-line one, made for
// raster bars and vertical gradients.
std::string TooManyColorsHint(int Colors, const std::string& FitCommand,
                              const std::string& RowsCommand, const std::string& LinesCommand);

} // namespace quorvel
