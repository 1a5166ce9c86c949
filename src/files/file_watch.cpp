/*
 * Takes a stamp of a file from the system, holding its existence, identity, size and nanosecond
 * times. Successive stamps then decide when a watched file has been saved and has settled.
 * TFileWatch compares each poll's stamp with the last one seen and the last one converted. Any
 * difference restarts the settle clock, and a conversion is reported only once the stamp has held
 * still.
 */
#include "files/file_watch.h"

#ifdef _WIN32
#include "files/file_services.h"

#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quorvel {

#ifdef _WIN32
// Windows's stat has neither a file number nor sub-second times: the file's own information has.
TFileStamp StampFile(const std::string& FileName) {
  const HANDLE File = CreateFileW(ToPath(FileName).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A file that is missing or cannot be opened gives the default stamp with Exists false, which
  // compares equal to every other such stamp.
  if (File == INVALID_HANDLE_VALUE)
    return {};
  BY_HANDLE_FILE_INFORMATION Information;
  const bool Known = GetFileInformationByHandle(File, &Information) != 0;
  CloseHandle(File);
  if (!Known)
    return {};
  const auto Join = [](DWORD High, DWORD Low) { return (std::uint64_t(High) << 32) | Low; };
  TFileStamp Stamp;
  Stamp.Exists = true;
  Stamp.Id = Join(Information.nFileIndexHigh, Information.nFileIndexLow);
  Stamp.Size = Join(Information.nFileSizeHigh, Information.nFileSizeLow);
  // In units of 100 ns.
  Stamp.Modified = std::int64_t(Join(Information.ftLastWriteTime.dwHighDateTime,
                                     Information.ftLastWriteTime.dwLowDateTime)) *
                   100;
  return Stamp;
}
#else
TFileStamp StampFile(const std::string& FileName) {
  struct stat Status;
  if (stat(FileName.c_str(), &Status) != 0)
    return {};
  TFileStamp Stamp;
  Stamp.Exists = true;
  // Anything but a regular file is marked Special, so the watch never tries to read it.
  Stamp.Special = !S_ISREG(Status.st_mode);
  Stamp.Id = std::uint64_t(Status.st_ino);
  Stamp.Size = std::uint64_t(Status.st_size);
  Stamp.Modified = std::int64_t(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec;
  // The status-change time is included so that a change of permissions alone alters the stamp.
  Stamp.Changed = std::int64_t(Status.st_ctim.tv_sec) * 1000000000 + Status.st_ctim.tv_nsec;
  return Stamp;
}
#endif

TFileWatch::TFileWatch(std::string FileName, TTime Now, TReadable Readable, TStamper Stamper)
    : FFileName(std::move(FileName)), FReadable(std::move(Readable)), FStamper(std::move(Stamper)) {
  // The stamp taken at construction counts as converted, so a file nobody touches never triggers.
  FConverted = FStamper(FFileName);
  FSeen = FConverted;
  FSeenSince = Now;
}

bool TFileWatch::Poll(TTime Now) {
  const TFileStamp Stamp = FStamper(FFileName);
  // Any difference restarts the settle clock, and that poll never converts.
  if (!(Stamp == FSeen)) {
    FSeen = Stamp;
    FSeenSince = Now;
    return false;
  }
  if (!Stamp.Exists || Stamp.Special || Stamp == FConverted || Now - FSeenSince < Settle)
    return false;
  // An unreadable file is waited for until its stamp has held still for GiveUp, and is then
  // converted once so that its error reaches the user.
  if (!FReadable(FFileName) && Now - FSeenSince < GiveUp)
    return false;
  // Recording the converted stamp stops the same state from converting again.
  FConverted = Stamp;
  return true;
}

} // namespace quorvel
