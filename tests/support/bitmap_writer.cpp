/*
 * Builds bitmap files in many header, depth and compression forms from one small test picture, so
 * that a reader's output can be checked against Picture. VariantFile picks the colour count,
 * builds the picture and palette, encodes the rows with PixelData and wraps them in BitmapFile's
 * headers and colour table. Variants lists the forms. TColor keeps blue in its high byte, which
 * both writers put first, as the format stores blue first.
 */
#include "support/bitmap_writer.h"

#include <algorithm>

namespace quorvel::test {

// Eight test colours; 1-bit files use the first two.
const std::vector<TColor> Colors = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                    0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};

// Even rows change colour every three pixels and odd rows at every pixel, so RLE files get both
// runs and literals. With eight colours, row 0 starts 0, 0, 0, 1, 1, 1 and row 1 starts 1, 6, 3.
TBitmap Picture(int ColorCount) {
  TBitmap Bitmap(13, 7);
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X)
      Bitmap.SetPixel(X, Y, Colors[(Y % 2 == 0 ? X / 3 + Y / 2 : X * 5 + Y) % ColorCount]);
  return Bitmap;
}

// Little-endian writers: the Put functions append, and the Set functions overwrite bytes already
// in place.
void Put16(TBytes& B, std::uint32_t V) {
  B.push_back(V & 0xFF);
  B.push_back((V >> 8) & 0xFF);
}
void Put32(TBytes& B, std::uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
void Set16(TBytes& B, std::size_t At, std::uint32_t V) {
  B[At] = V & 0xFF;
  B[At + 1] = (V >> 8) & 0xFF;
}
void Set32(TBytes& B, std::size_t At, std::uint32_t V) {
  Set16(B, At, V & 0xFFFF);
  Set16(B, At + 2, V >> 16);
}

namespace {

// Explicit masks win; otherwise 5-5-5 masks for 16 bits and 8-8-8 masks for the rest.
std::array<std::uint32_t, 4> Masks(const TVariant& V) {
  if (V.Masks[0] != 0)
    return V.Masks;
  if (V.BitCount == 16)
    return {0x7C00, 0x03E0, 0x001F, 0};
  return {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

} // namespace

TBytes BitmapFile(const TVariant& V, int Width, int Height, const std::vector<TColor>& Palette,
                  const TBytes& Pixels) {
  // A 12-byte header gets a 16-bit width and height and no further fields.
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
    // A negative height marks a top-down file.
    Put32(Info, V.TopDown ? -Height : Height);
    Put16(Info, 1);
    Put16(Info, V.BitCount);
    Put32(Info, V.Compression);
    Put32(Info, 0); // image size: may be left 0, so readers must not rely on it
    Put32(Info, 2835);
    Put32(Info, 2835);
    // The colours-used field is set only for short tables; otherwise the table holds 2^BitCount
    // entries.
    Put32(Info, V.ShortTable ? Palette.size() : 0);
    Put32(Info, 0);
    const auto M = Masks(V);
    // Masks sit inside headers of 52 bytes or more, three for 52 and four from 56, and none in the
    // 64-byte header; resize then pads each header with zeros to its size.
    if (V.HeaderSize >= 52 && V.HeaderSize != 64)
      for (int I = 0; I < (V.HeaderSize >= 56 ? 4 : 3); ++I)
        Put32(Info, M[I]);
    Info.resize(V.HeaderSize, 0);
    // A 40-byte header carries its masks after the header, and only for bit-field compression.
    if (V.HeaderSize == 40 && (V.Compression == BITFIELDS || V.Compression == ALPHABITFIELDS))
      for (int I = 0; I < (V.Compression == ALPHABITFIELDS ? 4 : 3); ++I)
        Put32(Info, M[I]);
  }
  // Only depths of 8 bits or fewer get a table; entries past the palette are grey 0x808080, and a
  // 12-byte header takes three bytes per entry instead of four.
  if (V.BitCount <= 8) {
    const std::size_t Entries = V.ShortTable ? Palette.size() : std::size_t(1) << V.BitCount;
    for (std::size_t I = 0; I < Entries; ++I) {
      const TColor C = I < Palette.size() ? Palette[I] : 0x808080;
      Info.push_back(C >> 16 & 0xFF);
      Info.push_back(C >> 8 & 0xFF);
      Info.push_back(C & 0xFF);
      if (!Core)
        Info.push_back(0xA5); // reserved byte, must be ignored
    }
  }
  TBytes File = {'B', 'M'};
  // The file size and the pixel offset both count the 14-byte file header.
  Put32(File, 14 + Info.size() + Pixels.size());
  Put32(File, 0);
  Put32(File, 14 + Info.size());
  File.insert(File.end(), Info.begin(), Info.end());
  File.insert(File.end(), Pixels.begin(), Pixels.end());
  return File;
}

// Runs of two or more become a count and a value; for RLE4 the value fills both nibbles.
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
    // A literal grows until the next two pixels are equal and can start a run: 1, 6, 3, 0, 0 gives
    // a literal of three, then a run of two.
    std::size_t Literal = 1;
    while (X + Literal < N && !(X + Literal + 1 < N && Line[X + Literal] == Line[X + Literal + 1]))
      ++Literal;
    // Absolute mode needs at least three pixels, so one or two stray pixels are written as runs of
    // one.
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
      // Absolute data is padded to whole 16-bit words.
      if (Data.size() % 2 != 0)
        Data.push_back(0);
      Out.insert(Out.end(), Data.begin(), Data.end());
    }
    X += Literal;
  }
}

