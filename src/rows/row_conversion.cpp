/*
 * Converts a picture one character row at a time and merges the results. ConvertRows cuts each
 * strip with CutStrip and runs the ordinary Convert on it. For a complete strip it copies the
 * bitmap bytes, inverse bytes and register lines into that row's place in the merged arrays. A
 * failed strip is recorded in Failed, and its place keeps zeros. Every strip's TConversion is kept
 * so that RowsReportText can fall back on per-strip reports, while RowsFiles and ScreenData hand
 * out the merged data.
 */
#include "rows/row_conversion.h"

#include <algorithm>

namespace quorvel {

TBitmap CutStrip(const TBitmap& Picture, int N) {
  TBitmap Strip(PictureWidth, screen::LinesPerRow);
  const int Top = screen::LinesPerRow * N;
  Strip.Canvas().CopyRect({0, 0, PictureWidth, screen::LinesPerRow}, Picture.Canvas(),
                          {0, Top, PictureWidth, Top + screen::LinesPerRow});
  return Strip;
}

std::string TRowsConversion::FailureText() const {
  std::string Rows;
  for (int N : Failed)
    Rows += (Rows.empty() ? "" : ", ") + TwoDigits(std::uint8_t(N));
  return "Rows not converted: " + Rows + ". No files were written.";
}

TRowsConversion ConvertRows(const TBitmap& Picture, const TConvertOptions& Options,
                            const std::function<void(int Strip)>& AfterStrip) {
  TRowsConversion Rows;
  // Zero-filled so that a failed strip leaves its part of the merged bitmap blank; Inverse and
  // Registers start zeroed by their member initializers.
  Rows.Bitmap.assign(std::size_t(StripCount) * screen::BytesPerRow, 0);
  Rows.Unused = TBitmap(PictureWidth, PictureHeight);
  for (int N = 0; N < StripCount; ++N) {
    const TBitmap Strip = CutStrip(Picture, N);
    TConversion C = Convert(Strip, Options);
    // Warn stores the message and its row together, so Warnings and WarningRows keep the same
    // length and stay in step.
    auto Warn = [&](const char* Text) {
      Rows.Warnings.push_back(Text);
      Rows.WarningRows.push_back(N);
    };
    // A cell warning is recorded even for a strip that then converts completely, and it comes
    // before that strip's too-many-colours message.
    if (C.CellWarning)
      Warn(CellWarningText);
    if (C.Complete()) {
      std::copy_n(C.Bitmap.begin(), screen::BytesPerRow,
                  Rows.Bitmap.begin() + std::ptrdiff_t(N) * screen::BytesPerRow);
      std::copy_n(C.Inverse.begin(), screen::BytesPerLine,
                  Rows.Inverse.begin() + std::ptrdiff_t(N) * screen::BytesPerLine);
      // The register tables lie one after another, RegisterTableSize entries each, and inside a
      // table strip N's eight lines start at 8N. For example, table 2 of strip 5 starts at
      // 2·RegisterTableSize + 40.
      for (int T = 0; T < screen::RegisterTables; ++T)
        std::copy_n(C.Registers.begin() + T * screen::RegisterTableSize, screen::LinesPerRow,
                    Rows.Registers.begin() + T * screen::RegisterTableSize +
                        N * screen::LinesPerRow);
      // Draws the strip's unused pixels 8N lines down in the full-size Unused bitmap.
      C.DrawUnused(Rows.Unused, screen::LinesPerRow * N);
    } else {
      Warn(TooManyColorsText);
      Rows.Failed.push_back(N);
    }
    Rows.Strips.push_back(std::move(C));
    // AfterStrip runs once per strip, failed or not, after that strip's conversion has been
    // stored.
    if (AfterStrip)
      AfterStrip(N);
  }
  return Rows;
}

TScreenData TRowsConversion::ScreenData() const {
  TScreenData Data;
  std::copy(Bitmap.begin(), Bitmap.end(), Data.Bitmap.begin());
  Data.Lines = atari::Lines;
  Data.Inverse = Inverse;
  Data.Registers = Registers;
  return Data;
}

std::string RowsReportText(const TBitmap& Picture, const TRowsConversion& Rows,
                           const TConvertOptions& Options, const std::string& FileName) {
  // A fresh whole-picture conversion is made only to choose which report to give.
  return RowsReportText(Convert(Picture, Options), Rows, FileName);
}

std::string RowsReportText(const TConversion& Whole, const TRowsConversion& Rows,
                           const std::string& FileName) {
  // A whole picture that converts gives its single report, and the strips are ignored. Otherwise
  // the strip reports are joined in row order, each already ending in CR LF.
  if (Whole.Complete())
    return ReportText(Whole, FileName);
  std::string Text;
  for (std::size_t N = 0; N < Rows.Strips.size(); ++N)
    Text += ReportText(Rows.Strips[N], FileName + " row " + TwoDigits(std::uint8_t(N)));
  return Text;
}

std::vector<TNamedBytes> RowsFiles(const TRowsConversion& Rows, const std::string& Base) {
  // Here the extension is appended to Base rather than replaced, and no report file is included.
  return {{Base + screen::BitmapExtension, Rows.Bitmap},
          {Base + screen::InverseExtension, {Rows.Inverse.begin(), Rows.Inverse.end()}},
          {Base + screen::RegisterExtension, {Rows.Registers.begin(), Rows.Registers.end()}}};
}

} // namespace quorvel
