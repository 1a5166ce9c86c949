/*
 * Tests for the bitmap loader and saver. Each test writes bytes into a temporary directory and
 * goes through the public load or save function. It then compares pixels with a TBitmap built by
 * hand, or checks the exception type and a word of its message. The loader tests cover the
 * decodable variants, RLE streams that stop early or run past the right edge, damaged files, pipes
 * and unreadable paths. The saver tests cover round trips, the exact byte layout, pictures without
 * pixels, replacing an existing file and what a failed save leaves behind.
 */
#include "image/bitmap_file.h"

#include "files/errors.h"
#include "support/bitmap_writer.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

using namespace test;

// Every variant is written to the same file name in turn, so one temporary file is reused across
// the loop.
TEST(LoadBitmapFile, EveryVariantGivesTheSameColours) {
  TTempDir Dir;
  for (const TVariant& V : Variants) {
    SCOPED_TRACE(V.Name);
    const std::string Name = Dir.File("variant.bmp");
    WriteBytes(Name, VariantFile(V));
    const TBitmap Loaded = LoadBitmapFile(Name);
    EXPECT_TRUE(Loaded == Picture(ColorCountFor(V)));
  }
}

// Entry 0 is not black, so that pixels left at colour 0 cannot pass for untouched ones.
const std::vector<TColor> RlePalette = {0x808000, 0x0000FF, 0x00FF00};

// A 4 x 2 RLE8 picture with the given stream.
TBytes Rle8File(const TBytes& Stream) {
  return BitmapFile({.BitCount = 8, .Compression = RLE8}, 4, 2, RlePalette, Stream);
}

TEST(LoadBitmapFile, RleStreamsThatStopEarly) {
  // Pixels a stream skips show colour 0 of the table; a stream that drew the last pixel may
  // end without its end-of-bitmap marker.
  const TColor K = RlePalette[0], A = RlePalette[1], B = RlePalette[2];
  struct TCase {
    const char* Name;
    TBytes Stream;
    std::array<TColor, 8> Expected; // top line, then bottom line
  } Cases[] = {
      {"move and early end", {2, 1, 0, 2, 1, 1, 1, 2, 0, 1}, {K, K, K, B, A, A, K, K}},
      {"empty lines", {0, 0, 0, 0}, {K, K, K, K, K, K, K, K}},
      {"no end marker after the last pixel",
       {4, 1, 0, 0, 0, 4, 1, 2, 2, 1},
       {A, B, B, A, A, A, A, A}},
  };
  TTempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteBytes(Dir.File("rle.bmp"), Rle8File(Case.Stream));
    const TBitmap Loaded = LoadBitmapFile(Dir.File("rle.bmp"));
    TBitmap Expected(4, 2);
    // Row 0 of the TBitmap is the top line, so the first four expected colours go to Y 0, while
    // the stream's first line lands on Y 1.
    for (int I = 0; I < 8; ++I)
      Expected.SetPixel(I % 4, I / 4, Case.Expected[I]);
    EXPECT_TRUE(Loaded == Expected);
  }
}

