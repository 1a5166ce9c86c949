#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvel {

// File names are UTF-8 strings. The name rules follow the target platform: on Windows a file
// name part starts after the last "\", "/" or drive colon, elsewhere after the last "/".
bool IsPathDelimiter(char C);
std::filesystem::path ToPath(const std::string& FileName);
std::string FromPath(const std::filesystem::path& Path);
bool FileExists(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);
// The folder part, with its trailing delimiter; empty for a bare file name.
std::string ExtractFilePath(const std::string& FileName);
// Replaces the text from the last "." of the file name part, or appends when it has none.
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension);
// Upper-case hexadecimal, padded with "0" to at least Digits digits.
std::string IntToHex(std::uint64_t Value, int Digits);
// Absolute form of a file name, without resolving links.
std::string ExpandFileName(const std::string& FileName);
void SetCurrentDir(const std::string& Folder);
// The folder of the running program's executable file; Argv0, the name the program was started
// by, serves where the system cannot tell.
std::string ExecutableFolder(const char* Argv0);
std::string GetCurrentDir();

void EraseFile(const std::string& FileName);
// Removes a file where one is, ignoring every failure: for clearing away a failed write.
void RemoveFileQuietly(const std::string& FileName);

// The run time's wording of a system error where there is one, the system's text otherwise.
// Writing tells a missing folder (when creating) from a missing file (when reading).
std::string SystemErrorText(int Error, bool Writing);
// fopen for UTF-8 file names on every platform; errno tells why it failed.
std::FILE* OpenFileHandle(const std::string& FileName, const char* Mode);
// Positions a handle at a byte offset beyond 2 GiB too; false with errno set when it failed.
bool SeekFileHandle(std::FILE* Handle, std::uint64_t Position);

// Every operation below checks its outcome and throws EInOutError naming the file.
class TFile {
public:
  TFile() = default;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  ~TFile();

  bool IsOpen() const { return FHandle != nullptr; }
  const std::string& FileName() const { return FFileName; }
  // Closes and reports any write that failed on the way to the disk.
  void Close();

protected:
  void Open(const std::string& FileName, const char* Mode);
  [[noreturn]] void Fail(int Error) const;
  std::FILE* FHandle = nullptr;
  std::string FFileName;
  bool FWriting = false;
};

// A file of bytes, read in blocks of an exact size. Files are written only through
// files/file_writer.h, whole or not at all.
class TByteFile : public TFile {
public:
  void Reset(const std::string& FileName) { Open(FileName, "rb"); }
  // Reads exactly Size bytes; fewer is "Read beyond end of file".
  void BlockRead(void* Data, std::size_t Size);
  void Seek(std::uint64_t Position);
};

} // namespace quorvel
