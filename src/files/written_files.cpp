/*
 * Remembers, per absolute file name, the size and last-write time each file had when this session
 * wrote it. WouldReplaceOthers reads the file's stamp again through StampOf and compares it with
 * the remembered one, so any change to either figure, or a name never remembered, counts as
 * someone else's file.
 */
#include "files/written_files.h"

#include "files/file_services.h"

#include <filesystem>
#include <system_error>

namespace quorvel {

bool TWrittenFiles::StampOf(const std::string& FileName, TStamp& Stamp) {
  std::error_code Error;
  const std::filesystem::path Path = ToPath(FileName);
  Stamp.Size = std::filesystem::file_size(Path, Error);
  if (Error)
    return false;
  const auto Changed = std::filesystem::last_write_time(Path, Error);
  if (Error)
    return false;
  Stamp.Changed = std::int64_t(Changed.time_since_epoch().count());
  return true;
}

void TWrittenFiles::Remember(const std::string& FileName) {
  TStamp Stamp;
  // A file that cannot be stamped is forgotten, so whatever later appears under that name counts
  // as someone else's.
  if (StampOf(FileName, Stamp))
    FFiles[ExpandFileName(FileName)] = Stamp;
  else
    FFiles.erase(ExpandFileName(FileName));
}

bool TWrittenFiles::WouldReplaceOthers(const std::string& FileName) const {
  std::error_code Error;
  if (!std::filesystem::exists(ToPath(FileName), Error))
    return false;
  const auto Known = FFiles.find(ExpandFileName(FileName));
  TStamp Stamp;
  // A file whose size or time cannot be read is not known to be ours.
  return Known == FFiles.end() || !StampOf(FileName, Stamp) || !(Stamp == Known->second);
}

} // namespace quorvel
