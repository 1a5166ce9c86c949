#pragma once

#include "files/errors.h"
#include "files/file_services.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quorvel {

struct TCloseFile {
  void operator()(std::FILE* File) const { std::fclose(File); }
};
using TReadHandle = std::unique_ptr<std::FILE, TCloseFile>;

// Opens a file for reading, or throws EInOutError naming it and the reason. A pipe is opened
// too, and the opening waits for its writer.
inline TReadHandle OpenForReading(const std::string& FileName) {
  errno = 0;
  TReadHandle File(OpenFileHandle(FileName, "rb"));
  if (!File)
    throw EInOutError(FileName, SystemErrorText(errno, false));
  return File;
}

// Opens a regular file for reading without ever waiting: a pipe, a device or a folder put where
// a picture was expected is refused at once (EInOutError) instead of blocking until something
// writes to it. The check is made on the opened file itself, so a file swapped for a pipe in
// between cannot slip through.
inline TReadHandle OpenRegularForReading(const std::string& FileName) {
#ifdef _WIN32
  // The file system holds no pipes that an open could wait on.
  TReadHandle File = OpenForReading(FileName);
  struct _stat64 Status;
  if (_fstat64(_fileno(File.get()), &Status) != 0 || (Status.st_mode & _S_IFMT) != _S_IFREG)
    throw EInOutError(FileName, "Is a pipe or a device, not a file");
  return File;
#else
  errno = 0;
  const int Fd = open(ToPath(FileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0)
    throw EInOutError(FileName, SystemErrorText(errno, false));
  struct stat Status {};
  if (fstat(Fd, &Status) != 0 || !S_ISREG(Status.st_mode)) {
    const bool Folder = S_ISDIR(Status.st_mode);
    close(Fd);
    throw EInOutError(FileName, Folder ? SystemErrorText(EISDIR, false)
                                       : "Is a pipe or a device, not a file");
  }
  // Reads of a regular file never wait anyway; the flag goes so that reads behave as usual.
  fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  TReadHandle File(fdopen(Fd, "rb"));
  if (!File) {
    const int Error = errno;
    close(Fd);
    throw EInOutError(FileName, SystemErrorText(Error, false));
  }
  return File;
#endif
}

// The size of an open regular file, or false for anything else (a pipe, a device).
inline bool RegularFileSize(std::FILE* File, std::uint64_t* Size) {
#ifdef _WIN32
  struct _stat64 Status;
  if (_fstat64(_fileno(File), &Status) != 0 || (Status.st_mode & _S_IFMT) != _S_IFREG)
    return false;
#else
  struct stat Status;
  if (fstat(fileno(File), &Status) != 0 || !S_ISREG(Status.st_mode))
    return false;
#endif
  *Size = std::uint64_t(Status.st_size);
  return true;
}

} // namespace quorvel
