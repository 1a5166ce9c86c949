#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// The one way the program writes a file: the whole content is made in memory first, then
// written under a temporary name beside the file and renamed into place. A file is therefore
// complete or not there: a failed write removes the partial copy, and a file of that name
// keeps its previous content. A device or other non-regular file (/dev/null, a pipe) is
// written in place, since nothing can stand beside it. Failures throw EInOutError naming the
// file and the reason.
void WriteWholeFile(const std::string& FileName, const void* Data, std::size_t Size);
void WriteWholeFile(const std::string& FileName, const std::vector<std::uint8_t>& Bytes);

// A file built in several steps between which other files are written, that appears under its
// name only when Commit is called: its bytes go to the temporary name beside it in the order
// they are given. Destroyed without Commit, it removes what it wrote and leaves the file of
// that name as it was.
class TStagedFile {
public:
  explicit TStagedFile(std::string FileName);
  ~TStagedFile();
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  // Appends bytes to the temporary file, creating it at the first call.
  void Append(const void* Data, std::size_t Size);
  void Append(const std::string& Text) { Append(Text.data(), Text.size()); }
  // Writes out what is still buffered and closes the temporary file, so that a write failing
  // on the way to the disk shows here; Commit then only puts the file in place.
  void Finish();
  // Puts the file in place; a file of that name is replaced.
  void Commit();

private:
  void Open();
  [[noreturn]] void Fail(int Error);

  std::string FFileName;
  std::string FTarget;
  std::string FTemporary;
  std::FILE* FHandle = nullptr;
  bool FInPlace = false;
  bool FFinished = false;
  bool FCommitted = false;
};

// For tests of the failure paths: when set, it is called before every block is written and may
// throw std::system_error with an errno value (ENOSPC, say) to make that write fail with it.
// Empty in the program.
using TWriteFault = std::function<void(const std::string& FileName)>;
void SetWriteFault(TWriteFault Fault);

// The process keeps running when a file grows past the size limit of its environment, so that
// the write fails with a message like any other instead of ending the process silently.
void IgnoreFileSizeSignal();

} // namespace quorvel
