#include "preview/png_file.h"

#include "platform/errors.h"
#include "support/test_files.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::TTempDir;

TEST(PngFile, KeepsEveryPixelsColour) {
  TTempDir Dir;
  TBitmap Picture(5, 3);
  const TColor Colors[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xFEDCBA};
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X)
      Picture.SetPixel(X, Y, Colors[(X + 5 * Y) % 7]);
  const std::string Name = Dir.File("picture_atari.png");
  SavePngFile(Picture, Name);

  QImage Loaded;
  ASSERT_TRUE(Loaded.load(QString::fromStdString(Name), "PNG"));
  ASSERT_EQ(Loaded.width(), 5);
  ASSERT_EQ(Loaded.height(), 3);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X) {
      const QRgb Pixel = Loaded.pixel(X, Y);
      const TColor Color =
          TColor(qRed(Pixel)) | TColor(qGreen(Pixel)) << 8 | TColor(qBlue(Pixel)) << 16;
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
    EXPECT_EQ(std::string(Error.what()), "Path not found: \"" + InMissingFolder + "\"");
  }

  const std::string Empty = Dir.File("empty_atari.png");
  EXPECT_THROW(SavePngFile(TBitmap(), Empty), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(Empty));
}

} // namespace
} // namespace quorvel