// Writers that code whole words of pixels let a line's last run pass the right edge; the
// pixels beyond it are dropped and the stream goes on as written.
TEST(LoadBitmapFile, RleRunsPastTheRightEdgeAreClipped) {
  const TColor K = RlePalette[0], A = RlePalette[1], B = RlePalette[2];
  // Traced for "runs after a clipped one": (2, 1) and (5, 2) give A A B B on the bottom line with
  // X at 4, so (3, 1) shows no pixels; after (0, 0) the top line gets B from (1, 2). In "move down
  // after a clipped run" the move (0, 2, 0, 1) passes the range check because DX 0 equals Width
  // minus X, and the run after it is dropped at X 4.
  struct TCase {
    const char* Name;
    bool Rle4;
    int Width;
    TBytes Stream;
    std::vector<TColor> Expected; // top line, then bottom line
  } Cases[] = {
      {"run past the edge, then the next line",
       false,
       4,
       {3, 1, 2, 2, 0, 0, 4, 1, 0, 1},
       {A, A, A, A, A, A, A, B}},
      {"literal past the edge",
       false,
       4,
       {0, 5, 1, 2, 1, 2, 1, 0, 0, 0, 0, 1},
       {K, K, K, K, A, B, A, B}},
      {"runs after a clipped one on the same line are dropped",
       false,
       4,
       {2, 1, 5, 2, 3, 1, 0, 0, 1, 2, 0, 1},
       {B, K, K, K, A, A, B, B}},
      {"clipped run on the last line needs no end marker",
       false,
       4,
       {4, 1, 0, 0, 6, 2},
       {B, B, B, B, A, A, A, A}},
      {"move down after a clipped run",
       false,
       4,
       {5, 1, 0, 2, 0, 1, 1, 2, 0, 1},
       {K, K, K, K, A, A, A, A}},
      {"RLE4 run past the edge", true, 4, {5, 0x12, 0, 0, 0, 1}, {K, K, K, K, A, B, A, B}},
      {"RLE4 literal past the edge",
       true,
       4,
       {0, 7, 0x12, 0x21, 0x12, 0x10, 0, 0, 0, 1},
       {K, K, K, K, A, B, B, A}},
      {"RLE4 odd width padded to whole words",
       true,
       3,
       {4, 0x11, 0, 0, 4, 0x22, 0, 1},
       {B, B, B, A, A, A}},
      {"RLE8 odd width padded to whole words",
       false,
       3,
       {0, 4, 1, 2, 1, 2, 0, 0, 4, 2, 0, 1},
       {B, B, B, A, B, A}},
  };
  // Width differs per case, so the file and the expected bitmap are both sized from Case.Width
  // rather than the fixed 4 x 2 of Rle8File.
  TTempDir Dir;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TVariant Kind{.BitCount = Case.Rle4 ? 4 : 8, .Compression = Case.Rle4 ? RLE4 : RLE8};
    WriteBytes(Dir.File("rle.bmp"), BitmapFile(Kind, Case.Width, 2, RlePalette, Case.Stream));
    const TBitmap Loaded = LoadBitmapFile(Dir.File("rle.bmp"));
    TBitmap Expected(Case.Width, 2);
    for (int I = 0; I < 2 * Case.Width; ++I)
      Expected.SetPixel(I % Case.Width, I / Case.Width, Case.Expected[I]);
    EXPECT_TRUE(Loaded == Expected);
  }
}

// Files that ImageMagick writes with "-type Palette -compress RLE BMP3:" from a picture of
// alternating runs and single pixels: its lines are coded in whole words of four pixels.
TEST(LoadBitmapFile, ReadsImageMagickRleFilesOfOddAndEvenWidth) {
  const TColor Colors[] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0xFFFF00};
  for (const int Width : {6, 7}) {
    SCOPED_TRACE(Width);
    TBitmap Expected(Width, 4);
    for (int Y = 0; Y < 4; ++Y)
      for (int X = 0; X < Width; ++X)
        Expected.SetPixel(X, Y, Colors[(Y % 2 == 0 ? X * 3 + Y : X / 3 + Y) % 5]);
    const std::string Name =
        std::string(QUORVEL_TESTDATA) + "/imagemagick_rle8_" + std::to_string(Width) + "x4.bmp";
    EXPECT_TRUE(LoadBitmapFile(Name) == Expected);
  }
}

