#include "image/picture_limits.h"

#include "files/errors.h"
#include "image/bitmap_file.h"
#include "support/bitmap_writer.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

// Every allocation of this test program passes through here, so a test can tell the largest
// block that a call asked for: a refusal must come before the pixel memory is allocated.
namespace {
std::atomic<std::size_t> LargestAllocation{0};
} // namespace

void* operator new(std::size_t Size) {
  std::size_t Seen = LargestAllocation.load();
  while (Size > Seen && !LargestAllocation.compare_exchange_weak(Seen, Size)) {
  }
  if (void* Block = std::malloc(Size == 0 ? 1 : Size))
    return Block;
  throw std::bad_alloc();
}
void operator delete(void* Block) noexcept {
  std::free(Block);
}
void operator delete(void* Block, std::size_t) noexcept {
  std::free(Block);
}

namespace quorvel {
namespace {

using namespace test;

TEST(CheckPictureSize, AcceptsUpToTheLimitsAndNamesTheOneBroken) {
  struct TCase {
    std::int64_t Width, Height;
    const char* Refusal; // nullptr: accepted
  } Cases[] = {
      {1, 1, nullptr},
      {16384, 1, nullptr},
      {1, 16384, nullptr},
      {16000, 8000, nullptr}, // exactly 128 million
      {16384, 7812, nullptr},
      {4000, 3000, nullptr},
      {16385, 1, "at most 16384 pixels wide"},
      {1, 16385, "at most 16384 pixels high"},
      {16001, 8000, "at most 128000000 pixels in all, this has 128008000"},
      {16384, 16384, "at most 128000000 pixels in all"},
      {32768, 4096, "at most 16384 pixels wide"},
      {0, 5, "no pixels"},
      {5, -1, "no pixels"},
  };
  for (const TCase& Case : Cases) {
    const std::string Size = std::to_string(Case.Width) + " x " + std::to_string(Case.Height);
    SCOPED_TRACE(Size);
    EXPECT_EQ(PictureSizeAllowed(Case.Width, Case.Height), Case.Refusal == nullptr);
    try {
      CheckPictureSize(TPictureFormat::Png, "big.png", Case.Width, Case.Height);
      EXPECT_EQ(Case.Refusal, nullptr);
    } catch (const EInvalidGraphic& E) {
      ASSERT_NE(Case.Refusal, nullptr) << E.what();
      const std::string Text = E.what();
      EXPECT_EQ(E.FileName(), "big.png");
      EXPECT_NE(Text.find("\"big.png\""), std::string::npos) << Text;
      EXPECT_NE(Text.find(Size), std::string::npos) << Text;
      EXPECT_NE(Text.find(Case.Refusal), std::string::npos) << Text;
      // A picture too large is sound but not read; one without pixels is damaged.
      EXPECT_EQ(Text.rfind(Text.find("no pixels") == std::string::npos ? "PNG file not read: "
                                                                       : "PNG file damaged: ",
                           0),
                0u)
          << Text;
    }
  }
}

// A file of Size bytes that starts with Head; the rest reads as zeros but takes no disk space.
void WriteSparse(const std::string& Name, const TBytes& Head, std::uint64_t Size) {
  WriteBytes(Name, Head);
  ASSERT_EQ(truncate(Name.c_str(), off_t(Size)), 0);
}

TEST(LoadBitmapFile, RefusesHugeClaimsBeforeAllocatingPixels) {
  const TVariant Rle8{.BitCount = 8, .Compression = RLE8};
  const TVariant Rle4{.BitCount = 4, .Compression = RLE4};
  const TVariant Rgb24{};
  const std::vector<TColor> Palette = {0x000000, 0xFFFFFF};
  const TBytes EndAtOnce = {0, 1};
  constexpr std::uint64_t GB = 1000000000;
  struct TCase {
    const char* Name;
    TBytes Head;
    std::uint64_t FileSize; // 0: the head alone
    const char* Reason;
  } Cases[] = {
      {"a few bytes of RLE8 claiming 32768 x 4096",
       BitmapFile(Rle8, 32768, 4096, Palette, EndAtOnce), 0,
       "32768 x 4096 pixels is too large: at most 16384 pixels wide"},
      {"a few bytes of RLE4 claiming 10785 x 16385",
       BitmapFile(Rle4, 10785, 16385, Palette, EndAtOnce), 0, "at most 16384 pixels high"},
      {"a few bytes of RLE8 claiming 16384 x 16384",
       BitmapFile(Rle8, 16384, 16384, Palette, EndAtOnce), 0, "at most 128000000 pixels in all"},
      {"a 1.2 GB file claiming 16384 x 16384 at 24 bits",
       BitmapFile(Rgb24, 16384, 16384, Palette, {}), 12 * GB / 10, "at most 128000000 pixels"},
      {"a small file claiming 16000 x 8000 at 24 bits",
       BitmapFile(Rgb24, 16000, 8000, Palette, TBytes(64)), 0,
       "pixel data truncated: 64 of 384000000 bytes"},
      {"900 MB of zeros", {}, 9 * GB / 10, "no \"BM\" signature"},
  };
  TTempDir Dir;
  const std::string Name = Dir.File("huge.bmp");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteSparse(Name, Case.Head, std::max<std::uint64_t>(Case.FileSize, Case.Head.size()));
    LargestAllocation = 0;
    try {
      LoadBitmapFile(Name);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.FileName(), Name);
      EXPECT_NE(std::string(E.what()).find(Case.Reason), std::string::npos) << E.what();
    }
    EXPECT_LT(LargestAllocation.load(), std::size_t(1) << 20);
  }
}

// Only what the headers call for is read: a picture followed by a gigabyte of anything costs
// no more than the picture itself, and a photograph within the limits loads as before.
TEST(LoadBitmapFile, ReadsNoMoreThanThePictureNeeds) {
  struct TCase {
    const char* Name;
    int Width, Height;
    std::uint64_t FileSize;
  } Cases[] = {
      {"384 x 240 followed by 1.2 GB", 384, 240, 1200000000},
      {"a 4000 x 3000 photograph", 4000, 3000, 54 + std::uint64_t(4000 * 3) * 3000},
      {"at the width limit", 16384, 2, 54 + std::uint64_t(16384 * 3) * 2},
  };
  TTempDir Dir;
  const std::string Name = Dir.File("big.bmp");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Black pixels: the sparse part of the file reads as zeros.
    WriteSparse(Name, BitmapFile({}, Case.Width, Case.Height, {}, {}), Case.FileSize);
    LargestAllocation = 0;
    const TBitmap Loaded = LoadBitmapFile(Name);
    EXPECT_EQ(Loaded.Width(), Case.Width);
    EXPECT_EQ(Loaded.Height(), Case.Height);
    EXPECT_EQ(Loaded.Pixel(Case.Width - 1, Case.Height - 1), 0u);
    const std::size_t PictureBytes = std::size_t(Case.Width) * Case.Height * sizeof(TColor);
    // The picture's own pixels are the largest block; seeing it shows the count works at all.
    EXPECT_EQ(LargestAllocation.load(), PictureBytes);
  }
}

} // namespace
} // namespace quorvel
