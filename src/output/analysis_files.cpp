/*
 * Collects one analysis's report lines and its three data files, either writing them beside the
 * picture or, when built without a picture name, keeping only the data in memory. The report goes
 * through a staged file that Commit puts in place, while Write writes each data file whole as its
 * stage ends. Both record each finished name in FWritten, in the order the files were completed.
 */
#include "output/analysis_files.h"

#include "output/report.h"
#include "platform/file_services.h"
#include "platform/file_writer.h"

namespace quorvel {

TAnalysisFiles::TAnalysisFiles(const std::string& PictureFileName)
    : FPicture(PictureFileName),
      FReport(std::make_unique<TStagedFile>(ChangeFileExt(PictureFileName, report::Extension))) {}

// Leaves FPicture empty and FReport null, so OnDisk is false and ReportLine, Write and Commit all
// return at once.
TAnalysisFiles::TAnalysisFiles() = default;

TAnalysisFiles::~TAnalysisFiles() = default;

void TAnalysisFiles::ReportLine(const std::string& Line) {
  if (!FReport)
    return;
  FReport->Append(Line);
  FReport->Append("\r\n", 2);
}

void TAnalysisFiles::Write(const char* Extension, const void* Data, std::size_t Size) {
  if (!OnDisk())
    return;
  const std::string FileName = ChangeFileExt(FPicture, Extension);
  WriteWholeFile(FileName, Data, Size);
  FWritten.push_back(FileName);
}

void TAnalysisFiles::WriteInverseMap(
    const std::array<std::uint8_t, screen::InverseFileSize>& Inverse) {
  // The copy is kept in memory mode too, where Write returns without touching the disk.
  FInverse = Inverse;
  Write(screen::InverseExtension, FInverse.data(), FInverse.size());
}

void TAnalysisFiles::WriteBitmap(const screen::TBitmapBuffer& Buffer, int Rows,
                                 const screen::TColorBytes& ColorBytes) {
  FBitmap.assign(Buffer.begin(), Buffer.begin() + std::ptrdiff_t(Rows) * screen::BytesPerRow);
  FBitmap.insert(FBitmap.end(), ColorBytes.begin(), ColorBytes.end());
  Write(screen::BitmapExtension, FBitmap.data(), FBitmap.size());
}

void TAnalysisFiles::WriteRegisters(const screen::TRegisterTables& Tables) {
  FRegisters = Tables;
  Write(screen::RegisterExtension, FRegisters.data(), FRegisters.size());
}

void TAnalysisFiles::Commit() {
  if (!FReport)
    return;
  FReport->Commit();
  FWritten.push_back(FReport->FileName());
}

} // namespace quorvel