TEST(LoadBitmapFile, RefusesDamagedFiles) {
  const TBytes Bmp24 = VariantFile({});
  const TBytes Bmp8 = VariantFile({.BitCount = 8});
  const TBytes Short8 = VariantFile({.BitCount = 8, .ShortTable = true});
  const TBytes Fields = VariantFile(Variants[6]);
  const TBytes Rle8 = VariantFile({.BitCount = 8, .Compression = RLE8});
  // Each lambda takes its bytes by value, so every case damages its own copy of the reference
  // file.
  auto Cut = [](TBytes B, std::size_t Size) {
    B.resize(Size);
    return B;
  };
  auto With32 = [](TBytes B, std::size_t At, std::uint32_t V) {
    Set32(B, At, V);
    return B;
  };
  // Traced: "cut at the pixel data" leaves 54 bytes, so offset 54 is not below Size. "absurd
  // height" negates INT32_MIN in 64 bits to 2147483648 before the size check. "two planes" writes
  // one 32-bit value over both 16-bit fields at 26 and 28, keeping 24 bits per pixel. "broken
  // green mask" 0x0660 shifts to 0x33, and 0x33 & 0x34 is not zero, so its bits are no single run.
  struct TCase {
    const char* Name;
    TBytes File;
    const char* Reason; // a word the message must hold, to show the right check spoke
  } Cases[] = {
      {"empty file", {}, "empty"},
      {"not a bitmap",
       {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "signature"},
      {"cut inside the file header", Cut(Bmp24, 10), "file header truncated"},
      {"cut inside the info header", Cut(Bmp24, 30), "info header truncated"},
      {"cut inside the colour masks", Cut(Fields, 14 + 40 + 6), "masks truncated"},
      {"cut inside the colour table", Cut(Bmp8, 14 + 40 + 100), "colour table truncated"},
      {"cut inside the pixel data", Cut(Bmp24, Bmp24.size() - 5), "pixel data truncated"},
      {"cut at the pixel data", Cut(Bmp24, 54), "past the end"},
      {"zero width", With32(Bmp24, 18, 0), "no pixels"},
      {"negative width", With32(Bmp24, 18, std::uint32_t(-13)), "no pixels"},
      {"zero height", With32(Bmp24, 22, 0), "no pixels"},
      {"absurd width", With32(Bmp24, 18, 100000), "too large"},
      {"absurd height", With32(Bmp24, 22, std::uint32_t(INT32_MIN)), "too large"},
      {"absurd pixel count", With32(With32(Bmp24, 18, 20000), 22, 20000), "too large"},
      {"two planes", With32(Bmp24, 26, 2 | 24 << 16), "planes"},
      {"unknown header size", With32(Bmp24, 14, 41), "header size"},
      {"7 bits per pixel", With32(Bmp24, 28, 7), "not a supported"},
      {"JPEG inside", With32(Bmp24, 30, 4), "not a supported"},
      {"RLE8 on 24 bits", With32(Bmp24, 30, RLE8), "not a supported"},
      {"top-down RLE", With32(Rle8, 22, std::uint32_t(-7)), "top-down"},
      {"pixel offset past the end", With32(Bmp24, 10, Bmp24.size() + 100), "past the end"},
      {"pixel offset inside the colour table", With32(Bmp8, 10, 100), "inside the headers"},
      {"colour table too large", With32(Bmp8, 46, 300), "too large for 8 bits"},
      {"index outside a short colour table", With32(Short8, 46, 2), "outside the colour table"},
      {"zero red mask", With32(Fields, 54, 0), "red mask"},
      {"broken green mask", With32(Fields, 58, 0x0660), "green mask"},
      {"blue mask beyond 16 bits", With32(Fields, 62, 0x1F0000), "blue mask"},
      {"RLE without end marker", Rle8File({4, 1, 0, 0, 2, 1}), "end-of-bitmap"},
      {"RLE stream cut inside a literal run", Rle8File({0, 4, 1, 1}), "end-of-bitmap"},
      {"RLE stream cut inside a move", Rle8File({0, 2, 1}), "end-of-bitmap"},
      {"RLE move past the right edge after a clipped run", Rle8File({5, 1, 0, 2, 1, 0, 0, 1}),
       "leaves the picture"},
      {"RLE stream ending after a clipped run", Rle8File({5, 1}), "end-of-bitmap"},
      {"RLE4 index outside the table before the edge",
       BitmapFile({.BitCount = 4, .Compression = RLE4, .ShortTable = true}, 4, 2, {0, 1},
                  {6, 0x12, 0, 1}),
       "outside the colour table"},
      {"RLE move above the picture", Rle8File({0, 2, 0, 2, 0, 1}), "leaves the picture"},
      {"RLE move past the right edge", Rle8File({3, 1, 0, 2, 2, 0, 0, 1}), "leaves the picture"},
      {"RLE index outside the table",
       BitmapFile({.BitCount = 8, .Compression = RLE8, .ShortTable = true}, 4, 2, {0, 1},
                  {4, 1, 0, 0, 4, 2, 0, 1}),
       "outside the colour table"},
  };
  TTempDir Dir;
  const std::string Name = Dir.File("broken.bmp");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteBytes(Name, Case.File);
    // Only EInvalidGraphic is caught, so an EInOutError or any other exception escapes and fails
    // the test.
    try {
      LoadBitmapFile(Name);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.FileName(), Name);
      // The file name must appear in what() as well as in FileName().
      EXPECT_NE(std::string(E.what()).find(Name), std::string::npos) << E.what();
      EXPECT_NE(std::string(E.what()).find(Case.Reason), std::string::npos) << E.what();
    }
  }
}

