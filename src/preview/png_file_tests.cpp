/*
 * Checks SavePngFile by reading its output back through libpng's simplified reader. One test
 * compares every pixel's colour after a round trip. One checks the error text for a missing
 * folder, and that an empty bitmap leaves no file. One injects a disk-full fault into the file
 * writer and checks that the file saved before is left byte for byte. Each test works in its own
 * temporary folder.
 */
#include "preview/png_file.h"

#include "files/errors.h"
#include "files/file_writer.h"
#include "support/test_files.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::TTempDir;

// The file as a reader of PNG files sees it, as 8-bit RGB: empty when it cannot be read.
struct TLoadedPng {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;
};

// Asking for PNG_FORMAT_RGB makes libpng convert whatever the file holds to three bytes per pixel,
// so PNG_IMAGE_SIZE gives width times height times 3. If either step fails, the zero-sized result
// comes back, and the size assertions catch it.
TLoadedPng LoadPng(const std::string& Name) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  TLoadedPng Loaded;
  if (!png_image_begin_read_from_file(&Image, Name.c_str()))
    return Loaded;
  Image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> Rgb(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Rgb.data(), 0, nullptr))
    return Loaded;
  Loaded.Width = int(Image.width);
  Loaded.Height = int(Image.height);
  Loaded.Rgb = std::move(Rgb);
  return Loaded;
}

TEST(PngFile, KeepsEveryPixelsColour) {
  TTempDir Dir;
  TBitmap Picture(5, 3);
  // Seven colours over fifteen pixels, picked by (X + 5Y) mod 7, so the pattern shifts from row to
  // row; for example pixel (2, 1) takes Colors[0], black.
  const TColor Colors[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xFEDCBA};
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X)
      Picture.SetPixel(X, Y, Colors[(X + 5 * Y) % 7]);
  const std::string Name = Dir.File("picture_atari.png");
  SavePngFile(Picture, Name);

  const TLoadedPng Loaded = LoadPng(Name);
  ASSERT_EQ(Loaded.Width, 5);
  ASSERT_EQ(Loaded.Height, 3);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X) {
      const std::uint8_t* Pixel = Loaded.Rgb.data() + 3 * (5 * Y + X);
      // Rebuilds the TColor with red in the low byte, reversing the byte order SavePngFile writes.
      const TColor Color = TColor(Pixel[0]) | TColor(Pixel[1]) << 8 | TColor(Pixel[2]) << 16;
      EXPECT_EQ(Color, Picture.Pixel(X, Y)) << X << ", " << Y;
    }
}

TEST(PngFile, FailsNamingTheFileAndLeavesNothingBehind) {
  TTempDir Dir;
  const std::string InMissingFolder = Dir.File("missing/picture_atari.png");
  try {
    SavePngFile(TBitmap(4, 4), InMissingFolder);
    FAIL() << "no error";
  } catch (const EInOutError& Error) {
    // The missing folder only fails at writing, after encoding has succeeded, and the message
    // carries the full path.
    EXPECT_EQ(std::string(Error.what()), "Path not found: \"" + InMissingFolder + "\"");
  }

  const std::string Empty = Dir.File("empty_atari.png");
  // An empty bitmap is rejected before any file is opened, so nothing may exist under that name
  // afterwards.
  EXPECT_THROW(SavePngFile(TBitmap(), Empty), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(Empty));
}

// A full disk while the file is written keeps the preview saved before.
TEST(PngFile, FailedWriteKeepsThePreviousFile) {
  TTempDir Dir;
  const std::string Name = Dir.File("picture_atari.png");
  SavePngFile(TBitmap(4, 4), Name);
  const auto Before = test::ReadBytes(Name);
  // Until the fault is cleared below, every write through the file writer throws ENOSPC, which the
  // test expects to arrive as a "Disk full" EInOutError.
  SetWriteFault(
      [](const std::string&) { throw std::system_error(ENOSPC, std::generic_category()); });
  try {
    SavePngFile(TBitmap(8, 8), Name);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(std::string(Error.what()), "Disk full: \"" + Name + "\"");
  }
  SetWriteFault(nullptr);
  EXPECT_EQ(test::ReadBytes(Name), Before);
  // Exactly one entry in the folder shows that no temporary file was left beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

} // namespace
} // namespace quorvel
