/*
 * Gives tests a fresh temporary folder that is removed with its contents, a guard that restores
 * the current folder, whole-file read and write helpers, and a small striped test bitmap.
 */
#include "support/test_files.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace quorvel::test {

TTempDir::TTempDir() {
  static std::atomic<unsigned> Counter{0};
  std::random_device Random;
  const auto Base = std::filesystem::temp_directory_path();
  for (;;) {
    // A random number plus a shared counter makes the name; create_directory returns false if it
    // already exists, so the loop retries.
    FPath = Base / ("quorvel-test-" + std::to_string(Random()) + "-" + std::to_string(++Counter));
    if (std::filesystem::create_directory(FPath))
      break;
  }
}

TTempDir::~TTempDir() {
  std::error_code Ignored;
  // Gives the owner full rights on the folder itself before removal, and the error code stops the
  // destructor throwing.
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, Ignored);
  std::filesystem::remove_all(FPath, Ignored);
}

TCurrentDirGuard::TCurrentDirGuard(const std::filesystem::path& Dir)
    : FOld(std::filesystem::current_path()) {
  std::filesystem::current_path(Dir);
}

TCurrentDirGuard::~TCurrentDirGuard() {
  std::error_code Ignored;
  std::filesystem::current_path(FOld, Ignored);
}

std::vector<unsigned char> ReadBytes(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In)
    throw std::runtime_error("cannot read " + FileName);
  // Reads to end of stream, so an empty file yields an empty vector.
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& FileName) {
  const auto Bytes = ReadBytes(FileName);
  return {Bytes.begin(), Bytes.end()};
}

void WriteBytes(const std::string& FileName, const std::vector<unsigned char>& Bytes) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  // Also catches a failed open, since writing to an unopened stream sets failbit.
  if (!Out)
    throw std::runtime_error("cannot write " + FileName);
}

TBitmap FiveColorRow() {
  const TColor Colors[8] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                            0x000000, 0x00FFFF, 0x000000, 0x000000};
  TBitmap Picture(16, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 16; ++X)
      Picture.SetPixel(X, Y, Colors[X / 2]);
  return Picture;
}

} // namespace quorvel::test