// Named pipes and file size limits are POSIX's: the Windows build runs the rest.
#ifndef _WIN32
// A pipe has no size to check the headers against: it is read as it comes, and what does not
// start as a bitmap is refused without reading on (the writer then finds the pipe closed).
TEST(LoadBitmapFile, ReadsFromAPipe) {
  // With SIGPIPE ignored, writing to a pipe whose reader has gone fails with an error instead of
  // ending the test process; the old handler is put back at the end.
  const auto OldHandler = std::signal(SIGPIPE, SIG_IGN);
  TTempDir Dir;
  const std::string Fifo = Dir.File("pipe.bmp");
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  struct TCase {
    const char* Name;
    TBytes Bytes;
    bool Loads;
  } Cases[] = {
      {"a bitmap", VariantFile({.BitCount = 8, .Compression = RLE8}), true},
      {"64 MiB of zeros", TBytes(std::size_t(64) << 20, 0), false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new writer thread per case opens the fifo; its open waits until the loader opens the
    // reading end.
    std::thread Writer([&] {
      if (std::FILE* Out = std::fopen(Fifo.c_str(), "wb")) {
        std::fwrite(Case.Bytes.data(), 1, Case.Bytes.size(), Out);
        std::fclose(Out);
      }
    });
    if (Case.Loads) {
      EXPECT_TRUE(LoadBitmapFile(Fifo) == Picture(8));
    } else {
      // "64 MiB of zeros" is far more than a pipe holds at once: the loader stops after the first
      // HeadBytes bytes fail the "BM" check, and the writer's remaining writes fail.
      try {
        LoadBitmapFile(Fifo);
        ADD_FAILURE() << "loaded";
      } catch (const EInvalidGraphic& E) {
        EXPECT_NE(std::string(E.what()).find("signature"), std::string::npos) << E.what();
      }
    }
    // Joined only after the load, because the writer may stay blocked until the loader has read or
    // closed the pipe.
    Writer.join();
  }
  std::signal(SIGPIPE, OldHandler);
}
#endif

TEST(LoadBitmapFile, UnreadableFilesAreInputOutputErrors) {
  TTempDir Dir;
  const std::string Missing = Dir.File("missing.bmp");
  try {
    LoadBitmapFile(Missing);
    ADD_FAILURE() << "loaded";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.FileName(), Missing);
    EXPECT_EQ(E.Reason(), "File not found");
  }
  // A directory passed as the file name must fail as an input/output error, not as an invalid
  // graphic.
  EXPECT_THROW(LoadBitmapFile(Dir.Path().string()), EInOutError);
}

// A seeded generator gives each size the same picture on every run; the mask keeps each colour
// within 24 bits.
TBitmap RandomPicture(int Width, int Height, unsigned Seed) {
  std::mt19937 Random(Seed);
  TBitmap Bitmap(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Bitmap.SetPixel(X, Y, Random() & 0xFFFFFF);
  return Bitmap;
}

TEST(SaveBitmapFile, RoundTripKeepsEveryColour) {
  const std::pair<int, int> Sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 4}, {4, 5}, {384, 240}};
  TTempDir Dir;
  for (const auto& [Width, Height] : Sizes) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    const TBitmap Original = RandomPicture(Width, Height, Width * 1000 + Height);
    const std::string Name = Dir.File("round.bmp");
    SaveBitmapFile(Original, Name);
    // 54 header bytes plus rows padded to 4 bytes: width 5 takes 15 bytes per row, padded to 16,
    // so 5 x 4 gives 54 + 64 = 118.
    EXPECT_EQ(std::filesystem::file_size(Name), 54 + std::size_t((Width * 3 + 3) / 4 * 4) * Height);
    const TBitmap Loaded = LoadBitmapFile(Name);
    EXPECT_TRUE(Loaded == Original);
  }
}

