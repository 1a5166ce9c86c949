#pragma once

#include "output/screen_files.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class TStagedFile;

// Where one analysis puts its report and its three data files. On disk, beside the picture,
// in the order the stages make them: the report grows section by section under a temporary
// name and takes its own name only when the last data file is written (Commit), so that a
// report is never left behind for a conversion that failed; each data file is written whole
// when its stage is done. In memory, for the row-by-row conversion, nothing is written and
// the data are kept for the merge.
class TAnalysisFiles {
public:
  // Files named after PictureFileName, beside it.
  explicit TAnalysisFiles(const std::string& PictureFileName);
  // Data kept in memory only.
  TAnalysisFiles();
  ~TAnalysisFiles();
  TAnalysisFiles(const TAnalysisFiles&) = delete;
  TAnalysisFiles& operator=(const TAnalysisFiles&) = delete;

  bool OnDisk() const { return !FPicture.empty(); }

  // One line of the report, ended by CR LF.
  void ReportLine(const std::string& Line);
  void WriteInverseMap(const std::array<std::uint8_t, screen::InverseFileSize>& Inverse);
  // Lines 0 to 8 * Rows - 1 of the buffer, then the Atari colours of ranks 0-3.
  void WriteBitmap(const screen::TBitmapBuffer& Buffer, int Rows,
                   const screen::TColorBytes& ColorBytes);
  void WriteRegisters(const screen::TRegisterTables& Tables);
  // Puts the report in place: the analysis is complete.
  void Commit();

  // The files written so far, in the order they were completed.
  const std::vector<std::string>& Written() const { return FWritten; }
  // The data as the files hold them.
  const std::vector<std::uint8_t>& Bitmap() const { return FBitmap; }
  const std::array<std::uint8_t, screen::InverseFileSize>& Inverse() const { return FInverse; }
  const screen::TRegisterTables& Registers() const { return FRegisters; }

private:
  void Write(const char* Extension, const void* Data, std::size_t Size);

  std::string FPicture;
  std::unique_ptr<TStagedFile> FReport;
  std::vector<std::string> FWritten;
  std::vector<std::uint8_t> FBitmap;
  std::array<std::uint8_t, screen::InverseFileSize> FInverse{};
  screen::TRegisterTables FRegisters{};
};

} // namespace quorvel
