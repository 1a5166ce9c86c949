#pragma once

#include "image/bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel::test {

// Windows bitmap files of every kind the loader reads, written byte by byte for tests, fuzzing
// seeds and sample files: the headers, colour masks and table, and the pixel data in each
// layout, RLE coding included.

using TBytes = std::vector<unsigned char>;

constexpr std::uint32_t RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3, ALPHABITFIELDS = 6;

// The eight colours whose channels are all 0 or 255: every variant, 5-bit channels included,
// can hold them exactly, so every variant must give back the very same picture.
extern const std::vector<TColor> Colors;

// Odd size, so that every bit depth needs row padding. Even lines have runs of one colour, odd
// lines change colour at every pixel, so RLE files get both kinds of run.
TBitmap Picture(int ColorCount);

struct TVariant {
  const char* Name = "";
  std::uint32_t HeaderSize = 40;
  int BitCount = 24;
  std::uint32_t Compression = RGB;
  bool TopDown = false;
  bool ShortTable = false;                 // a colour table of only the colours in use
  std::array<std::uint32_t, 4> Masks = {}; // red, green, blue, alpha; zero: the defaults
};

void Put16(TBytes& B, std::uint32_t V);
void Put32(TBytes& B, std::uint32_t V);
void Set16(TBytes& B, std::size_t At, std::uint32_t V);
void Set32(TBytes& B, std::size_t At, std::uint32_t V);

// Headers, colour masks and colour table in front of the given pixel data.
TBytes BitmapFile(const TVariant& V, int Width, int Height, const std::vector<TColor>& Palette,
                  const TBytes& Pixels);
// One line of colour indices as RLE8 or RLE4 commands, without the end-of-line command.
void EncodeRleLine(TBytes& Out, const std::vector<unsigned>& Line, bool Rle4);
// The pixel data of Picture in the variant's layout; every colour must be in Palette.
TBytes PixelData(const TVariant& V, const TBitmap& Picture, const std::vector<TColor>& Palette);

int ColorCountFor(const TVariant& V);
// The file of Picture(ColorCountFor(V)) in variant V.
TBytes VariantFile(const TVariant& V);

// Every kind of file the loader reads, each once.
extern const std::vector<TVariant> Variants;

} // namespace quorvel::test