TBytes PixelData(const TVariant& V, const TBitmap& Picture, const std::vector<TColor>& Palette) {
  const int W = Picture.Width(), H = Picture.Height();
  // Row length in bytes is rounded up to a multiple of four: 13 pixels at 4 bits need 7 bytes and
  // take 8.
  const std::size_t Stride = (std::size_t(W) * V.BitCount + 31) / 32 * 4;
  const auto M = Masks(V);
  TBytes Data;
  for (int Row = 0; Row < H; ++Row) {
    const int Y = V.TopDown ? Row : H - 1 - Row;
    std::vector<unsigned> Indices;
    if (V.BitCount <= 8)
      for (int X = 0; X < W; ++X)
        Indices.push_back(std::find(Palette.begin(), Palette.end(), Picture.Pixel(X, Y)) -
                          Palette.begin());
    if (V.Compression == RLE8 || V.Compression == RLE4) {
      EncodeRleLine(Data, Indices, V.Compression == RLE4);
      // Each RLE line ends with an end-of-line pair, the last one with end-of-bitmap instead, and
      // no stride padding.
      Data.push_back(0);
      Data.push_back(Row == H - 1 ? 1 : 0);
      continue;
    }
    TBytes Line(Stride, 0);
    for (int X = 0; X < W; ++X) {
      const TColor C = Picture.Pixel(X, Y);
      // Packed depths fill the most significant bits first.
      if (V.BitCount == 1)
        Line[X / 8] |= Indices[X] << (7 - X % 8);
      else if (V.BitCount == 4)
        Line[X / 2] |= Indices[X] << (X % 2 ? 0 : 4);
      else if (V.BitCount == 8)
        Line[X] = Indices[X];
      else if (V.BitCount == 24) {
        // 24-bit pixels are stored blue, green, red.
        Line[3 * X] = C >> 16 & 0xFF;
        Line[3 * X + 1] = C >> 8 & 0xFF;
        Line[3 * X + 2] = C & 0xFF;
      } else {
        // Bits outside the colour masks (alpha, the spare bit of 5-5-5) are set to show
        // that they are ignored.
        std::uint32_t Pixel = ~(M[0] | M[1] | M[2]);
        // Each level from 0 to 255 is scaled to its mask width with rounding and shifted to the
        // mask's lowest set bit: 128 in a 5-bit field gives (128 * 31 + 127) / 255 = 16.
        for (int I = 0; I < 3; ++I) {
          const std::uint32_t Level = C >> (8 * I) & 0xFF;
          int Shift = 0;
          while ((M[I] >> Shift & 1) == 0)
            ++Shift;
          Pixel = (Pixel & ~M[I]) | (Level * (M[I] >> Shift) + 127) / 255 << Shift;
        }
        // Pixel bytes go out low byte first.
        for (int B = 0; B < V.BitCount / 8; ++B)
          Line[X * (V.BitCount / 8) + B] = Pixel >> (8 * B) & 0xFF;
      }
    }
    Data.insert(Data.end(), Line.begin(), Line.end());
  }
  return Data;
}

// 1-bit files hold two colours, and all others hold eight.
int ColorCountFor(const TVariant& V) {
  return V.BitCount == 1 ? 2 : 8;
}

TBytes VariantFile(const TVariant& V) {
  const int N = ColorCountFor(V);
  const std::vector<TColor> Palette(Colors.begin(), Colors.begin() + N);
  const TBitmap Expected = Picture(N);
  return BitmapFile(V, Expected.Width(), Expected.Height(), Palette,
                    PixelData(V, Expected, Palette));
}

// Each entry is one file form; fields not named keep TVariant's defaults.
const std::vector<TVariant> Variants = {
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
} // namespace quorvel::test
