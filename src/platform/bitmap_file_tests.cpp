/*
 * Tests the bitmap loader and saver against files built byte by byte. BitmapFile assembles the
 * file header, info header, masks and colour table, and PixelData encodes the test picture for
 * each TVariant as packed indices, RLE streams, 24-bit triples or masked 16- and 32-bit pixels.
 * Every variant must load back to the same picture in 24-bit format. Further tests feed short RLE
 * streams and damaged files, checking that each refusal names the file and gives its reason.
 * Others check the saver's exact bytes, round trips and empty pictures, and that a failed write
 * leaves no file.
 */
#include "platform/bitmap_file.h"

#include "platform/errors.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using TBytes = std::vector<unsigned char>;
using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

// The values of the info header's compression field; 4, JPEG, is used below only as an unsupported
// value.
constexpr std::uint32_t RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3, ALPHABITFIELDS = 6;

// The eight colours whose channels are all 0 or 255: every variant, 5-bit channels included,
// can hold them exactly, so every variant must give back the very same picture.
const std::vector<TColor> Colors = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                    0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};

// Odd size, so that every bit depth needs row padding. Even lines have runs of one colour, odd
// lines change colour at every pixel, so RLE files get both kinds of run.
TBitmap Picture(int ColorCount) {
  // 13 x 7: a 24-bit row is 39 bytes padded to 40, and a 1-bit row is 2 bytes padded to 4.
  TBitmap Bitmap(13, 7);
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X)
      Bitmap.SetPixel(X, Y, Colors[(Y % 2 == 0 ? X / 3 + Y / 2 : X * 5 + Y) % ColorCount]);
  return Bitmap;
}

struct TVariant {
  const char* Name = "";
  // 40 is the plain info header; 12 selects the core header with 16-bit fields and no compression.
  std::uint32_t HeaderSize = 40;
  int BitCount = 24;
  std::uint32_t Compression = RGB;
  bool TopDown = false;
  bool ShortTable = false;                 // a colour table of only the colours in use
  std::array<std::uint32_t, 4> Masks = {}; // red, green, blue, alpha; zero: the defaults
};

