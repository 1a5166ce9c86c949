#pragma once

#include "convert/conversion.h"
#include "report/report.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

constexpr int StripCount = atari::Rows;

// "Analyze ROWs": each of the 30 character rows of a 384 x 240 picture converted as a picture
// of its own, 384 x 8, and their data merged into one screen.
struct TRowsConversion {
  std::vector<std::uint8_t> Bitmap; // 240 lines, no colour bytes
  std::array<std::uint8_t, screen::InverseFileSize> Inverse{};
  screen::TRegisterTables Registers{};
  // The strips' unused pixels, together.
  TBitmap Unused;
  // The messages of the strips in the order they came: their cell warnings, and why a strip
  // could not be converted.
  std::vector<std::string> Warnings;
  // The row of each of them.
  std::vector<int> WarningRows;
  // The strips that could not be converted.
  std::vector<int> Failed;
  // Every strip's own conversion, in row order: their reports stand in for the picture's where
  // the picture as a whole has too many colours.
  std::vector<TConversion> Strips;

  bool Complete() const { return Failed.empty(); }
  // The merged data as a display program loads them.
  TScreenData ScreenData() const;
  // "Rows not converted: 03, 17. No files were written."
  std::string FailureText() const;
};

// Strip N of Picture, its lines 8N to 8N + 7, as a picture of its own.
TBitmap CutStrip(const TBitmap& Picture, int N);

// Picture is the 384 x 240 working view. AfterStrip, when given, is called after
// each strip with its number.
TRowsConversion ConvertRows(const TBitmap& Picture, const TConvertOptions& Options,
                            const std::function<void(int Strip)>& AfterStrip = {});

// The report of Picture, named FileName, converted row by row: the whole picture's report where
// the picture passes the whole-picture conversion, otherwise each strip's report in turn, each
// naming its row ("FileName row 07"). Rows must be complete.
std::string RowsReportText(const TBitmap& Picture, const TRowsConversion& Rows,
                           const TConvertOptions& Options, const std::string& FileName);
// The same where Whole is the whole-picture conversion of that picture, made already.
std::string RowsReportText(const TConversion& Whole, const TRowsConversion& Rows,
                           const std::string& FileName);

// The merged files, NAME.mic, NAME.inv and NAME.col for Base "NAME" (which may hold a folder).
std::vector<TNamedBytes> RowsFiles(const TRowsConversion& Rows, const std::string& Base);

} // namespace quorvel
