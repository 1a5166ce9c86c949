#include "seed_files.h"

#include "support/bitmap_writer.h"
#include "support/picture_writers.h"
#include "support/test_files.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <stdexcept>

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

TBytes Big32(std::uint32_t Value) {
  return {TBytes::value_type(Value >> 24), TBytes::value_type(Value >> 16),
          TBytes::value_type(Value >> 8), TBytes::value_type(Value)};
}

TBytes PngHeader(std::uint32_t Width, std::uint32_t Height, int BitDepth, int ColorType) {
  TBytes Data = Big32(Width);
  const TBytes H = Big32(Height);
  Data.insert(Data.end(), H.begin(), H.end());
  Data.insert(Data.end(), {TBytes::value_type(BitDepth), TBytes::value_type(ColorType), 0, 0, 0});
  return Data;
}

// Width x Height black pixels at the bit depth and colour type, every line unfiltered, deflated
// as hard as zlib can: Deflate packs each 1032 bytes or so into one. Line by line, so that the
// generator never holds the whole picture either.
TBytes DeflatedBlackLines(std::uint32_t Width, std::uint32_t Height, int BitsPerPixel) {
  const std::size_t LineBytes = 1 + (std::size_t(Width) * std::size_t(BitsPerPixel) + 7) / 8;
  const TBytes Line(LineBytes, 0);
  z_stream Stream{};
  if (deflateInit(&Stream, Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("deflateInit failed");
  TBytes Out;
  TBytes Buffer(1 << 16);
  for (std::uint32_t Y = 0; Y <= Height; ++Y) {
    const bool Last = Y == Height;
    Stream.next_in = const_cast<Bytef*>(Line.data());
    Stream.avail_in = Last ? 0 : uInt(LineBytes);
    do {
      Stream.next_out = Buffer.data();
      Stream.avail_out = uInt(Buffer.size());
      deflate(&Stream, Last ? Z_FINISH : Z_NO_FLUSH);
      Out.insert(Out.end(), Buffer.data(), Buffer.data() + (Buffer.size() - Stream.avail_out));
    } while (Stream.avail_out == 0);
  }
  deflateEnd(&Stream);
  return Out;
}

TBytes PngFile(const std::vector<test::TPngChunk>& Chunks) {
  return test::JoinPng(Chunks);
}

// A zlib bomb: a tiny file holding a picture of Width x Height that is all black.
TBytes PngBomb(std::uint32_t Width, std::uint32_t Height, int BitDepth, int ColorType) {
  const int Channels = ColorType == 2 ? 3 : 1;
  return PngFile({{"IHDR", PngHeader(Width, Height, BitDepth, ColorType)},
                  {"IDAT", DeflatedBlackLines(Width, Height, BitDepth * Channels)},
                  {"IEND", {}}});
}

// A GIF file of a screen with a two-colour table (or none) and a first picture of 1 x 1
// whose compressed data (code size 2) is Codes, three bits each.
TBytes GifFile(int ScreenWidth, int ScreenHeight, bool ColorTable, int CodeSize,
               const std::vector<int>& Codes) {
  TBytes B = {'G', 'I', 'F', '8', '9', 'a'};
  auto Put16 = [&](int Value) {
    B.push_back(TBytes::value_type(Value));
    B.push_back(TBytes::value_type(Value >> 8));
  };
  Put16(ScreenWidth);
  Put16(ScreenHeight);
  B.insert(B.end(), {TBytes::value_type(ColorTable ? 0x80 : 0), 0, 0});
  if (ColorTable)
    B.insert(B.end(), {0, 0, 0, 0xFF, 0xFF, 0xFF});
  B.push_back(0x2C);
  Put16(0);
  Put16(0);
  Put16(1);
  Put16(1);
  B.push_back(0);
  B.push_back(TBytes::value_type(CodeSize));
  TBytes Data;
  std::uint32_t Bits = 0;
  int Count = 0;
  for (const int Code : Codes) {
    Bits |= std::uint32_t(Code) << Count;
    Count += 3;
    while (Count >= 8) {
      Data.push_back(TBytes::value_type(Bits));
      Bits >>= 8;
      Count -= 8;
    }
  }
  if (Count > 0)
    Data.push_back(TBytes::value_type(Bits));
  B.push_back(TBytes::value_type(Data.size()));
  B.insert(B.end(), Data.begin(), Data.end());
  B.insert(B.end(), {0, 0x3B});
  return B;
}

TBytes FileBytes(const std::string& Name, const std::function<void(const std::string&)>& Write) {
  test::TTempDir Dir;
  Write(Dir.File(Name));
  return test::ReadBytes(Dir.File(Name));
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
  // PNG and GIF files of the kinds painting programs write, small as the bitmaps.
  const std::vector<TColor> Sixteen(Many.begin(), Many.begin() + 16);
  const TBitmap Picture = Pattern(40, 24, Sixteen);
  const test::TPngKind PngKinds[] = {{test::TPngColor::Rgb, 8},
                                     {test::TPngColor::Palette, 4, true},
                                     {test::TPngColor::Rgba, 16, false, false, true}};
  for (const test::TPngKind& Kind : PngKinds) {
    std::string Name = test::Describe(Kind) + "_40x24.png";
    for (char& C : Name)
      if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '.'))
        C = '_';
    Files.push_back({Name, FileBytes(Name, [&](const std::string& File) {
                       test::WritePngFile(File, Picture, Kind);
                     })});
  }
  const test::TGifKind GifKinds[] = {{}, {.Interlaced = true, .LocalColors = true}};
  for (const test::TGifKind& Kind : GifKinds) {
    const std::string Name = std::string(Kind.Interlaced ? "interlaced" : "plain") + "_40x24.gif";
    Files.push_back({Name, FileBytes(Name, [&](const std::string& File) {
                       test::WriteGifFile(File, Picture, Kind);
                     })});
  }
  // JPEG files as cameras write them: turned by an Exif tag; progressive; grey.
  const struct {
    const char* Name;
    test::TJpegKind Kind;
  } JpegKinds[] = {
      {"turned_40x24.jpg", {.Orientation = 6}},
      {"progressive_40x24.jpg", {.Progressive = true}},
      {"grey_40x24.jpg", {.Grey = true}},
  };
  for (const auto& Kind : JpegKinds)
    Files.push_back({Kind.Name, FileBytes(Kind.Name, [&](const std::string& File) {
                       test::WriteJpegFile(File, Picture, Kind.Kind);
                     })});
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

std::vector<TNamedFile> HostileFiles() {
  // A text chunk that claims 2^31 - 1 bytes after a good header, in a file of about 100.
  TBytes Text = PngFile({{"IHDR", PngHeader(1, 1, 8, 2)}});
  for (const TBytes& Part : {Big32(0x7FFFFFFF), TBytes{'t', 'E', 'X', 't'}})
    Text.insert(Text.end(), Part.begin(), Part.end());
  const std::string Keyword = "Comment";
  const std::string Words = "a text chunk that claims far more than the file holds";
  Text.insert(Text.end(), Keyword.begin(), Keyword.end());
  Text.push_back(0);
  Text.insert(Text.end(), Words.begin(), Words.end());
  // Codes of a 1 x 1 picture with code size 2: clear (4), then what follows, then end (5).
  return {
      {"png-text-chunk-claims-2147483647-bytes.png", Text},
      {"png-1-bit-bomb-11000x11000.png", PngBomb(11000, 11000, 1, 0)},
      {"png-signature-damaged.png",
       [] {
         TBytes B = PngFile({{"IHDR", PngHeader(1, 1, 8, 2)}, {"IEND", {}}});
         B[0] = 0x09; // the top bit lost
         return B;
       }()},
      {"gif-screen-16000x8000-picture-1x1.gif", GifFile(16000, 8000, true, 2, {4, 0, 5})},
      {"gif-screen-16000x8000-without-colour-table.gif", GifFile(16000, 8000, false, 2, {4, 0, 5})},
      {"gif-code-size-12.gif", GifFile(1, 1, true, 12, {4, 0, 5})},
      {"gif-undefined-code.gif", GifFile(1, 1, true, 2, {4, 7, 5})},
  };
}

std::vector<TNamedFile> LargeHostileFiles() {
  return {{"png-rgb-bomb-16000x8000.png", PngBomb(16000, 8000, 8, 2)}};
}

} // namespace quorvel::fuzz
