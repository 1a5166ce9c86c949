#include "convert/conversion.h"

#include "output/report.h"
#include "platform/file_services.h"
#include "platform/user_interface.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

namespace {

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

// Every screen pixel of the loaded picture takes part, odd columns included. Beyond the
// working picture's 384 x 240 the loaded picture's own pixels count, so the colour limit
// counts the colours the user drew.
void TakeCensus(TState& S, int Width, int Height) {
  const TCanvas& Picture = S.Image1.Canvas();
  TColor Last = 0;
  bool HaveLast = false;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const TColor Color =
          X < PictureWidth && Y < PictureHeight ? Picture.Pixel(X, Y) : S.WorkBitmap.Pixel(X, Y);
      if (HaveLast && Color == Last)
        continue;
      S.ColorTable.AddColor(Color);
      Last = Color;
      HaveLast = true;
    }
}

// Samples the left screen pixel of every Atari pixel of the analysed cells and paints the row
// palettes. Answers whether some cell holds more than four colours.
bool SampleRows(TState& S) {
  const TCanvas& Picture = S.Image1.Canvas();
  TCanvas& Palettes = S.Image4.Canvas();
  bool CellWarning = false;
  for (int R = 0; R < S.Rows; ++R) {
    S.RowColorUsed[R].fill(0);
    for (int C = 0; C < S.Columns; ++C) {
      std::array<bool, ColorSlots> CellFlags{};
      for (int L = 0; L < 8; ++L)
        for (int P = 0; P < 4; ++P) {
          const int K = S.ColorTable.FindColor(Picture.Pixel(8 * C + 2 * P, 8 * R + L)) & 0xFF;
          CellFlags[K] = true;
          S.RowColorUsed[R][K] = 1;
          ++S.ColorTable[K].Count;
        }
      const int N = int(std::count(CellFlags.begin(), CellFlags.end(), true));
      S.CellColorCount[C][R] = std::uint8_t(N);
      if (N > 4)
        CellWarning = true;
    }
    int Swatches = 0;
    for (int K = 0; K < ColorSlots && Swatches < 16; ++K) {
      if (!S.RowColorUsed[R][K])
        continue;
      Palettes.PenColor = S.ColorTable[K].Color;
      Palettes.BrushColor = S.ColorTable[K].Color;
      Palettes.Rectangle(8 * Swatches, 8 * R, 8 * Swatches + 7, 8 * R + 7);
      ++Swatches;
    }
    S.RowColorCount[R] = std::uint8_t(Swatches);
  }
  return CellWarning;
}

// Ranks by decreasing count; equal counts keep index order. A colour never sampled keeps rank 0.
void RankColors(TState& S) {
  const int N = S.ColorTable.Count();
  std::vector<bool> Picked(std::size_t(N), false);
  std::uint8_t NextRank = 0;
  for (int Pass = 0; Pass < N; ++Pass) {
    std::uint32_t Maximum = 0;
    int Choice = -1;
    for (int K = 0; K < N; ++K)
      if (!Picked[K] && S.ColorTable[K].Count > Maximum) {
        Maximum = S.ColorTable[K].Count;
        Choice = K;
      }
    if (Choice < 0)
      break;
    Picked[Choice] = true;
    S.ColorTable[Choice].Rank = NextRank++;
  }
}

// A message box that ends the command.
void Stop(TState& S, TCommandResult& Result, TStopReason Reason, const std::string& Text,
          const std::string& Caption) {
  Result.StopWith(Reason, Text);
  S.Ui->MessageBox(Text, Caption);
}

// WorkBitmap holds the picture and Image1 shows it: the analysis and every stage after it.
void AnalyzeLoaded(TState& S, const std::string& FileName, const TConvertOptions& Options,
                   TAnalysisFiles& Files, TAnalysisResult& Result) {
  const TRect Area{0, 0, S.WorkBitmap.Width(), S.WorkBitmap.Height()};
  S.ReferenceBitmap.Canvas().CopyRect(Area, S.WorkBitmap.Canvas(), Area);
  const int Width = S.WorkBitmap.Width(), Height = S.WorkBitmap.Height();
  S.Columns = std::uint8_t(std::min(Width / 8, MaxColumns));
  S.Rows = std::uint8_t(std::min(Height / 8, MaxAnalyzedRows));

  S.ColorTable.Reset();
  TakeCensus(S, Width, Height);
  Result.Colors = S.ColorTable.Count();
  if (S.ColorTable.Count() > MaxColors)
    return Stop(S, Result, TStopReason::TooManyColors, "Number of unique colors > 31", "BMP");
  if (SampleRows(S)) {
    const std::string Warning = "Number of unique colors in cell > 4";
    Result.Warnings.push_back(Warning);
    S.Ui->MessageBox(Warning, "BMP");
  }
  RankColors(S);

  WriteReportHead(S, FileName, Files);
  EncodeBitmap(S, Options, Files);
  WriteColorRegisters(S, Files);
  Files.Commit();
  S.Analyzed = true;
}

} // namespace

TAnalysisResult Analyze(TState& S, const std::string& FileName, const TConvertOptions& Options) {
  TAnalysisResult Result;
  TAnalysisFiles Files(FileName);
  RunGuarded(Result, [&] {
    if (ReportWouldReplacePicture(FileName))
      return Stop(S, Result, TStopReason::ReportReplacesPicture,
                  "The picture's file name ends in \".txt\", the name its report would get. "
                  "Rename the picture to analyze it.",
                  "BMP");
    if (!FileExists(FileName))
      return Stop(S, Result, TStopReason::FileMissing, "File not exists.", "File...");
    LoadWorkBitmap(S, FileName);
    AnalyzeLoaded(S, FileName, Options, Files, Result);
  });
  Result.Written = Files.Written();
  return Result;
}

TAnalysisResult AnalyzeBitmap(TState& S, const TBitmap& Picture, const std::string& FileName,
                              const TConvertOptions& Options, TAnalysisFiles& Files) {
  TAnalysisResult Result;
  RunGuarded(Result, [&] {
    ShowWorkBitmap(S, Picture);
    AnalyzeLoaded(S, FileName, Options, Files, Result);
  });
  Result.Written = Files.Written();
  return Result;
}

} // namespace quorvel
