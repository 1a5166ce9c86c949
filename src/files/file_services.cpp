/*
 * Wraps the C stdio and std::filesystem calls the program uses, keeping file names as UTF-8
 * strings converted to paths at each call, and turns failures into an EInOutError whose reason
 * comes from SystemErrorText. TFile owns one stdio handle: Open closes any previous one, records
 * the name and whether it writes, and Close or the destructor releases it. TByteFile reads and
 * seeks through that handle, throwing when nothing is open or data runs short.
 */
#include "files/file_services.h"

#include "files/errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvel {

namespace fs = std::filesystem;

std::filesystem::path ToPath(const std::string& FileName) {
  // The bytes are taken as UTF-8 code units and converted to the platform's native path encoding,
  // wide characters on Windows.
  return std::filesystem::path(std::u8string(FileName.begin(), FileName.end()));
}

std::string FromPath(const std::filesystem::path& Path) {
  const std::u8string Text = Path.u8string();
  return std::string(Text.begin(), Text.end());
}

namespace {

// Returns the index just past the last delimiter, 0 when there is none: for "a/b.txt" it is 2.
std::size_t NamePart(const std::string& FileName) {
  std::size_t Start = FileName.size();
  while (Start > 0 && !IsPathDelimiter(FileName[Start - 1]))
    --Start;
  return Start;
}

} // namespace

std::string SystemErrorText(int Error, bool Writing) {
  switch (Error) {
  case 0:
    // Error 0 means the call failed without setting errno, so only the direction is known.
    return Writing ? "Write error" : "Read error";
  case ENOENT:
    // When creating, the file itself need not exist: only a missing folder gives ENOENT.
    return Writing ? "Path not found" : "File not found";
  case ENOTDIR:
    return "Path not found";
  case EACCES:
  case EPERM:
    return "Access denied";
  case EISDIR:
    return "Is a folder, not a file";
  case ENOSPC:
    return "Disk full";
  case EROFS:
    return "Read-only file system";
  default:
    return std::strerror(Error);
  }
}

std::FILE* OpenFileHandle(const std::string& FileName, const char* Mode) {
#ifdef _WIN32
  const std::wstring WideMode(Mode, Mode + std::strlen(Mode));
  return _wfopen(ToPath(FileName).c_str(), WideMode.c_str());
#else
  return std::fopen(ToPath(FileName).c_str(), Mode);
#endif
}

bool SeekFileHandle(std::FILE* Handle, std::uint64_t Position) {
#ifdef _WIN32
  return _fseeki64(Handle, static_cast<__int64>(Position), SEEK_SET) == 0;
#else
  return fseeko(Handle, static_cast<off_t>(Position), SEEK_SET) == 0;
#endif
}

void RemoveFileQuietly(const std::string& FileName) {
  std::error_code Ignored;
  std::filesystem::remove(ToPath(FileName), Ignored);
}

bool IsPathDelimiter(char C) {
#ifdef _WIN32
  return C == '\\' || C == '/' || C == ':';
#else
  return C == '/';
#endif
}

bool FileExists(const std::string& FileName) {
  std::error_code Error;
  return !FileName.empty() && std::filesystem::is_regular_file(ToPath(FileName), Error);
}

std::string ExtractFileName(const std::string& FileName) {
  return FileName.substr(NamePart(FileName));
}

std::string ExtractFilePath(const std::string& FileName) {
  return FileName.substr(0, NamePart(FileName));
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
  const std::size_t Start = NamePart(FileName);
  const std::size_t Dot = FileName.rfind('.');
  // A dot inside a folder name is not an extension: "a.d/b" with ".txt" gives "a.d/b.txt".
  if (Dot == std::string::npos || Dot < Start)
    return FileName + Extension;
  return FileName.substr(0, Dot) + Extension;
}

