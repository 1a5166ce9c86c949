/*
 * Stamps a file from stat and, on each poll, reports a file whose stamp has held still for Settle
 * since it last changed and was not converted yet. Any change restarts the wait.
 */
#include "platform/file_watch.h"

#include <sys/stat.h>

namespace quorvel {

TFileStamp StampFile(const std::string& FileName) {
  struct stat Status;
  if (stat(FileName.c_str(), &Status) != 0)
    return {};
  TFileStamp Stamp;
  Stamp.Exists = true;
  Stamp.Special = !S_ISREG(Status.st_mode);
  Stamp.Id = std::uint64_t(Status.st_ino);
  Stamp.Size = std::uint64_t(Status.st_size);
  // Nanoseconds since the epoch; for example 2 s and 5 ns give 2000000005.
  Stamp.Modified = std::int64_t(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec;
  Stamp.Changed = std::int64_t(Status.st_ctim.tv_sec) * 1000000000 + Status.st_ctim.tv_nsec;
  return Stamp;
}

TFileWatch::TFileWatch(std::string FileName, TTime Now, TReadable Readable, TStamper Stamper)
    : FFileName(std::move(FileName)), FReadable(std::move(Readable)), FStamper(std::move(Stamper)) {
  // The starting file counts as converted, so only later changes are reported.
  FConverted = FStamper(FFileName);
  FSeen = FConverted;
  FSeenSince = Now;
}

bool TFileWatch::Poll(TTime Now) {
  const TFileStamp Stamp = FStamper(FFileName);
  if (!(Stamp == FSeen)) {
    FSeen = Stamp;
    FSeenSince = Now;
    return false;
  }
  if (!Stamp.Exists || Stamp.Special || Stamp == FConverted || Now - FSeenSince < Settle)
    return false;
  // An unreadable file waits until GiveUp, then is reported anyway.
  if (!FReadable(FFileName) && Now - FSeenSince < GiveUp)
    return false;
  FConverted = Stamp;
  return true;
}

} // namespace quorvel
