#include "session/session.h"

#include "atari/glyphs.h"
#include "atari/register_schedule.h"
#include "atari/screen_match.h"
#include "color/atari_palette.h"
#include "files/file_services.h"
#include "image/bitmap_file.h"
#include "image/picture_file.h"
#include "lines/line_fit.h"
#include "preview/png_file.h"
#include "report/report.h"
#include "session/players_fit.h"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <optional>

namespace quorvel {

namespace {

TBitmap BlackScreen() {
  return TBitmap(PictureWidth, PictureHeight);
}

// Copies Source onto Dest from their top left corners, as far as both reach.
void PasteTopLeft(TBitmap& Dest, const TBitmap& Source) {
  const TRect Area{0, 0, Source.Width(), Source.Height()};
  Dest.Canvas().CopyRect(Area, Source.Canvas(), Area);
}

// The report is named after the picture with ".txt"; a picture of that very name would be
// overwritten by its own report.
bool ReportWouldReplacePicture(const std::string& FileName) {
  const std::string Report = ChangeFileExt(FileName, report::Extension);
#if defined(_WIN32) || defined(__APPLE__)
  return std::equal(
      Report.begin(), Report.end(), FileName.begin(), FileName.end(),
      [](unsigned char A, unsigned char B) { return std::tolower(A) == std::tolower(B); });
#else
  return Report == FileName;
#endif
}

std::string InFolder(const std::string& Folder, const std::string& Name) {
  if (Folder.empty())
    return ExpandFileName(Name);
  return ExpandFileName(IsPathDelimiter(Folder.back()) ? Folder + Name : Folder + "/" + Name);
}

// The loaded picture on the working view and, for the colour map, on the reference picture.
void ShowLoaded(TSession& S, TBitmap Picture) {
  S.Loaded = std::move(Picture);
  PasteTopLeft(S.Shown, S.Loaded);
}

// Players and missiles over Data for the colours it cannot show of Picture, the picture it was
// converted from, as far across as the picture reaches.
TPlacement PlaceOver(const TScreenData& Data, const TBitmap& Picture) {
  const int Width = std::min(atari::Pixels, (Picture.Width() + 1) / atari::ScreenPixelsPerPixel);
  return PlacePlayers(Data, WantedCodes(Picture), Width);
}

void KeepPlayers(TSession& S, const TPlacement& Placement) {
  S.PreviewPlayers = Placement.Data.Players;
  S.Players = {true, Placement.Rows, Placement.Match};
}

void ForgetPlayers(TSession& S) {
  S.PreviewPlayers = TPlayerLayer{};
  S.Players = {};
}

// The report among Files, or none.
TNamedBytes* ReportAmong(std::vector<TNamedBytes>& Files) {
  for (TNamedBytes& File : Files)
    if (File.Name.ends_with(report::Extension))
      return &File;
  return nullptr;
}

// The players' section at the end of the report among Files.
void AddToReport(std::vector<TNamedBytes>& Files, const std::string& Text) {
  if (TNamedBytes* Report = ReportAmong(Files))
    Report->Bytes.insert(Report->Bytes.end(), Text.begin(), Text.end());
}

// The Atari pixels of Picture that Match lost, in their own colour on black, 384 x 240.
TBitmap LostPixels(const TBitmap& Picture, const TScreenMatch& Match) {
  TBitmap Lost(PictureWidth, PictureHeight);
  for (const TLostLine& Line : Match.Lost)
    for (int X : Line.Columns)
      for (int Half = 0; Half < atari::ScreenPixelsPerPixel; ++Half) {
        const int Px = atari::ScreenPixelsPerPixel * X + Half;
        if (Px < Picture.Width() && Line.Line < Picture.Height())
          Lost.SetPixel(Px, Line.Line, Picture.Pixel(atari::ScreenPixelsPerPixel * X, Line.Line));
      }
  return Lost;
}

} // namespace

TSession::TSession() = default;

void ChoosePlayers(TSession& S, bool On) {
  S.PlayersForExtraColors = On;
}

std::string WrongSizeText(int Width, int Height, const std::string& FitCommand) {
  const auto Size = [](int W, int H) { return std::to_string(W) + " x " + std::to_string(H); };
  const int UsedWidth = std::min(Width, PictureWidth);
  const int UsedHeight = std::min(Height, PictureHeight);
  std::string Text = "The picture is " + Size(Width, Height) + ", not " +
                     Size(PictureWidth, PictureHeight) + ": the conversion ";
  if (UsedWidth == Width && UsedHeight == Height)
    Text += "puts it at the top left";
  else
    Text += "uses only its top left " + Size(UsedWidth, UsedHeight) + " pixels";
  if (UsedWidth < PictureWidth || UsedHeight < PictureHeight)
    Text += ", the rest of the screen black";
  Text += ". " + FitCommand;
  switch (ScreenSizing(Width, Height)) {
  case TScreenSizing::AsItIs:
    return Text + " takes it as it is.";
  case TScreenSizing::Doubled:
    return Text + " doubles every pixel across.";
  case TScreenSizing::Centred:
    return Text + " keeps its size and centres it on black.";
  case TScreenSizing::Narrowed:
    return Text + " scales it down to the " +
           std::to_string(atari::ShownColumns * atari::CellPixels * atari::ScreenPixelsPerPixel) +
           " pixels a television shows across and centres it on black.";
  case TScreenSizing::ScaledDown:
    return Text + " scales it down to cover the screen and keeps the middle.";
  case TScreenSizing::ScaledUp:
    return Text + " scales it up to cover the screen and keeps the middle.";
  }
  return Text;
}

// A drawing at half the width fills only the left half of the screen and a larger one is cut:
// taken as it is, but said.
std::string TAnalysisResult::SizeWarning(const std::string& FitCommand) const {
  if ((Width == 0 && Height == 0) || (Width == PictureWidth && Height == PictureHeight))
    return "";
  return WrongSizeText(Width, Height, FitCommand);
}

void ChooseOptions(TSession& S, const TConvertOptions& Options) {
  S.Options = Options;
}

void ChoosePicture(TSession& S, const std::string& FileName) {
  S.PictureFile = FileName;
}

void ResetForAnalysis(TSession& S) {
  for (auto& Column : S.PmgMarks)
    for (auto& Row : Column)
      Row.fill(0);
  S.MarkTable.Reset();
  S.MarkReference = TBitmap();
  S.Shown = BlackScreen();
  S.Loaded = S.Shown;
  S.Reference = S.Shown;
  S.Unused = S.Shown;
  S.ColorMap = S.Shown;
  S.ShownFrom.clear();
  S.RefusedFile.clear();
  S.Last = TConversion();
  S.AnalysisDone = false;
  S.Fitted = TBitmap();
}

TAnalysisResult AnalyzeFile(TSession& S, const std::string& FileName, TAnalysisKeeps Keeps) {
  TAnalysisResult Result;
  ChoosePicture(S, FileName);
  S.RefusedFile.clear();
  RunGuarded(Result, [&] {
    if (ReportWouldReplacePicture(FileName))
      return Result.StopWith(
          TStopReason::ReportReplacesPicture,
          "The picture's file name ends in \".txt\", the name its report would get. "
          "Rename the picture to analyze it.");
    if (!FileExists(FileName))
      return Result.StopWith(TStopReason::FileMissing, "File not exists.");
    // A new session has no working view yet.
    if (S.Shown.Empty())
      S.Shown = BlackScreen();
    ShowLoaded(S, LoadPictureFile(FileName));
    // A session that was never reset has no colour map, and nothing looks in a reference.
    if (!S.ColorMap.Empty())
      S.Reference = S.Shown;
    Result.Width = S.Loaded.Width();
    Result.Height = S.Loaded.Height();

    S.Last = Convert(S.Loaded, S.Options);
    S.Whole.reset();
    if (S.Loaded.Width() == PictureWidth && S.Loaded.Height() == PictureHeight)
      S.Whole = TSession::TWholeConversion{S.Loaded, S.Options, S.Last, {}, {}};
    const TConversion& C = S.Last;
    Result.Colors = C.Colors;
    // The working view holds the picture all the same: refused for its colours in all, it can
    // still be converted row by row.
    S.ShownFrom = FileName;
    if (!C.Complete()) {
      S.RefusedFile = FileName;
      return Result.StopWith(TStopReason::TooManyColors, TooManyColorsText);
    }
    if (C.CellWarning)
      Result.Warnings.push_back(CellWarningText);
    ForgetPlayers(S);
    std::optional<TPlacement> Placed;
    if (S.PlayersForExtraColors) {
      Placed = PlaceOver(C.ScreenData(), S.Loaded);
      S.Last.Bitmap = Placed->Data.Bitmap;
      S.Last.Inverse = Placed->Data.Inverse;
      S.Last.Registers = Placed->Data.Registers;
    }
    std::vector<TNamedBytes> Files = ConversionFiles(C, FileName);
    // "Analyze ROWs" of the same picture begins its report with this one, where players have
    // not changed the conversion it tells of.
    if (const TNamedBytes* Report = ReportAmong(Files); Report && S.Whole && !Placed) {
      S.Whole->ReportFile = FileName;
      S.Whole->Report.assign(Report->Bytes.begin(), Report->Bytes.end());
    }
    if (Placed)
      AddToReport(Files, PlayersReportText(Placed->Rows));
    Result.Written = WriteFileGroup(Files);
    // Not kept, it is emptied rather than left from an earlier picture, so that a save says
    // there is nothing to save.
    S.Unused = !Keeps.UnusedPicture ? TBitmap()
               : Placed             ? LostPixels(S.Loaded, Placed->Match)
                                    : C.UnusedPicture();
    if (Placed)
      KeepPlayers(S, *Placed);
    S.AnalysisDone = true;
    S.AnalyzedFile = FileName;

    S.PreviewFile = ChangeFileExt(FileName, screen::BitmapExtension);
    S.PreviewSource = FileName;
    S.PreviewPalette = TPaletteChoice::Program;
    S.PreviewPicture = TBitmap();
    if (Keeps.PreviewCopy) {
      // The preview compares only what the screen shows, so a huge picture is not kept twice.
      const int Width = std::min(S.Loaded.Width(), PictureWidth);
      const int Height = std::min(S.Loaded.Height(), PictureHeight);
      S.PreviewPicture = TBitmap(Width, Height);
      PasteTopLeft(S.PreviewPicture, S.Loaded);
    }
  });
  return Result;
}

namespace {

// The picture "Analyze ROWs" and "Analyze LINEs" convert, and its file: the picture just refused
// for its colours, otherwise the last picture analysed. The working view where it still holds
// that picture (with the colour map's edits); where it was emptied since (a cancelled dialog
// empties it), the picture read again, so that a black view never replaces the picture's data
// files. False, with Result stopped, when there is no such picture to convert.
bool PictureToConvert(const TSession& S, const std::string& Command, TCommandResult& Result,
                      std::string& Picture, TBitmap& Cut) {
  Picture = S.RefusedFile.empty() ? S.AnalyzedFile : S.RefusedFile;
  if (Picture.empty()) {
    Result.StopWith(TStopReason::NoPicture, "No picture has been analyzed yet: nothing was "
                                            "converted. Analyze a picture first.");
    return false;
  }
  if (S.ShownFrom == Picture) {
    Cut = S.Shown;
    return true;
  }
  const std::string Nothing = Command + " converts " + ExtractFileName(Picture) + " again, but ";
  if (!FileExists(Picture)) {
    Result.StopWith(TStopReason::NoPicture,
                    Nothing + "it is no longer there: nothing was written.");
    return false;
  }
  TBitmap Read;
  try {
    Read = LoadPictureFile(Picture);
  } catch (const std::exception& Error) {
    Result.StopWith(TStopReason::NoPicture, Nothing + "it can no longer be read (" + Error.what() +
                                                "): nothing was written.");
    return false;
  }
  Cut = BlackScreen();
  PasteTopLeft(Cut, Read);
  return true;
}

} // namespace

TRowsResult AnalyzeRows(TSession& S, const std::string& Folder,
                        const std::function<void(int Strip)>& AfterStrip) {
  TRowsResult Result;
  RunGuarded(Result, [&] {
    const bool Refused = !S.RefusedFile.empty();
    std::string Picture;
    TBitmap Cut;
    if (!PictureToConvert(S, "\"Analyze ROWs\"", Result, Picture, Cut))
      return;
    TRowsConversion Rows = ConvertRows(Cut, S.Options, AfterStrip);
    Result.Warnings = Rows.Warnings;
    Result.WarningRows = Rows.WarningRows;
    for (const TConversion& Strip : Rows.Strips)
      Result.RowColors.push_back(Strip.Complete() ? Strip.RowColorCount[0] : 0);
    S.RefusedFile.clear();

    // Each row was converted as a picture of its own, one after the other: the session is left
    // holding the last row's picture and conversion.
    const TConversion& LastRow = Rows.Strips.back();
    S.Loaded = CutStrip(Cut, StripCount - 1);
    S.Shown = BlackScreen();
    PasteTopLeft(S.Shown, S.Loaded);
    S.Reference = S.Shown;
    S.ShownFrom.clear();
    S.ColorMap = BlackScreen();
    S.Unused = LastRow.UnusedPicture();
    S.AnalysisDone = LastRow.Complete();
    S.Last = LastRow;

    if (!Rows.Complete())
      return Result.StopWith(TStopReason::RowsNotConverted, Rows.FailureText());
    ForgetPlayers(S);
    std::optional<TPlacement> Placed;
    if (S.PlayersForExtraColors) {
      Placed = PlaceOver(Rows.ScreenData(), Cut);
      std::copy_n(Placed->Data.Bitmap.begin(), Rows.Bitmap.size(), Rows.Bitmap.begin());
      Rows.Inverse = Placed->Data.Inverse;
      Rows.Registers = Placed->Data.Registers;
    }
    const std::string Base = InFolder(Folder, ChangeFileExt(ExtractFileName(Picture), ""));
    std::vector<TNamedBytes> Files = RowsFiles(Rows, Base);
    // The report names the players beside the rows' files.
    if (Refused || (Placed && !Placed->Rows.empty())) {
      const bool Same = S.Whole && S.Whole->Picture == Cut &&
                        S.Whole->Options.InverseRows == S.Options.InverseRows &&
                        S.Whole->Options.DrawsUnslottedPixels == S.Options.DrawsUnslottedPixels;
      // A picture converted whole has the report "Analyze BMP" already wrote for it.
      const bool Written = Same && S.Whole->Conversion.Complete() && S.Whole->ReportFile == Picture;
      const std::string Text = (Written ? S.Whole->Report
                                : Same  ? RowsReportText(S.Whole->Conversion, Rows, Picture)
                                        : RowsReportText(Cut, Rows, S.Options, Picture)) +
                               (Placed ? PlayersReportText(Placed->Rows) : "");
      Files.push_back({Base + report::Extension, {Text.begin(), Text.end()}});
    }
    Result.Written = WriteFileGroup(Files);
    S.Unused = Placed ? LostPixels(Cut, Placed->Match) : std::move(Rows.Unused);
    if (Placed)
      KeepPlayers(S, *Placed);
    S.PreviewFile = Base + screen::BitmapExtension;
    S.PreviewPicture = std::move(Cut);
    S.PreviewSource = Picture;
    S.PreviewPalette = TPaletteChoice::Program;
  });
  return Result;
}

TCommandResult AnalyzeLines(TSession& S, const std::string& Folder) {
  TCommandResult Result;
  RunGuarded(Result, [&] {
    std::string Picture;
    TBitmap Cut;
    if (!PictureToConvert(S, "\"Analyze LINEs\"", Result, Picture, Cut))
      return;
    TLinesConversion Lines = ConvertLines(Cut);
    Result.Warnings = Lines.Warnings;
    ForgetPlayers(S);
    std::optional<TPlacement> Placed;
    if (S.PlayersForExtraColors) {
      Placed = PlacePlayers(Lines.ScreenData(), Lines.Wanted);
      std::copy_n(Placed->Data.Bitmap.begin(), Lines.Bitmap.size(), Lines.Bitmap.begin());
      Lines.Inverse = Placed->Data.Inverse;
      Lines.Registers = Placed->Data.Registers;
      Lines.Players = Placed->Data.Players;
      Lines.Lost.assign(Lines.Lost.size(), false);
      for (const TLostLine& Line : Placed->Match.Lost)
        for (int X : Line.Columns)
          Lines.Lost[std::size_t(Line.Line) * atari::Pixels + std::size_t(X)] = true;
      CheckWithViewer(Lines);
    }
    const std::string Base = InFolder(Folder, ChangeFileExt(ExtractFileName(Picture), ""));
    std::vector<TNamedBytes> Files = LinesFiles(Lines, Base, Picture);
    if (Placed)
      AddToReport(Files, PlayersReportText(Placed->Rows));
    Result.Written = WriteFileGroup(Files);
    S.Unused = Lines.UnusedPicture(Cut);
    if (Placed)
      KeepPlayers(S, *Placed);
    S.PreviewFile = Base + screen::BitmapExtension;
    S.PreviewPicture = std::move(Cut);
    S.PreviewSource = Picture;
    S.PreviewPalette = TPaletteChoice::Program;
  });
  return Result;
}

namespace {

// The save commands: Picture written to Name as a bitmap file, and the command's answer. A
// picture the views do not hold yet would make an empty file, which no program reads: nothing
// is written then, and What says what is missing.
TCommandResult SavePicture(const TBitmap& Picture, const std::string& Name,
                           const std::string& What) {
  TCommandResult Result;
  RunGuarded(Result, [&] {
    if (Picture.Empty())
      return Result.StopWith(TStopReason::NoPicture,
                             "No " + What + " to save yet: nothing was written to " +
                                 ExtractFileName(Name) + ". Analyze a picture first.");
    SaveBitmapFile(Picture, Name);
    Result.Written.push_back(Name);
  });
  return Result;
}

} // namespace

TCommandResult SaveUnusedColors(const TSession& S, const std::string& Folder) {
  return SavePicture(S.Unused, InFolder(Folder, ExtractFileName(S.PictureFile) + "_unused.bmp"),
                     "picture of unused colours");
}

TCommandResult SaveNewBmp(TSession& S, const std::string& Folder) {
  // Only the part the working view shows is copied; a larger picture keeps its own pixels
  // beyond it.
  PasteTopLeft(S.Loaded, S.Shown);
  return SavePicture(S.Loaded, NewBmpFileName(Folder), "picture");
}

std::string NewBmpFileName(const std::string& Folder) {
  return InFolder(Folder, "test.bmp");
}

TCommandResult SaveColorMap(const TSession& S) {
  // Named after the picture: without one chosen it would be a bare "_pmg.bmp", which no
  // message names.
  if (S.PictureFile.empty()) {
    TCommandResult Result;
    Result.StopWith(TStopReason::NoPicture, "No colour map to save yet: nothing was written. "
                                            "Analyze a picture first.");
    return Result;
  }
  return SavePicture(S.ColorMap, ChangeFileExt(S.PictureFile, "_pmg.bmp"), "colour map");
}

namespace {

// The data files of the last conversion with their players: the colour map's marks where
// colours are marked, else those the conversion placed. Compared becomes the picture the
// screen is to show: the one the marks were made on, else the one converted.
TScreenData ScreenWithPlayers(const TSession& S, const TBitmap*& Compared,
                              std::vector<std::string>& Unplaced) {
  TScreenData Data = ReadScreenFiles(S.PreviewFile);
  Data.Players = S.PreviewPlayers;
  Compared = &S.PreviewPicture;
  const std::vector<TMarkedColor> Marks = MarkedColors(S);
  if (!Marks.empty()) {
    const TMarkedPlacement Placed = PlaceMarkedColors(Marks, WantedCodes(S.MarkReference));
    Data.Players = Placed.Layer;
    Unplaced = Placed.Unplaced;
    Compared = &S.MarkReference;
  }
  return Data;
}

} // namespace

TPreviewResult AtariPreview(const TSession& S) {
  TPreviewResult Result;
  RunGuarded(Result, [&] {
    const TBitmap* Compared = nullptr;
    std::vector<std::string> Unplaced;
    const TScreenData Data = ScreenWithPlayers(S, Compared, Unplaced);
    Result.Views = MakePreviewViews(Data, *Compared, PreviewFileName(S.PictureFile));
    Result.Views.Source = S.PreviewSource;
    Result.Views.Palette = S.PreviewPalette;
  });
  return Result;
}

std::vector<TMarkedColor> MarkedColors(const TSession& S) {
  std::vector<TMarkedColor> Marks;
  const TColorTable& Colors = S.MarkTable;
  for (int R = 0; R < DisplayRows; ++R)
    for (int K = 0; K < std::min(ColorSlots, Colors.Count()); ++K) {
      TMarkedColor Mark{R, Colors[K].AtariColor, {}};
      for (int C = 0; C < MaxColumns; ++C)
        if (S.PmgMarks[C][R][K])
          Mark.Cells.push_back(C);
      if (Mark.Cells.empty())
        continue;
      // Two picture colours of one Atari colour are one colour to the players.
      const auto Same = std::find_if(Marks.begin(), Marks.end(), [&](const TMarkedColor& M) {
        return M.Row == R && M.Color == Mark.Color;
      });
      if (Same == Marks.end())
        Marks.push_back(std::move(Mark));
      else
        Same->Cells.insert(Same->Cells.end(), Mark.Cells.begin(), Mark.Cells.end());
    }
  return Marks;
}

TExportResult ExportForAtari(const TSession& S) {
  TExportResult Result;
  RunGuarded(Result, [&] {
    // Marked colours go to players and missiles in place of any the conversion placed, and
    // the screen is held to the picture the marks were made on.
    const TBitmap* Compared = nullptr;
    const TScreenData Data = ScreenWithPlayers(S, Compared, Result.Unplaced);
    const TAtariExport Export = ExportForAtari(S.PreviewFile, S.PictureFile, Data.Players);
    Result.Written = Export.Files;
    Result.Note = DescribeExport(Export);
    if (!Compared->Empty())
      Result.Lost = MakePreviewViews(Data, *Compared, "").AtariLostCount;
  });
  return Result;
}

namespace {

std::string Figure(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f", Value);
  return Text;
}

} // namespace

std::string TFitCommandResult::Summary() const {
  const std::string How = Kept          ? "kept as it is"
                          : !AskedLines ? "fitted"
                          : ByLines     ? "fitted line by line"
                                        : "fitted row by row (line by line came no closer)";
  return How + ", mean \u0394E " + Figure(MeanDeltaE) + " (floor " + Figure(FloorDeltaE) +
         "), from a little way off " + Figure(NearDeltaE) + " (floor " + Figure(NearFloorDeltaE) +
         "), " + std::to_string(ExactLines) + " of " + std::to_string(atari::Lines) +
         " lines in all their colours" +
         (PlayerRows > 0
              ? ", players in " + std::to_string(PlayerRows) + (PlayerRows == 1 ? " row" : " rows")
              : "");
}

std::string FittedFileName(const std::string& PictureFile) {
  return ChangeFileExt(PictureFile, "_fit.png");
}

TFitCommandResult FitPicture(TSession& S, const TFitOptions& Options, bool ByLines) {
  TFitCommandResult Result;
  RunGuarded(Result, [&] {
    if (!FileExists(S.PictureFile))
      return Result.StopWith(TStopReason::FileMissing, "File not exists.");
    // Only the screen is made of it: a large picture is read reduced to what that takes.
    const TBitmap Original = LoadPictureReduced(S.PictureFile, ScreenReadSize);

    // A picture the Atari already shows exactly stays as it is.
    TBitmap Fitted;
    // The screen the picture makes in Atari pixels, and each of them in its nearest colour:
    // the fit works them out on its way, a kept picture needs them made here.
    std::vector<TRgbF> Target, Floor;
    TRowsConversion Rows;
    TLinesConversion Lines;
    TAtariScreen Screen;
    TRegisterSchedule Schedule;
    auto Check = [&](const TBitmap& Picture) {
      if (ByLines) {
        Lines = ConvertLines(Picture);
        Screen = BuildAtariScreen(Lines.ScreenData());
      } else {
        Rows = ConvertRows(Picture, TConvertOptions{});
        if (!Rows.Complete())
          return false;
        Screen = BuildAtariScreen(Rows.ScreenData());
      }
      Schedule = ScheduleRegisters(Screen);
      return ViewerShowsExactly(Picture, Screen, Schedule);
    };
    // What the viewer shows, in the chosen palette, against the picture on the screen.
    const std::array<TColor, 256>& Palette = PaletteColors(Options.Palette);
    const auto ViewerDeltaE = [&] {
      const std::vector<std::uint8_t> Codes = RenderViewerCodes(Screen, Schedule);
      std::vector<TRgbF> Shown(Codes.size());
      for (std::size_t I = 0; I < Codes.size(); ++I)
        Shown[I] = ToRgbF(Palette[Codes[I]]);
      Result.MeanDeltaE = MeanDeltaE(Target, Shown, atari::Pixels, atari::Lines);
      Result.NearDeltaE = LowPassMeanDeltaE(Target, Shown, atari::Pixels, atari::Lines);
    };
    Result.Kept =
        Original.Width() == PictureWidth && Original.Height() == PictureHeight && Check(Original);
    if (Result.Kept) {
      Fitted = Original;
      Target = AtariPixels(Original);
      Floor = NearestColors(Target, Options.Palette);
      ViewerDeltaE();
    }
    Result.AskedLines = ByLines;
    // Line by line, a picture of one colour a line obeys the rules in any colours: it is kept
    // only where the fit comes no closer.
    // With players the playfield is converted and the layer laid over it; FitWithPlayers has
    // held that screen to the viewer already.
    // Asked both line by line and with players, the two fits are made and the closer kept:
    // the line fit's registers change on every line, which leaves players no room.
    TPlayerLayer Players;
    TBitmap Playfield;
    TFitOptions Plain = Options;
    Plain.Players = false;
    if (!Result.Kept || ByLines) {
      TPlayersFit WithLayer;
      if (Options.Players)
        WithLayer = FitWithPlayers(Original, Options);
      TFitResult Made = !ByLines
                            ? Options.Players ? std::move(WithLayer.Fitted) : Fit(Original, Plain)
                            : FitLines(Original, Plain);
      if (ByLines && !WithLayer.Fitted.Players.Empty() &&
          (Options.Dither == TFitDither::None
               ? WithLayer.Fitted.MeanDeltaE < Made.MeanDeltaE
               : LowPassMeanDeltaE(WithLayer.Fitted.Target, WithLayer.Fitted.ShownRgb,
                                   atari::Pixels, atari::Lines) <
                     LowPassMeanDeltaE(Made.Target, Made.ShownRgb, atari::Pixels, atari::Lines)))
        Made = std::move(WithLayer.Fitted);
      if (!Result.Kept || Made.MeanDeltaE < Result.MeanDeltaE) {
        Result.Kept = false;
        Fitted = std::move(Made.Picture);
        Target = std::move(Made.Target);
        Floor = std::move(Made.Floor);
        Result.ByLines = Made.ByLines;
        if (!Made.Players.Empty()) {
          Players = Made.Players;
          Playfield = std::move(Made.Playfield);
          Rows = std::move(WithLayer.Rows);
          Screen = std::move(WithLayer.Screen);
          Schedule = std::move(WithLayer.Schedule);
        }
        if (Players.Empty() ? !Check(Fitted) : !WithLayer.Exact)
          throw std::runtime_error("The fitted picture is not one the Atari shows exactly; "
                                   "nothing was written.");
        ViewerDeltaE();
      }
    }

    Result.FloorDeltaE = MeanDeltaE(Target, Floor, atari::Pixels, atari::Lines);
    Result.NearFloorDeltaE = LowPassMeanDeltaE(Target, Floor, atari::Pixels, atari::Lines);
    Result.ExactLines = Schedule.ExactLines;

    const std::string FittedFile = FittedFileName(S.PictureFile);
    SavePngFile(Fitted, FittedFile);
    Result.Written.push_back(FittedFile);
    // The data and the report named after the original, as `convert --rows` (or `--lines`) of
    // the fitted picture leaves them.
    const std::string Base = ChangeFileExt(S.PictureFile, "");
    std::vector<TNamedBytes> Files;
    const bool LineFiles = ByLines && Players.Empty();
    if (LineFiles) {
      Files = LinesFiles(Lines, Base, FittedFile);
    } else {
      Files = RowsFiles(Rows, Base);
      const std::string Report = RowsReportText(Players.Empty() ? Fitted : Playfield, Rows,
                                                TConvertOptions{}, FittedFile) +
                                 PlayersReportText(PlacedRows(Players));
      Files.push_back({Base + report::Extension, {Report.begin(), Report.end()}});
    }
    const std::vector<std::string> Data = WriteFileGroup(Files);
    Result.Written.insert(Result.Written.end(), Data.begin(), Data.end());

    S.Fitted = Fitted;
    S.Shown = Fitted;
    S.ShownFrom = S.PictureFile;
    S.Unused = LineFiles ? Lines.UnusedPicture(Fitted) : std::move(Rows.Unused);
    S.PreviewFile = ChangeFileExt(S.PictureFile, screen::BitmapExtension);
    ForgetPlayers(S);
    if (!Players.Empty()) {
      TPlacement Placement;
      Placement.Data.Players = Players;
      Placement.Rows = PlacedRows(Players);
      Result.PlayerRows = int(Placement.Rows.size());
      Placement.Match = MatchCodes(RenderDataCodes(Screen), WantedCodes(Fitted), atari::Lines);
      KeepPlayers(S, Placement);
    }
    S.PreviewPicture = std::move(Fitted);
    S.PreviewSource = FittedFile;
    S.PreviewPalette = Options.Palette;
  });
  return Result;
}

TCommandResult SaveFittedPicture(const TSession& S) {
  TCommandResult Result;
  RunGuarded(Result, [&] {
    if (S.Fitted.Empty())
      return Result.StopWith(TStopReason::FileMissing, "No fitted picture to save.");
    const std::string Name = FittedFileName(S.PictureFile);
    SavePngFile(S.Fitted, Name);
    Result.Written.push_back(Name);
  });
  return Result;
}

void ReplaceWorkingView(TSession& S, TBitmap Picture, std::string From) {
  S.Shown = std::move(Picture);
  S.ShownFrom = std::move(From);
}

void ChooseReplacement(TSession& S, TColor Color) {
  S.Replacement = Color;
}

namespace {

void MarkCells(TSession& S, TColor Picked, int PickRow, bool EveryRow) {
  const int First = EveryRow ? 0 : PickRow;
  const int Last = EveryRow ? DisplayRows - 1 : PickRow;
  const int K = S.Last.ColorTable.FindColor(Picked);
  // A row-by-row conversion that stopped at a row of many colours leaves a colour table longer
  // than the marks: a colour beyond them cannot be marked, as a mark beyond the colour table
  // is not drawn.
  if (K < 0 || K >= ColorSlots)
    return;
  for (int R = First; R <= Last; ++R) {
    bool HasSlot = false;
    for (const TRowSlot& Slot : S.Last.RowSlots[R])
      HasSlot = HasSlot || Slot.Color == Picked;
    if (!HasSlot)
      continue;
    for (int C = 0; C < MaxColumns; ++C) {
      bool Found = false;
      for (int Y = 8 * R; Y < 8 * R + 8 && !Found; ++Y)
        for (int X = 8 * C; X < 8 * C + 8 && !Found; ++X)
          Found = S.Reference.Canvas().Pixel(X, Y) == Picked;
      if (Found)
        S.PmgMarks[C][R][K] ^= 1;
    }
  }
}

// Every marked cell of the map takes its marked colour (the highest index wins); in the
// working view the marked colours of the cell give way to the replacement colour.
void DrawColorMap(TSession& S) {
  S.ColorMap = BlackScreen();
  const TColorTable& Colors = S.Last.ColorTable;
  for (int R = 0; R < DisplayRows; ++R)
    for (int C = 0; C < MaxColumns; ++C) {
      int Marked = 0;
      for (int K = 0; K < ColorSlots; ++K) {
        // A mark can outlive its colour when a later conversion rebuilt the colour table.
        if (!S.PmgMarks[C][R][K] || K >= Colors.Count())
          continue;
        if (K < 16)
          ++Marked;
        const TColor Color = Colors[K].Color;
        for (int Y = 8 * R; Y < 8 * R + 8; ++Y)
          for (int X = 8 * C; X < 8 * C + 8; ++X) {
            S.ColorMap.SetPixel(X, Y, Color);
            if (S.Shown.Pixel(X, Y) == Color)
              S.Shown.SetPixel(X, Y, S.Replacement);
          }
      }
      // Where two or more of the colours 0-15 are marked, the map says how many.
      if (Marked > 1)
        DrawGlyph(S.ColorMap, FirstGlyph + Marked, 8 * C, 8 * R);
    }
}

} // namespace

void MarkColor(TSession& S, TColor Color, int Row, bool EveryRow) {
  MarkCells(S, Color, Row, EveryRow);
  S.MarkTable = S.Last.ColorTable;
  S.MarkReference = S.Reference;
  ShowLoaded(S, LoadPictureFile(S.PictureFile));
  S.ShownFrom = S.PictureFile;
  DrawColorMap(S);
}

std::string TooManyColorsHint(int Colors, const std::string& FitCommand,
                              const std::string& RowsCommand, const std::string& LinesCommand) {
  return std::to_string(Colors) + " colours; the Atari shows 31 in one picture. " + FitCommand +
         " makes any picture fit; " + RowsCommand + " takes 31 per row strip; " + LinesCommand +
         " gives every line colours of its own, the way for raster bars and vertical gradients.";
}

} // namespace quorvel