void Put16(TBytes& B, std::uint32_t V) {
  // Low byte first, as in every multi-byte field of a bitmap file.
  B.push_back(V & 0xFF);
  B.push_back((V >> 8) & 0xFF);
}
void Put32(TBytes& B, std::uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
// Overwrites a field in place, to damage a finished file.
void Set16(TBytes& B, std::size_t At, std::uint32_t V) {
  B[At] = V & 0xFF;
  B[At + 1] = (V >> 8) & 0xFF;
}
void Set32(TBytes& B, std::size_t At, std::uint32_t V) {
  Set16(B, At, V & 0xFFFF);
  Set16(B, At + 2, V >> 16);
}

std::array<std::uint32_t, 4> Masks(const TVariant& V) {
  // Explicit masks win; otherwise 16 bits mean 5-5-5, and any other depth uses 8-8-8 with red in
  // bits 16 to 23.
  if (V.Masks[0] != 0)
    return V.Masks;
  if (V.BitCount == 16)
    return {0x7C00, 0x03E0, 0x001F, 0};
  return {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

// Headers, colour masks and colour table in front of the given pixel data.
TBytes BitmapFile(const TVariant& V, int Width, int Height, const std::vector<TColor>& Palette,
                  const TBytes& Pixels) {
  // The 12-byte core header holds only 16-bit width, height, planes and bit count.
  const bool Core = V.HeaderSize == 12;
  TBytes Info;
  Put32(Info, V.HeaderSize);
  if (Core) {
    Put16(Info, Width);
    Put16(Info, Height);
    Put16(Info, 1);
    Put16(Info, V.BitCount);
  } else {
    Put32(Info, Width);
    // A negative height marks rows stored top line first.
    Put32(Info, V.TopDown ? -Height : Height);
    Put16(Info, 1);
    Put16(Info, V.BitCount);
    Put32(Info, V.Compression);
    Put32(Info, 0); // image size: may be left 0, so readers must not rely on it
    Put32(Info, 2835);
    Put32(Info, 2835);
    // Colours used: the short table's size, or 0 to mean the full 2^BitCount table.
    Put32(Info, V.ShortTable ? Palette.size() : 0);
    Put32(Info, 0);
    const auto M = Masks(V);
    // Headers of 52 bytes and more carry the masks inside the info header, with alpha as well from
    // 56 bytes. The 64-byte header has no masks there.
    if (V.HeaderSize >= 52 && V.HeaderSize != 64)
      for (int I = 0; I < (V.HeaderSize >= 56 ? 4 : 3); ++I)
        Put32(Info, M[I]);
    // Pads the header with zeros to its declared size, past any masks.
    Info.resize(V.HeaderSize, 0);
    // The 40-byte header keeps its masks after it: three, or four with alpha bit fields.
    if (V.HeaderSize == 40 && (V.Compression == BITFIELDS || V.Compression == ALPHABITFIELDS))
      for (int I = 0; I < (V.Compression == ALPHABITFIELDS ? 4 : 3); ++I)
        Put32(Info, M[I]);
  }
  if (V.BitCount <= 8) {
    // A full table has 2, 16 or 256 entries; the unused ones are grey.
    const std::size_t Entries = V.ShortTable ? Palette.size() : std::size_t(1) << V.BitCount;
    for (std::size_t I = 0; I < Entries; ++I) {
      const TColor C = I < Palette.size() ? Palette[I] : 0x808080;
      // Entries are stored blue, green, red, with a fourth byte except after the core header.
      Info.push_back(C >> 16 & 0xFF);
      Info.push_back(C >> 8 & 0xFF);
      Info.push_back(C & 0xFF);
      if (!Core)
        Info.push_back(0xA5); // reserved byte, must be ignored
    }
  }
  TBytes File = {'B', 'M'};
  // File size: the 14-byte file header, the info block and the pixels.
  Put32(File, 14 + Info.size() + Pixels.size());
  Put32(File, 0);
  // Pixel data offset, straight after the headers and colour table.
  Put32(File, 14 + Info.size());
  File.insert(File.end(), Info.begin(), Info.end());
  File.insert(File.end(), Pixels.begin(), Pixels.end());
  return File;
}

// Encodes one line of indices as RLE: a repeat of two or more becomes a count-and-value pair.
// Other stretches become one-pixel runs when shorter than three, or else an absolute run padded to
// an even byte count. For RLE4 a run's byte holds the index in both nibbles, and absolute pixels
// pack two per byte, high nibble first.
void EncodeRleLine(TBytes& Out, const std::vector<unsigned>& Line, bool Rle4) {
  const std::size_t N = Line.size();
  std::size_t X = 0;
  while (X < N) {
    std::size_t Run = 1;
    while (X + Run < N && Line[X + Run] == Line[X])
      ++Run;
    if (Run >= 2) {
      Out.push_back(Run);
      Out.push_back(Rle4 ? Line[X] << 4 | Line[X] : Line[X]);
      X += Run;
      continue;
    }
    std::size_t Literal = 1;
    // A literal stretch stops just before a pair of equal pixels so that pair can start a run:
    // indices 1, 2, 3, 3 encode as 1 1, 1 2, 2 3.
    while (X + Literal < N && !(X + Literal + 1 < N && Line[X + Literal] == Line[X + Literal + 1]))
      ++Literal;
    // Counts 0 to 2 after a zero byte are the escapes for end of line, end of bitmap and move, so
    // an absolute run needs three pixels or more.
    if (Literal < 3) {
      for (std::size_t I = 0; I < Literal; ++I) {
        Out.push_back(1);
        Out.push_back(Rle4 ? Line[X + I] << 4 : Line[X + I]);
      }
    } else {
      Out.push_back(0);
      Out.push_back(Literal);
      TBytes Data;
      for (std::size_t I = 0; I < Literal; ++I)
        if (!Rle4)
          Data.push_back(Line[X + I]);
        else if (I % 2 == 0)
          Data.push_back(Line[X + I] << 4);
        else
          Data.back() |= Line[X + I];
      // Absolute runs must end on a 16-bit boundary, so an odd byte count gets a pad byte.
      if (Data.size() % 2 != 0)
        Data.push_back(0);
      Out.insert(Out.end(), Data.begin(), Data.end());
    }
    X += Literal;
  }
}

TBytes PixelData(const TVariant& V, const TBitmap& Picture, const std::vector<TColor>& Palette) {
  const int W = Picture.Width(), H = Picture.Height();
  // Rows are padded to whole 32-bit words: 13 pixels of 4 bits are 52 bits, rounded up to 64 bits,
  // 8 bytes.
  const std::size_t Stride = (std::size_t(W) * V.BitCount + 31) / 32 * 4;
  const auto M = Masks(V);
  TBytes Data;
  for (int Row = 0; Row < H; ++Row) {
    // Bottom-up files store the last picture line first.
    const int Y = V.TopDown ? Row : H - 1 - Row;
    std::vector<unsigned> Indices;
    if (V.BitCount <= 8)
      for (int X = 0; X < W; ++X)
        Indices.push_back(std::find(Palette.begin(), Palette.end(), Picture.Pixel(X, Y)) -
                          Palette.begin());
    if (V.Compression == RLE8 || V.Compression == RLE4) {
      EncodeRleLine(Data, Indices, V.Compression == RLE4);
      // Each line ends with 0 0, except the last, which ends with 0 1, end of bitmap, instead.
      Data.push_back(0);
      Data.push_back(Row == H - 1 ? 1 : 0);
      continue;
    }
    TBytes Line(Stride, 0);
    for (int X = 0; X < W; ++X) {
      const TColor C = Picture.Pixel(X, Y);
      // 1-bit puts the leftmost pixel in the high bit; 4-bit puts even pixels in the high nibble.
      if (V.BitCount == 1)
        Line[X / 8] |= Indices[X] << (7 - X % 8);
      else if (V.BitCount == 4)
        Line[X / 2] |= Indices[X] << (X % 2 ? 0 : 4);
      else if (V.BitCount == 8)
        Line[X] = Indices[X];
      else if (V.BitCount == 24) {
        Line[3 * X] = C >> 16 & 0xFF;
        Line[3 * X + 1] = C >> 8 & 0xFF;
        Line[3 * X + 2] = C & 0xFF;
      } else {
        // Bits outside the colour masks (alpha, the spare bit of 5-5-5) are set to show
        // that they are ignored.
        std::uint32_t Pixel = ~(M[0] | M[1] | M[2]);
        for (int I = 0; I < 3; ++I) {
          const std::uint32_t Level = C >> (8 * I) & 0xFF;
          int Shift = 0;
          // Shift finds the mask's lowest set bit, which needs a non-zero mask; every variant's
          // colour masks are non-zero.
          while ((M[I] >> Shift & 1) == 0)
            ++Shift;
          // Scales 0-255 to the mask's width with rounding: for a 5-bit mask, 255 gives (255 * 31
          // + 127) / 255 = 31. Only 0 and 255 occur, so every depth holds the colours exactly.
          Pixel = (Pixel & ~M[I]) | (Level * (M[I] >> Shift) + 127) / 255 << Shift;
        }
        // Stores the pixel's low BitCount / 8 bytes, low byte first.
        for (int B = 0; B < V.BitCount / 8; ++B)
          Line[X * (V.BitCount / 8) + B] = Pixel >> (8 * B) & 0xFF;
      }
    }
    Data.insert(Data.end(), Line.begin(), Line.end());
  }
  return Data;
}

int ColorCountFor(const TVariant& V) {
  // Only two colours fit a 1-bit table; every other variant uses all eight.
  return V.BitCount == 1 ? 2 : 8;
}

TBytes VariantFile(const TVariant& V) {
  const int N = ColorCountFor(V);
  const std::vector<TColor> Palette(Colors.begin(), Colors.begin() + N);
  const TBitmap Expected = Picture(N);
  return BitmapFile(V, Expected.Width(), Expected.Height(), Palette,
                    PixelData(V, Expected, Palette));
}

// Each variant differs from the default, a 40-byte header with 24 bits, bottom-up and
// uncompressed, only in the fields it names.
const TVariant Variants[] = {
    {.Name = "1-bit", .BitCount = 1},
    {.Name = "4-bit", .BitCount = 4},
    {.Name = "8-bit", .BitCount = 8},
    {.Name = "8-bit, short colour table", .BitCount = 8, .ShortTable = true},
    {.Name = "16-bit 5-5-5", .BitCount = 16},
    {.Name = "16-bit 5-5-5 bit fields",
     .BitCount = 16,
     .Compression = BITFIELDS,
     .Masks = {0x7C00, 0x03E0, 0x001F, 0}},
    {.Name = "16-bit 5-6-5 bit fields",
     .BitCount = 16,
     .Compression = BITFIELDS,
     .Masks = {0xF800, 0x07E0, 0x001F, 0}},
    {.Name = "24-bit"},
    {.Name = "32-bit", .BitCount = 32},
    {.Name = "32-bit bit fields, red in the low byte",
     .BitCount = 32,
     .Compression = BITFIELDS,
     .Masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
    {.Name = "32-bit alpha bit fields",
     .BitCount = 32,
     .Compression = ALPHABITFIELDS,
     .Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {.Name = "RLE8", .BitCount = 8, .Compression = RLE8},
    {.Name = "RLE4", .BitCount = 4, .Compression = RLE4},
    {.Name = "RLE8, short colour table", .BitCount = 8, .Compression = RLE8, .ShortTable = true},
    {.Name = "top-down 24-bit", .TopDown = true},
    {.Name = "top-down 4-bit", .BitCount = 4, .TopDown = true},
    {.Name = "top-down 16-bit 5-6-5",
     .BitCount = 16,
     .Compression = BITFIELDS,
     .TopDown = true,
     .Masks = {0xF800, 0x07E0, 0x001F, 0}},
    {.Name = "OS/2 1.x 1-bit", .HeaderSize = 12, .BitCount = 1},
    {.Name = "OS/2 1.x 8-bit", .HeaderSize = 12, .BitCount = 8},
    {.Name = "OS/2 1.x 24-bit", .HeaderSize = 12},
    {.Name = "OS/2 2.x 4-bit", .HeaderSize = 64, .BitCount = 4},
    {.Name = "OS/2 2.x RLE8", .HeaderSize = 64, .BitCount = 8, .Compression = RLE8},
    {.Name = "52-byte header 5-6-5",
     .HeaderSize = 52,
     .BitCount = 16,
     .Compression = BITFIELDS,
     .Masks = {0xF800, 0x07E0, 0x001F, 0}},
    {.Name = "56-byte header 32-bit with alpha",
     .HeaderSize = 56,
     .BitCount = 32,
     .Compression = BITFIELDS,
     .Masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}},
    {.Name = "108-byte header 32-bit with alpha",
     .HeaderSize = 108,
     .BitCount = 32,
     .Compression = BITFIELDS,
     .Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {.Name = "108-byte header 8-bit", .HeaderSize = 108, .BitCount = 8},
    {.Name = "124-byte header 24-bit", .HeaderSize = 124},
    {.Name = "124-byte header 32-bit", .HeaderSize = 124, .BitCount = 32},
};

TEST(LoadBitmapFile, EveryVariantGivesTheSameColours) {
  TTempDir Dir;
  for (const TVariant& V : Variants) {
    SCOPED_TRACE(V.Name);
    const std::string Name = Dir.File("variant.bmp");
    WriteBytes(Name, VariantFile(V));
    const TBitmap Loaded = LoadBitmapFile(Name);
    // The expected picture is rebuilt from scratch, and loading must give 24-bit pixels whatever
    // the file's depth.
    EXPECT_TRUE(Loaded == Picture(ColorCountFor(V)));
    EXPECT_EQ(Loaded.PixelFormat, TPixelFormat::pf24bit);
  }
}

// Entry 0 is not black, so that pixels left at colour 0 cannot pass for untouched ones.
const std::vector<TColor> RlePalette = {0x808000, 0x0000FF, 0x00FF00};

// A 4 x 2 RLE8 picture with the given stream.
TBytes Rle8File(const TBytes& Stream) {
  // The table is full-size, so indices 0 to 2 map to RlePalette and the rest to grey.
  return BitmapFile({.BitCount = 8, .Compression = RLE8}, 4, 2, RlePalette, Stream);
}

TEST(LoadBitmapFile, RleStreamsThatStopEarly) {
  // Pixels a stream skips show colour 0 of the table; a stream that drew the last pixel may
  // end without its end-of-bitmap marker.
  const TColor K = RlePalette[0], A = RlePalette[1], B = RlePalette[2];
  // In "move and early end", 2 1 draws two A's on the bottom line, and 0 2 1 1 moves one right and
  // one up. Then 1 2 draws B at the top line's last pixel, and 0 1 ends. In the last case a line
  // of four A's and an end of line come before an absolute run of 1, 2, 2, 1 that fills the top
  // line.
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
    for (int I = 0; I < 8; ++I)
      Expected.SetPixel(I % 4, I / 4, Case.Expected[I]);
    EXPECT_TRUE(Loaded == Expected);
  }
}

TEST(LoadBitmapFile, RefusesDamagedFiles) {
  // In this 24-bit file the pixel offset is at 10, width at 18, height at 22, planes and bit count
  // at 26, compression at 30 and colours used at 46.
  const TBytes Bmp24 = VariantFile({});
  const TBytes Bmp8 = VariantFile({.BitCount = 8});
  const TBytes Short8 = VariantFile({.BitCount = 8, .ShortTable = true});
  // Variants[6] is the 16-bit 5-6-5 bit-fields file, whose three masks follow the 40-byte header
  // at 54, 58 and 62.
  const TBytes Fields = VariantFile(Variants[6]);
  const TBytes Rle8 = VariantFile({.BitCount = 8, .Compression = RLE8});
  // Cut keeps only the first Size bytes, and With32 overwrites one 32-bit field, so each case
  // damages one thing in an otherwise good file.
  auto Cut = [](TBytes B, std::size_t Size) {
    B.resize(Size);
    return B;
  };
  auto With32 = [](TBytes B, std::size_t At, std::uint32_t V) {
    Set32(B, At, V);
    return B;
  };
  // With32 at 26 with 2 | 24 << 16 sets two planes while keeping 24 bits. The green mask 0x0660
  // has a gap between its set bits. "RLE run past the right edge" draws 3 then 2 pixels on a
  // 4-pixel line, and "RLE move above the picture" moves up two lines from the bottom of a 2-line
  // picture.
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
      {"RLE run past the right edge", Rle8File({3, 1, 2, 1, 0, 1}), "right edge"},
      {"RLE literal run past the right edge", Rle8File({0, 5, 1, 1, 1, 1, 1, 0, 0, 1}),
       "right edge"},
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
    // Every case overwrites the same file name.
    WriteBytes(Name, Case.File);
    try {
      LoadBitmapFile(Name);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& E) {
      EXPECT_EQ(E.FileName(), Name);
      // The message must hold the file name as well as the reason word.
      EXPECT_NE(std::string(E.what()).find(Name), std::string::npos) << E.what();
      EXPECT_NE(std::string(E.what()).find(Case.Reason), std::string::npos) << E.what();
    }
  }
}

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
  // A directory passed as the file is an input/output error too.
  EXPECT_THROW(LoadBitmapFile(Dir.Path().string()), EInOutError);
}

TBitmap RandomPicture(int Width, int Height, unsigned Seed) {
  // Seeded per size, so each run draws the same pixels; the mask drops the top byte.
  std::mt19937 Random(Seed);
  TBitmap Bitmap(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Bitmap.SetPixel(X, Y, Random() & 0xFFFFFF);
  return Bitmap;
}

TEST(SaveBitmapFile, RoundTripKeepsEveryColour) {
  // The widths cover every remainder of width * 3 modulo 4, so every amount of row padding is
  // tried.
  const std::pair<int, int> Sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 4}, {4, 5}, {384, 240}};
  TTempDir Dir;
  for (const auto& [Width, Height] : Sizes) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    const TBitmap Original = RandomPicture(Width, Height, Width * 1000 + Height);
    const std::string Name = Dir.File("round.bmp");
    SaveBitmapFile(Original, Name);
    // 54 header bytes plus rows of 3 bytes a pixel rounded up to 4: 5 pixels wide gives 15 bytes,
    // padded to 16.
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
  // One pixel wide, two high: each row is 3 bytes padded to 4, so the file is 54 + 8 = 62 bytes,
  // with the bottom line first.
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
  for (const auto& [Width, Height] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}}) {
    // Filling the file with 100 bytes first shows that the save truncates it to nothing.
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
  // 54 header bytes plus 3 rows of 9 bytes padded to 12, so no byte of the longer file may remain.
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
  // The failed save must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("nowhere")));

  std::filesystem::create_directory(Dir.File("folder"));
  // Saving onto a directory fails and leaves the directory in place.
  EXPECT_THROW(SaveBitmapFile(Bitmap, Dir.File("folder")), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("folder")));
}

TEST(SaveBitmapFile, WriteErrorLeavesNoFileBehind) {
  // A file size limit makes the writes fail part way, as a full disk would.
  TTempDir Dir;
  const std::string Name = Dir.File("cut.bmp");
  const TBitmap Bitmap = RandomPicture(100, 100, 3);
  rlimit Old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
  rlimit Small = Old;
  // 1000 bytes is well below this file's 54 + 100 * 300 = 30054 bytes, so a write fails part way.
  Small.rlim_cur = 1000;
  // SIGXFSZ would otherwise end the process when a write passes the limit; with it ignored, the
  // write fails with an error instead.
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
  bool Thrown = false;
  try {
    SaveBitmapFile(Bitmap, Name);
  } catch (const EInOutError& E) {
    Thrown = E.FileName() == Name;
  }
  // The old limit and handler come back before the checks, so later tests run under them.
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_TRUE(Thrown);
  // The saver must remove the partial file.
  EXPECT_FALSE(std::filesystem::exists(Name));
}

} // namespace
} // namespace quorvel