std::string IntToHex(std::uint64_t Value, int Digits) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Text;
  do {
    // Digits are inserted from the low end; the do-while yields "0" for zero, and Digits only
    // pads, never truncates: 255 with 1 digit gives "FF".
    Text.insert(Text.begin(), Hex[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  if (int(Text.size()) < Digits)
    Text.insert(0, std::size_t(Digits) - Text.size(), '0');
  return Text;
}

std::string ExpandFileName(const std::string& FileName) {
  std::error_code Error;
  const auto Absolute = std::filesystem::absolute(ToPath(FileName), Error);
  return Error ? FileName : FromPath(Absolute.lexically_normal());
}

void SetCurrentDir(const std::string& Folder) {
  std::error_code Error;
  std::filesystem::current_path(ToPath(Folder), Error);
  if (Error)
    throw EInOutError(Folder, SystemErrorText(Error.value(), false));
}

std::string ExecutableFolder(const char* Argv0) {
  std::error_code Error;
  fs::path Program;
#ifdef _WIN32
  std::wstring Name(32768, L'\0');
  // The call returns the number of characters written, so resize trims the buffer to the name.
  Name.resize(GetModuleFileNameW(nullptr, Name.data(), DWORD(Name.size())));
  Program = Name;
#else
  Program = fs::read_symlink("/proc/self/exe", Error);
#endif
  // Falls back to argv[0] made absolute against the current folder when the platform query gives
  // nothing.
  if (Program.empty() || Error) {
    Error.clear();
    Program = fs::absolute(ToPath(Argv0 ? Argv0 : ""), Error);
  }
  return FromPath(Program.lexically_normal().parent_path());
}

std::string GetCurrentDir() {
  return FromPath(std::filesystem::current_path());
}

void EraseFile(const std::string& FileName) {
  std::error_code Error;
  // remove returns false without an error for a missing file, which is reported here as ENOENT.
  if (!std::filesystem::remove(ToPath(FileName), Error))
    throw EInOutError(FileName, SystemErrorText(Error ? Error.value() : ENOENT, false));
}

TFile::~TFile() {
  if (FHandle)
    std::fclose(FHandle);
}

void TFile::Open(const std::string& FileName, const char* Mode) {
  // Reopening closes the old handle first; a close failure throws before the new name is recorded.
  if (FHandle)
    Close();
  FFileName = FileName;
  // Any mode not starting with 'r' counts as writing, which selects the write-side wording of
  // errors.
  FWriting = Mode[0] != 'r';
  errno = 0;
  FHandle = OpenFileHandle(FileName, Mode);
  if (!FHandle) {
    const int Error = errno;
    std::error_code Ignored;
    // A folder is reported as EISDIR whatever errno said.
    Fail(std::filesystem::is_directory(ToPath(FileName), Ignored) ? EISDIR : Error);
  }
  if (Mode[0] == 'r') {
    // fopen opens a folder for reading on some systems; reading it then fails obscurely.
    std::error_code Error;
    if (std::filesystem::is_directory(ToPath(FileName), Error)) {
      std::fclose(FHandle);
      FHandle = nullptr;
      Fail(EISDIR);
    }
  }
}

void TFile::Close() {
  if (!FHandle)
    return;
  errno = 0;
  // ferror is read before fclose because the handle is invalid afterwards; an earlier stream error
  // and a failing final flush both throw.
  const bool Failed = std::ferror(FHandle) != 0;
  const int Result = std::fclose(FHandle);
  // The handle is cleared before any throw so the destructor does not close it a second time.
  FHandle = nullptr;
  if (Failed || Result != 0)
    Fail(errno);
}

void TFile::Fail(int Error) const {
  throw EInOutError(FFileName, SystemErrorText(Error, FWriting));
}

void TByteFile::BlockRead(void* Data, std::size_t Size) {
  if (!FHandle)
    throw EInOutError(FFileName, "File not open");
  errno = 0;
  // A zero size never calls fread and always succeeds.
  const std::size_t Got = Size == 0 ? 0 : std::fread(Data, 1, Size, FHandle);
  if (Got != Size) {
    if (std::ferror(FHandle))
      Fail(errno);
    // A short read without a stream error means the end of the file was reached.
    throw EInOutError(FFileName, "Read beyond end of file");
  }
}

void TByteFile::Seek(std::uint64_t Position) {
  if (!FHandle)
    throw EInOutError(FFileName, "File not open");
  errno = 0;
  if (!SeekFileHandle(FHandle, Position))
    Fail(errno);
}

} // namespace quorvel
