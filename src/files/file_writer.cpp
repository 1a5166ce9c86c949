/*
 * Writes files whole: the bytes go to a fresh temporary file beside the target, which is flushed,
 * closed and renamed over the target. A device or other non-regular target is written directly
 * instead. TStagedFile opens on the first Append or Finish, Finish closes and checks every
 * buffered write, and Commit copies the old permissions and renames. A failure closes the handle,
 * removes the temporary file and throws. A process-wide hook lets tests make a write fail before
 * each block.
 */
#include "files/file_writer.h"

#include "files/errors.h"
#include "files/file_services.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace quorvel {

namespace fs = std::filesystem;

namespace {

TWriteFault& WriteFault() {
  static TWriteFault Fault;
  return Fault;
}

std::string RandomTag() {
  std::random_device Random;
  // Eight hex digits from one random draw make a clash unlikely, and Open tries another name when
  // one happens.
  return IntToHex(Random(), 8);
}

// Where the bytes finally go: the file a link points at, so that the link stays a link.
std::string ResolveLink(const std::string& FileName) {
  std::error_code Error;
  // For a link, the bytes replace the target's content and the link stays; any error keeps the
  // name as given.
  if (!fs::is_symlink(ToPath(FileName), Error))
    return FileName;
  const fs::path Target = fs::weakly_canonical(ToPath(FileName), Error);
  return Error ? FileName : FromPath(Target);
}

// Creates the file for writing, failing with EEXIST where one is: a temporary name that happens
// to exist is never taken over.
std::FILE* CreateNewFile(const std::string& FileName) {
#ifdef _WIN32
  // The C runtime mingw links (msvcrt) has no "x" mode for fopen.
  const int Descriptor = _wopen(ToPath(FileName).c_str(),
                                _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (Descriptor < 0)
    return nullptr;
  std::FILE* Handle = _fdopen(Descriptor, "wb");
  if (!Handle) {
    const int Error = errno;
    _close(Descriptor);
    errno = Error;
  }
  return Handle;
#else
  // The "x" mode makes the open fail with EEXIST when the name is taken.
  return OpenFileHandle(FileName, "wbx");
#endif
}

} // namespace

void SetWriteFault(TWriteFault Fault) {
  WriteFault() = std::move(Fault);
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

TStagedFile::TStagedFile(std::string FileName)
    : FFileName(std::move(FileName)), FTarget(ResolveLink(FFileName)) {}

TStagedFile::~TStagedFile() {
  if (FHandle)
    std::fclose(FHandle);
  // An uncommitted temporary file is removed; a file written in place cannot be taken back and is
  // left as it is.
  if (!FCommitted && !FInPlace && !FTemporary.empty())
    RemoveFileQuietly(FTemporary);
}

void TStagedFile::Fail(int Error) {
  if (FHandle)
    std::fclose(FHandle);
  FHandle = nullptr;
  if (!FInPlace && !FTemporary.empty())
    RemoveFileQuietly(FTemporary);
  FTemporary.clear();
  throw EInOutError(FFileName, SystemErrorText(Error, true));
}

void TStagedFile::Open() {
  std::error_code Ignored;
  const fs::file_status Status = fs::status(ToPath(FTarget), Ignored);
  if (fs::is_directory(Status))
    Fail(EISDIR);
  // A target that exists but is not a regular file is written directly, since renaming over it
  // would swap the device for a plain file.
  FInPlace = fs::exists(Status) && !fs::is_regular_file(Status);
  for (int Attempt = 0; !FHandle; ++Attempt) {
    FTemporary = FInPlace ? FTarget : FTarget + "." + RandomTag() + ".part";
    errno = 0;
    FHandle = FInPlace ? OpenFileHandle(FTemporary, "wb") : CreateNewFile(FTemporary);
    if (!FHandle) {
      const int Error = errno;
      // Only a name clash on a temporary file is retried, for at most 101 tries; any other error,
      // or any error in place, fails at once.
      if (Error != EEXIST || FInPlace || Attempt == 100) {
        FTemporary.clear();
        Fail(Error);
      }
    }
  }
}

void TStagedFile::Append(const void* Data, std::size_t Size) {
  // Writing after Finish or Commit is refused because the handle is already closed.
  if (FCommitted || FFinished)
    throw EInOutError(FFileName, "File already written");
  if (!FHandle)
    Open();
  if (WriteFault()) {
    try {
      WriteFault()(FFileName);
    } catch (const std::system_error& Error) {
      Fail(Error.code().value());
    }
  }
  errno = 0;
  if (Size != 0 && std::fwrite(Data, 1, Size, FHandle) != Size)
    Fail(errno);
}

void TStagedFile::Finish() {
  if (FFinished)
    return;
  if (!FHandle)
    Open();
  errno = 0;
  // fflush pushes out the buffer, and ferror catches a failure hidden by an earlier buffered
  // write; errno is kept before fclose can change it.
  const bool Failed = std::fflush(FHandle) != 0 || std::ferror(FHandle) != 0;
  int Error = errno;
  const int Closed = std::fclose(FHandle);
  FHandle = nullptr;
  // The close's errno is used only when the flush went well, so the first failure's reason is the
  // one reported.
  if (Closed != 0 && !Failed)
    Error = errno;
  if (Failed || Closed != 0)
    Fail(Error);
  FFinished = true;
}

void TStagedFile::Commit() {
  Finish();
  if (!FInPlace) {
    std::error_code Code;
    // A file that is replaced keeps who may read and write it.
    const fs::file_status Old = fs::status(ToPath(FTarget), Code);
    // Permissions are copied only from an existing regular file; otherwise the new file keeps
    // those it was created with.
    if (!Code && fs::is_regular_file(Old))
      fs::permissions(ToPath(FTemporary), Old.permissions(), Code);
    // The rename replaces the target in one step; if it fails, Fail removes the temporary file and
    // the old file stays.
    fs::rename(ToPath(FTemporary), ToPath(FTarget), Code);
    if (Code)
      Fail(Code.value());
  }
  FCommitted = true;
}

void WriteWholeFile(const std::string& FileName, const void* Data, std::size_t Size) {
  TStagedFile File(FileName);
  File.Append(Data, Size);
  File.Commit();
}

void WriteWholeFile(const std::string& FileName, const std::vector<std::uint8_t>& Bytes) {
  WriteWholeFile(FileName, Bytes.data(), Bytes.size());
}

} // namespace quorvel
