#include "rows/row_conversion.h"

#include "convert/conversion.h"
#include "output/analysis_files.h"
#include "output/report.h"
#include "output/screen_files.h"
#include "platform/errors.h"
#include "platform/file_services.h"
#include "platform/replace_files.h"
#include "platform/user_interface.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

constexpr int StripCount = 30;

// Strip N of the picture Image1 shows: its lines 8N to 8N + 7.
TBitmap CutStrip(TState& S, int N) {
  TBitmap Strip(PictureWidth, 8);
  Strip.PixelFormat = TPixelFormat::pf24bit;
  const TCanvas& Picture = S.Image1.Canvas();
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < PictureWidth; ++X)
      Strip.SetPixel(X, Y, Picture.Pixel(X, 8 * N + Y));
  return Strip;
}

} // namespace

TCommandResult AnalyzeRows(TState& S, const TConvertOptions& Options) {
  TCommandResult Result;
  RunGuarded(Result, [&] {
    const std::string Base = ChangeFileExt(ExtractFileName(S.OpenDialog1.FileName), "");
    // The whole picture is cut before the first strip's analysis replaces what Image1 shows.
    std::vector<TBitmap> Strips;
    for (int N = 0; N < StripCount; ++N)
      Strips.push_back(CutStrip(S, N));

    TBitmap Collected(PictureWidth, PictureHeight);
    Collected.PixelFormat = TPixelFormat::pf24bit;
    std::vector<std::uint8_t> Bitmap(std::size_t(StripCount) * screen::BytesPerRow);
    std::vector<std::uint8_t> Inverse(screen::InverseFileSize);
    screen::TRegisterTables Registers{};
    std::vector<int> Failed;
    for (int N = 0; N < StripCount; ++N) {
      ResetWorkspace(S);
      S.Analyzed = false;
      // A strip is analysed as the picture it would be on its own; its report and data files
      // would only be read back here, so they stay in memory.
      TAnalysisFiles Files;
      const TAnalysisResult Strip = AnalyzeBitmap(
          S, Strips[std::size_t(N)], Base + TwoDigits(std::uint8_t(N)) + ".bmp", Options, Files);
      RethrowError(Strip);
      Result.Warnings.insert(Result.Warnings.end(), Strip.Warnings.begin(), Strip.Warnings.end());
      if (Strip.Completed()) {
        std::copy_n(Files.Bitmap().begin(), screen::BytesPerRow,
                    Bitmap.begin() + std::ptrdiff_t(N) * screen::BytesPerRow);
        std::copy_n(Files.Inverse().begin(), screen::BytesPerLine,
                    Inverse.begin() + std::ptrdiff_t(N) * screen::BytesPerLine);
        for (int T = 0; T < screen::RegisterTables; ++T)
          std::copy_n(Files.Registers().begin() + T * screen::RegisterTableSize,
                      screen::LinesPerRow,
                      Registers.begin() + T * screen::RegisterTableSize + N * screen::LinesPerRow);
      } else {
        Result.Warnings.push_back(Strip.Message);
        Failed.push_back(N);
      }
      S.Ui->Repaint();
      const TCanvas& Unused = S.Image3.Canvas();
      for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < PictureWidth; ++X)
          Collected.SetPixel(X, 8 * N + Y, Unused.Pixel(X, Y));
    }

    if (!Failed.empty()) {
      std::string Rows;
      for (int N : Failed)
        Rows += (Rows.empty() ? "" : ", ") + TwoDigits(std::uint8_t(N));
      const std::string Text = "Rows not converted: " + Rows + ". No files were written.";
      Result.StopWith(TStopReason::RowsNotConverted, Text);
      S.Ui->MessageBox(Text, "BMP");
      return;
    }

    const std::vector<TFileBytes> Merged{
        {Base + screen::BitmapExtension, Bitmap.data(), Bitmap.size()},
        {Base + screen::InverseExtension, Inverse.data(), Inverse.size()},
        {Base + screen::RegisterExtension, Registers.data(), Registers.size()}};
    ReplaceFiles(Merged);
    for (const TFileBytes& File : Merged)
      Result.Written.push_back(File.Name);
    S.Button3.Enabled = false;
    S.Image3.SetPicture(Collected);
  });
  return Result;
}

} // namespace quorvel
