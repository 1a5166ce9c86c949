#include "seed_files.h"

#include "support/bitmap_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace quorvel::fuzz {

using namespace test;

namespace {

// A picture of Width x Height in Palette's colours: bands of runs and single pixels, so that
// rows differ in their colour counts and RLE coding meets both kinds of run.
TBitmap Pattern(int Width, int Height, const std::vector<TColor>& Palette) {
  TBitmap Bitmap(Width, Height);
  const int N = int(Palette.size());
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const int Band = Y / 8;
      const int Index = Band % 4 != 1 ? (X / 5 + Band) % std::min(N, 3 + Band) : (X * 7 + Y) % N;
      Bitmap.SetPixel(X, Y, Palette[Index]);
    }
  return Bitmap;
}

std::string FileName(const TVariant& V, int Width, int Height) {
  std::string Name = V.Name;
  for (char& C : Name)
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '-'))
      C = '_';
  return Name + "_" + std::to_string(Width) + "x" + std::to_string(Height) + ".bmp";
}

TBytes FileOf(const TVariant& V, const TBitmap& Picture, const std::vector<TColor>& Palette) {
  return BitmapFile(V, Picture.Width(), Picture.Height(), Palette, PixelData(V, Picture, Palette));
}

// A header of the given kind, claiming Width x Height, followed by Tail as its pixel data.
TBytes Claim(const TVariant& V, std::int64_t Width, std::int64_t Height, const TBytes& Tail) {
  return BitmapFile(V, int(Width), int(Height), Colors, Tail);
}

} // namespace

std::vector<TNamedFile> SeedFiles() {
  std::vector<TNamedFile> Files;
  for (const TVariant& V : Variants) {
    // Colour-table kinds hold as many colours as the depth allows; the others get many.
    std::vector<TColor> Palette(Colors.begin(), Colors.begin() + ColorCountFor(V));
    const TBitmap Picture = Pattern(40, 24, Palette);
    Files.push_back({FileName(V, 40, 24), FileOf(V, Picture, Palette)});
  }
  // A whole screen, and a picture with more than 31 colours.
  std::vector<TColor> Many;
  for (int I = 0; I < 40; ++I)
    Many.push_back(TColor(I * 0x060A0E % 0x1000000));
  const TVariant Rle8{.Name = "RLE8", .BitCount = 8, .Compression = RLE8};
  const TVariant Plain8{.Name = "8-bit", .BitCount = 8};
  const std::vector<TColor> Five(Many.begin(), Many.begin() + 5);
  Files.push_back({"RLE8_screen_384x240.bmp", FileOf(Rle8, Pattern(384, 240, Five), Five)});
  Files.push_back({"8-bit_many_colours_48x16.bmp", FileOf(Plain8, Pattern(48, 16, Many), Many)});
  return Files;
}

std::vector<TNamedFile> HugeClaimFiles() {
  const TVariant Rle8{.BitCount = 8, .Compression = RLE8, .ShortTable = true};
  const TVariant Rle4{.BitCount = 4, .Compression = RLE4, .ShortTable = true};
  const TVariant Rgb24{};
  const TVariant Mono{.BitCount = 1};
  const TBytes EndAtOnce = {0, 1};
  const TBytes OneRun = {255, 1, 0, 0, 0, 1};
  return {
      {"huge-rle8-32768x4096.bmp", Claim(Rle8, 32768, 4096, EndAtOnce)},
      {"huge-rle8-16384x16384.bmp", Claim(Rle8, 16384, 16384, OneRun)},
      {"huge-rle4-16385x9489.bmp", Claim(Rle4, 16385, 9489, OneRun)},
      {"huge-rle4-10785x16385.bmp", Claim(Rle4, 10785, 16385, EndAtOnce)},
      {"huge-24-bit-65535x65535.bmp", Claim(Rgb24, 65535, 65535, TBytes(64, 0))},
      {"huge-1-bit-16000x8001.bmp", Claim(Mono, 16000, 8001, TBytes(64, 0))},
      {"huge-1-bit-at-the-limits-16000x8000.bmp", Claim(Mono, 16000, 8000, TBytes(64, 0))},
      {"huge-24-bit-top-down-2147483647-square.bmp",
       Claim(TVariant{.TopDown = true}, 2147483647, 2147483647, TBytes(64, 0))},
  };
}

} // namespace quorvel::fuzz