TEST(SaveBitmapFile, WritesABottomUp24BitFile) {
  TBitmap Bitmap(1, 2);
  Bitmap.SetPixel(0, 0, 0x112233);
  Bitmap.SetPixel(0, 1, 0x445566);
  TTempDir Dir;
  // The expected 62 bytes are 54 header bytes plus two rows of 3 pixel bytes, each padded to 4.
  // Each colour is written high byte first, so 0x445566 appears as 0x44, 0x55, 0x66, and line Y 1
  // comes first.
  SaveBitmapFile(Bitmap, Dir.File("two.bmp"));
  // clang-format off
  const TBytes Expected = {
      'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header, pixels at 54
      40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,            // header size, width, height
      1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,            // planes, bits, no compression, 8 bytes
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // resolution, colours
      0x44, 0x55, 0x66, 0, 0x11, 0x22, 0x33, 0};      // bottom line first, rows padded
  // clang-format on
  EXPECT_EQ(ReadBytes(Dir.File("two.bmp")), Expected);
}

TEST(SaveBitmapFile, BitmapWithoutPixelsGivesAnEmptyFile) {
  TTempDir Dir;
  const std::string Name = Dir.File("empty.bmp");
  // Any zero dimension makes the bitmap Empty, so each pair must replace the 100-byte file with a
  // zero-byte one.
  for (const auto& [Width, Height] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}}) {
    WriteBytes(Name, TBytes(100, 'x'));
    SaveBitmapFile(TBitmap(Width, Height), Name);
    EXPECT_EQ(std::filesystem::file_size(Name), 0u);
  }
}

TEST(SaveBitmapFile, ReplacesALongerFile) {
  TTempDir Dir;
  const std::string Name = Dir.File("old.bmp");
  WriteBytes(Name, TBytes(100000, 'x'));
  const TBitmap Bitmap = RandomPicture(3, 3, 7);
  SaveBitmapFile(Bitmap, Name);
  // Width 3 gives 9 pixel bytes per row padded to 12, and three such rows follow the 54 header
  // bytes.
  EXPECT_EQ(std::filesystem::file_size(Name), 54u + 3 * 12);
  EXPECT_TRUE(LoadBitmapFile(Name) == Bitmap);
}

TEST(SaveBitmapFile, FailuresAreInputOutputErrors) {
  TTempDir Dir;
  const TBitmap Bitmap = RandomPicture(4, 4, 1);

  const std::string InMissingFolder = Dir.File("nowhere/picture.bmp");
  try {
    SaveBitmapFile(Bitmap, InMissingFolder);
    ADD_FAILURE() << "saved";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.FileName(), InMissingFolder);
  }
  // The failed save must not create the missing folder on its way.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("nowhere")));

  std::filesystem::create_directory(Dir.File("folder"));
  EXPECT_THROW(SaveBitmapFile(Bitmap, Dir.File("folder")), EInOutError);
  // Saving onto a directory fails and leaves the directory in place.
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("folder")));
}

#ifndef _WIN32
TEST(SaveBitmapFile, WriteErrorLeavesNoFileBehind) {
  // A file size limit makes the writes fail part way, as a full disk would.
  TTempDir Dir;
  const std::string Name = Dir.File("cut.bmp");
  const TBitmap Bitmap = RandomPicture(100, 100, 3);
  rlimit Old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  rlimit Small = Old;
  // The 100 x 100 picture needs 54 + 300 x 100 = 30054 bytes, far past this 1000-byte limit.
  Small.rlim_cur = 1000;
  // With SIGXFSZ ignored, passing the limit gives a write error instead of ending the process.
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  bool Thrown = false;
  try {
    SaveBitmapFile(Bitmap, Name);
  } catch (const EInOutError& E) {
    Thrown = E.FileName() == Name;
  }
  // The exception is caught above, so the limit and the handler are restored whether or not the
  // save threw.
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_TRUE(Thrown);
  EXPECT_FALSE(std::filesystem::exists(Name));
}
#endif

} // namespace
} // namespace quorvel
