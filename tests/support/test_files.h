#pragma once

#include "image/bitmap.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }

private:
  std::filesystem::path FPath;
};

// Makes a folder the current folder and puts the old one back at the end of the scope.
class TCurrentDirGuard {
public:
  explicit TCurrentDirGuard(const std::filesystem::path& Dir);
  ~TCurrentDirGuard();

private:
  std::filesystem::path FOld;
};

std::vector<unsigned char> ReadBytes(const std::string& FileName);
std::string ReadText(const std::string& FileName);
void WriteBytes(const std::string& FileName, const std::vector<unsigned char>& Bytes);

// Five colours in a row of 16 x 8 pixels: every Atari pixel fits, the fifth colour through an
// inverse character.
TBitmap FiveColorRow();

} // namespace quorvel::test
