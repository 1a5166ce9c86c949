#pragma once

#include "platform/errors.h"
#include "platform/file_services.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace quorvel {

struct TCloseFile {
  void operator()(std::FILE* File) const { std::fclose(File); }
};
using TReadHandle = std::unique_ptr<std::FILE, TCloseFile>;

// Opens a file for reading, or throws EInOutError naming it and the reason.
inline TReadHandle OpenForReading(const std::string& FileName) {
  errno = 0;
  TReadHandle File(OpenFileHandle(FileName, "rb"));
  if (!File)
    throw EInOutError(FileName, SystemErrorText(errno, false));
  return File;
}

} // namespace quorvel
