/*
 * Writes PNG, GIF and JPEG files from a TBitmap through libpng, giflib and libjpeg, and adds
 * helpers for grey and sample colour sets, for splitting a PNG into chunks and joining them back,
 * and for an Exif segment. The PNG and GIF writers first number the picture's distinct colours
 * with TColorIndex, then build rows in the format's own sample layout and hand them to the
 * library. A picture the kind cannot hold throws logic_error; a library failure throws
 * runtime_error. PNG writing keeps its setjmp in PngWrite, so a libpng error jumps back there as
 * false and WritePngFile frees the structures and closes the file before throwing.
 */
#include "picture_writers.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace quorvel::test {

namespace {

// TColor holds red in its low byte, green in the next and blue in the third; each accessor takes
// its byte.
std::uint8_t Red(TColor C) {
  return std::uint8_t(C);
}
std::uint8_t Green(TColor C) {
  return std::uint8_t(C >> 8);
}
std::uint8_t Blue(TColor C) {
  return std::uint8_t(C >> 16);
}

// The distinct colours of a picture in order of first appearance, and each one's index.
struct TColorIndex {
  std::vector<TColor> Colors;
  std::map<TColor, int> Index;

  // Row by row, emplace succeeds only for an unseen colour, whose index is the count so far; pixel
  // (0, 0) therefore always gets index 0.
  explicit TColorIndex(const TBitmap& Picture) {
    for (int Y = 0; Y < Picture.Height(); ++Y)
      for (int X = 0; X < Picture.Width(); ++X)
        if (Index.emplace(Picture.Pixel(X, Y), int(Colors.size())).second)
          Colors.push_back(Picture.Pixel(X, Y));
  }
};

// Varied, never constant: a reader that blends with alpha or rounds 16 bits gets other colours.
std::uint8_t Noise(int X, int Y) {
  // For example, Noise(1, 2) is (37 + 22 + (1 ^ 2)) & 0xFF = 62.
  return std::uint8_t((X * 37 + Y * 11 + (X ^ Y)) & 0xFF);
}

// libpng's error handler: it copies the message into the 200-byte buffer given as the error
// pointer, then jumps back to PngWrite's setjmp and never returns.
void PngFail(png_structp Png, png_const_charp Message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(Png)), 200, "%s", Message);
  png_longjmp(Png, 1);
}

bool PngWrite(png_structp Png, png_infop Info, std::FILE* File, const TPngKind* Kind,
              png_uint_32 Width, png_uint_32 Height, int ColorType, const png_color* Palette,
              int PaletteSize, const png_color_16* TransColor, png_bytepp Rows) {
  // Nonzero only when PngFail jumps back; writing stops there and the caller cleans up.
  if (setjmp(png_jmpbuf(Png)))
    return false;
  png_init_io(Png, File);
  png_set_IHDR(Png, Info, Width, Height, Kind->BitDepth, ColorType,
               Kind->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (PaletteSize > 0)
    png_set_PLTE(Png, Info, Palette, PaletteSize);
  // Palette kinds get one alpha entry of 0, making index 0 (the colour of pixel (0, 0))
  // transparent; the others name TransColor.
  if (Kind->Transparency) {
    png_byte Alpha[1] = {0};
    if (ColorType == PNG_COLOR_TYPE_PALETTE)
      png_set_tRNS(Png, Info, Alpha, 1, nullptr);
    else
      png_set_tRNS(Png, Info, nullptr, 0, TransColor);
  }
  // Only the chunks are written; the samples stay as they are, so only a reader that applies them
  // sees other colours.
  if (Kind->ColorChunks) {
    png_set_gAMA(Png, Info, 0.7);
    png_set_cHRM(Png, Info, 0.3127, 0.329, 0.64, 0.33, 0.2, 0.7, 0.15, 0.06);
    png_color_8 Bits{};
    Bits.red = Bits.green = Bits.blue = Bits.gray = 5;
    Bits.alpha = 3;
    png_set_sBIT(Png, Info, &Bits);
  }
  png_write_info(Png, Info);
  // Rows hold one sample per byte, and libpng packs them for depths below 8.
  png_set_packing(Png);
  png_write_image(Png, Rows);
  png_write_end(Png, Info);
  return true;
}

} // namespace

// Levels is the top value of the depth, capped at 8 bits. Depth 2, Count 4: Levels 3, Step 1,
// giving 0, 85, 170, 255. Depth 1, Count 4 gives only 0 and 255.
std::vector<TColor> GreyLevels(int Depth, std::size_t Count) {
  const int Levels = (1 << std::min(Depth, 8)) - 1;
  const int Step = std::max(1, Levels / std::max(1, int(Count) - 1));
  std::vector<TColor> Colors;
  for (int K = 0; K <= Levels && Colors.size() < Count; K += Step) {
    const TColor V = TColor(K * 255 / Levels);
    Colors.push_back(V | V << 8 | V << 16);
  }
  return Colors;
}

// Red is I * 97 + 13 modulo 256 and 97 is odd, so red alone differs for any 256 consecutive I.
std::vector<TColor> SampleColors(std::size_t Count) {
  std::vector<TColor> Colors;
  for (std::size_t I = 0; I < Count; ++I)
    Colors.push_back(TColor((I * 97 + 13) & 0xFF) | TColor((I * 53 + 200) & 0xFF) << 8 |
                     TColor((I * 181 + 7) & 0xFF) << 16);
  return Colors;
}

std::string Describe(const TPngKind& Kind) {
  // Indexed in the order of TPngColor's enumerators.
  static const char* const Names[] = {"grey", "grey+alpha", "RGB", "RGBA", "palette"};
  return std::string(Names[int(Kind.Color)]) + " " + std::to_string(Kind.BitDepth) + "-bit" +
         (Kind.Interlaced ? " interlaced" : "") + (Kind.Transparency ? " tRNS" : "") +
         (Kind.ColorChunks ? " gAMA/cHRM/sBIT" : "");
}

void WritePngFile(const std::string& FileName, const TBitmap& Picture, const TPngKind& Kind) {
  const int Width = Picture.Width(), Height = Picture.Height();
  const bool Wide = Kind.BitDepth == 16;
  int ColorType = PNG_COLOR_TYPE_RGB, Samples = 3;
  // Samples is the number of channels each colour type stores per pixel.
  switch (Kind.Color) {
  case TPngColor::Grey:
    ColorType = PNG_COLOR_TYPE_GRAY, Samples = 1;
    break;
  case TPngColor::GreyAlpha:
    ColorType = PNG_COLOR_TYPE_GRAY_ALPHA, Samples = 2;
    break;
  case TPngColor::Rgb:
    break;
  case TPngColor::Rgba:
    ColorType = PNG_COLOR_TYPE_RGB_ALPHA, Samples = 4;
    break;
  case TPngColor::Palette:
    ColorType = PNG_COLOR_TYPE_PALETTE, Samples = 1;
    break;
  }
  const bool Grey = Kind.Color == TPngColor::Grey || Kind.Color == TPngColor::GreyAlpha;
  const TColorIndex Index(Picture);
  std::vector<png_color> Palette;
  if (Kind.Color == TPngColor::Palette) {
    // For example, a 4-bit palette holds at most 16 colours.
    if (Index.Colors.size() > (std::size_t(1) << Kind.BitDepth))
      throw std::logic_error("too many colours for the palette's depth");
    for (TColor C : Index.Colors)
      Palette.push_back({Red(C), Green(C), Blue(C)});
  }
  // One sample per byte (two for 16 bits, high byte first); libpng packs small depths.
  const int SampleBytes = Wide ? 2 : 1;
  std::vector<std::vector<png_byte>> Lines(
      std::size_t(Height), std::vector<png_byte>(std::size_t(Width) * Samples * SampleBytes));
  // The top sample value; 16 bits still use 255, as the high byte carries the colour.
  const int Levels = (1 << std::min(Kind.BitDepth, 8)) - 1;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const TColor C = Picture.Pixel(X, Y);
      std::vector<int> Values;
      if (Kind.Color == TPngColor::Palette) {
        Values.push_back(Index.Index.at(C));
      } else if (Grey) {
        if (Red(C) != Green(C) || Red(C) != Blue(C))
          throw std::logic_error("a grey PNG needs a grey picture");
        // A small depth holds the levels that widen back to the same 8 bits.
        const int Level = Red(C) * Levels / 255;
        // 2-bit, red 85: Level 1, and 1 * 255 / 3 is 85 again, so it passes; red 100 also gives
        // Level 1, but 85 is not 100, so it throws.
        if (Kind.BitDepth < 8 && Level * 255 / Levels != Red(C))
          throw std::logic_error("a grey level the bit depth does not hold");
        Values.push_back(Kind.BitDepth < 8 ? Level : Red(C));
      } else {
        Values = {Red(C), Green(C), Blue(C)};
      }
      // Alpha takes Noise with the coordinates swapped, so it varies and reaches 0 at (0, 0).
      if (Kind.Color == TPngColor::GreyAlpha || Kind.Color == TPngColor::Rgba)
        Values.push_back(Noise(Y, X));
      png_byte* Out = Lines[std::size_t(Y)].data() + std::size_t(X) * Samples * SampleBytes;
      for (std::size_t I = 0; I < Values.size(); ++I) {
        // The high byte is the 8-bit value and the low byte varies, so only a reader that keeps
        // the high byte gets the exact colour back.
        if (Wide) {
          Out[2 * I] = png_byte(Values[I]);
          Out[2 * I + 1] = Noise(X + int(I), Y);
        } else {
          Out[I] = png_byte(Values[I]);
        }
      }
    }
  // Pointers into Lines, which must stay alive until the image is written.
  std::vector<png_bytep> Rows;
  for (auto& Line : Lines)
    Rows.push_back(Line.data());
  png_color_16 TransColor{};
  const TColor First = Picture.Pixel(0, 0);
  // At 16 bits, 257 widens 255 to 65535; grey below 8 bits is a level instead, e.g. 170 at 2 bits
  // is 2.
  const int Scale = Wide ? 257 : 1;
  TransColor.red = png_uint_16(Red(First) * Scale);
  TransColor.green = png_uint_16(Green(First) * Scale);
  TransColor.blue = png_uint_16(Blue(First) * Scale);
  TransColor.gray = png_uint_16(Kind.BitDepth < 8 ? Red(First) * Levels / 255 : Red(First) * Scale);

  char Message[200] = "";
  std::FILE* File = std::fopen(FileName.c_str(), "wb");
  if (File == nullptr)
    throw std::runtime_error("cannot create " + FileName);
  // Message becomes the error pointer that PngFail writes into.
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, Message, PngFail, nullptr);
  png_infop Info = png_create_info_struct(Png);
  const bool Written =
      PngWrite(Png, Info, File, &Kind, png_uint_32(Width), png_uint_32(Height), ColorType,
               Palette.data(), int(Palette.size()), &TransColor, Rows.data());
  // Reached on both outcomes, so nothing is left open when the error is thrown.
  png_destroy_write_struct(&Png, &Info);
  std::fclose(File);
  if (!Written)
    throw std::runtime_error("PNG not written: " + std::string(Message));
}

std::string Describe(const TGifKind& Kind) {
  std::string Text = Kind.LocalColors ? "GIF, local colours" : "GIF, global colours";
  if (Kind.Interlaced)
    Text += ", interlaced";
  if (Kind.Transparency)
    Text += ", transparency";
  if (Kind.Animated)
    Text += ", two pictures";
  if (Kind.Inset > 0)
    Text += ", inset " + std::to_string(Kind.Inset);
  return Text;
}

void WriteGifFile(const std::string& FileName, const TBitmap& Picture, const TGifKind& Kind) {
  const TColorIndex Index(Picture);
  if (Index.Colors.size() > 256)
    throw std::logic_error("too many colours for a GIF file");
  // The smallest power of two, at least 2, that holds every colour: 5 colours give 8, and the
  // spare entries stay black.
  int TableSize = 2;
  while (TableSize < int(Index.Colors.size()))
    TableSize *= 2;
  std::vector<GifColorType> Colors(std::size_t(TableSize), GifColorType{0, 0, 0});
  for (std::size_t I = 0; I < Index.Colors.size(); ++I)
    Colors[I] = {Red(Index.Colors[I]), Green(Index.Colors[I]), Blue(Index.Colors[I])};

  int Error = 0;
  GifFileType* Gif = EGifOpenFileName(FileName.c_str(), false, &Error);
  if (Gif == nullptr)
    throw std::runtime_error("cannot create " + FileName + ": " + GifErrorString(Error));
  // Reads the library's error code before closing the file, since closing frees Gif.
  const auto Check = [&](int Result) {
    if (Result != GIF_OK) {
      const int Code = Gif->Error;
      EGifCloseFile(Gif, nullptr);
      throw std::runtime_error("GIF not written: " + std::string(GifErrorString(Code)));
    }
  };
  ColorMapObject* Global = GifMakeMapObject(TableSize, Colors.data());
  // The other picture of an animation is all the last colour of a table with a spare entry.
  ColorMapObject* Local = GifMakeMapObject(TableSize, Colors.data());
  // Marks the file GIF89, the version that carries extensions such as the transparency block.
  EGifSetGifVersion(Gif, true);
  // Colour resolution 8 and background index 0, which is the colour of pixel (0, 0), and so the
  // border colour of an inset picture.
  Check(EGifPutScreenDesc(Gif, Picture.Width(), Picture.Height(), 8, 0,
                          Kind.LocalColors ? nullptr : Global));
  if (Kind.Transparency) {
    const GifByteType Control[4] = {1, 10, 0, 0}; // transparent index 0, the first colour
    Check(EGifPutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, 4, Control));
  }
  // E.g. a 20 by 10 picture with Inset 2 has its image at (2, 2), 16 by 6 pixels.
  const int Left = Kind.Inset, Top = Kind.Inset;
  const int Width = Picture.Width() - 2 * Kind.Inset, Height = Picture.Height() - 2 * Kind.Inset;
  // Pixels outside the image show the background, so they must already have it for the file to
  // give back the same picture.
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X)
      if ((X < Left || Y < Top || X >= Left + Width || Y >= Top + Height) &&
          Picture.Pixel(X, Y) != Picture.Pixel(0, 0))
        throw std::logic_error("the border around an inset picture must be its background");
  Check(EGifPutImageDesc(Gif, Left, Top, Width, Height, Kind.Interlaced,
                         Kind.LocalColors ? Local : nullptr));
  std::vector<int> Order;
  if (Kind.Interlaced) {
    // The four GIF interlace passes; Height 5 gives rows 0, 4, 2, 1, 3.
    const int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
    for (int Pass = 0; Pass < 4; ++Pass)
      for (int Y = Starts[Pass]; Y < Height; Y += Steps[Pass])
        Order.push_back(Y);
  } else {
    for (int Y = 0; Y < Height; ++Y)
      Order.push_back(Y);
  }
  std::vector<GifPixelType> Line(static_cast<std::size_t>(Width));
  // Each line is written in pass order, so the file's n-th line is image row Order[n].
  for (int Y : Order) {
    for (int X = 0; X < Width; ++X)
      Line[std::size_t(X)] = GifPixelType(Index.Index.at(Picture.Pixel(Left + X, Top + Y)));
    Check(EGifPutLine(Gif, Line.data(), Width));
  }
  if (Kind.Animated) {
    // The second picture covers the whole screen with the table's last index, without interlacing.
    Check(EGifPutImageDesc(Gif, 0, 0, Picture.Width(), Picture.Height(), false,
                           Kind.LocalColors ? Local : nullptr));
    std::vector<GifPixelType> Other(std::size_t(Picture.Width()), GifPixelType(TableSize - 1));
    for (int Y = 0; Y < Picture.Height(); ++Y)
      Check(EGifPutLine(Gif, Other.data(), Picture.Width()));
  }
  GifFreeMapObject(Global);
  GifFreeMapObject(Local);
  // Closing writes the trailer and frees Gif, whether or not it succeeds.
  if (EGifCloseFile(Gif, &Error) != GIF_OK)
    throw std::runtime_error("GIF not written: " + std::string(GifErrorString(Error)));
}

// Skips the 8-byte signature; each chunk is a big-endian length, a 4-byte type, the data and a
// 4-byte CRC, which is dropped. Fewer than 12 bytes left ends the loop, so trailing bytes are
// ignored.
std::vector<TPngChunk> SplitPng(const std::vector<unsigned char>& Bytes) {
  std::vector<TPngChunk> Chunks;
  for (std::size_t At = 8; At + 12 <= Bytes.size();) {
    const std::size_t Length = std::size_t(Bytes[At]) << 24 | std::size_t(Bytes[At + 1]) << 16 |
                               std::size_t(Bytes[At + 2]) << 8 | Bytes[At + 3];
    if (At + 12 + Length > Bytes.size())
      throw std::logic_error("a PNG chunk passes the end of the file");
    TPngChunk Chunk;
    Chunk.Type.assign(Bytes.begin() + std::ptrdiff_t(At + 4),
                      Bytes.begin() + std::ptrdiff_t(At + 8));
    Chunk.Data.assign(Bytes.begin() + std::ptrdiff_t(At + 8),
                      Bytes.begin() + std::ptrdiff_t(At + 8 + Length));
    Chunks.push_back(std::move(Chunk));
    At += 12 + Length;
  }
  return Chunks;
}

std::vector<unsigned char> JoinPng(const std::vector<TPngChunk>& Chunks) {
  // The PNG signature.
  std::vector<unsigned char> Bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto Put32 = [&Bytes](std::uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
      Bytes.push_back(static_cast<unsigned char>(Value >> Shift));
  };
  for (const TPngChunk& Chunk : Chunks) {
    Put32(std::uint32_t(Chunk.Data.size()));
    // The CRC covers type and data but not the length, so it starts after the length field.
    const std::size_t Start = Bytes.size();
    Bytes.insert(Bytes.end(), Chunk.Type.begin(), Chunk.Type.end());
    Bytes.insert(Bytes.end(), Chunk.Data.begin(), Chunk.Data.end());
    Put32(std::uint32_t(crc32(0, Bytes.data() + Start, uInt(Bytes.size() - Start))));
  }
  return Bytes;
}

std::vector<unsigned char> ExifWithOrientation(int Orientation, bool BigEndian) {
  std::vector<unsigned char> D;
  for (const char C : {'E', 'x', 'i', 'f', '\0', '\0'})
    D.push_back(static_cast<unsigned char>(C));
  auto Put16 = [&](unsigned V) {
    D.push_back(std::uint8_t(BigEndian ? V >> 8 : V));
    D.push_back(std::uint8_t(BigEndian ? V : V >> 8));
  };
  auto Put32 = [&](std::uint32_t V) {
    Put16(BigEndian ? V >> 16 : V & 0xFFFF);
    Put16(BigEndian ? V & 0xFFFF : V >> 16);
  };
  // TIFF byte order mark, then 42; offsets count from this mark, so 8 points just past the 8-byte
  // header.
  D.push_back(BigEndian ? 'M' : 'I');
  D.push_back(BigEndian ? 'M' : 'I');
  Put16(42);
  Put32(8); // the first directory right after the header
  // Two entries: a picture description first, so that the orientation is not the only one.
  Put16(2);
  Put16(0x010E);
  // With four bytes, the text fits in the entry's 4-byte value field instead of needing an offset.
  Put16(2); // ASCII, four bytes in the entry itself
  Put32(4);
  for (const char C : {'c', 'a', 't', '\0'})
    D.push_back(static_cast<unsigned char>(C));
  Put16(0x0112);
  Put16(3); // SHORT
  Put32(1);
  // A SHORT fills the first half of the 4-byte value field; the rest is zero.
  Put16(unsigned(Orientation));
  Put16(0);
  Put32(0); // no next directory
  return D;
}

void WriteJpegFile(const std::string& FileName, const TBitmap& Picture, const TJpegKind& Kind) {
  std::FILE* File = std::fopen(FileName.c_str(), "wb");
  if (File == nullptr)
    throw std::runtime_error("cannot write " + FileName);
  jpeg_compress_struct Info;
  jpeg_error_mgr Errors;
  // A test's own mistake: libjpeg's standard handler prints it and ends the program.
  Info.err = jpeg_std_error(&Errors);
  jpeg_create_compress(&Info);
  jpeg_stdio_dest(&Info, File);
  Info.image_width = JDIMENSION(Picture.Width());
  Info.image_height = JDIMENSION(Picture.Height());
  const bool Print = Kind.Cmyk || Kind.Ycck;
  Info.input_components = Kind.Grey ? 1 : Print ? 4 : 3;
  Info.in_color_space = Kind.Grey ? JCS_GRAYSCALE : Print ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so it is set first; set_colorspace then picks the
  // colour space stored in the file.
  jpeg_set_defaults(&Info);
  if (Print)
    jpeg_set_colorspace(&Info, Kind.Ycck ? JCS_YCCK : JCS_CMYK);
  // TRUE keeps the quantisation values within baseline limits.
  jpeg_set_quality(&Info, Kind.Quality, TRUE);
  if (Kind.Progressive)
    jpeg_simple_progression(&Info);
  Info.arith_code = Kind.Arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&Info, TRUE);
  // Markers may only be written after jpeg_start_compress and before the first scanline.
  if (Kind.Orientation != 0) {
    const std::vector<unsigned char> Exif = ExifWithOrientation(Kind.Orientation, Kind.BigEndian);
    jpeg_write_marker(&Info, JPEG_APP0 + 1, Exif.data(), unsigned(Exif.size()));
  }
  std::vector<JSAMPLE> Row(std::size_t(Picture.Width()) * std::size_t(Info.input_components));
  for (int Y = 0; Y < Picture.Height(); ++Y) {
    for (int X = 0; X < Picture.Width(); ++X) {
      const TColor C = Picture.Pixel(X, Y);
      JSAMPLE* P = Row.data() + std::size_t(X) * std::size_t(Info.input_components);
      if (Kind.Grey) {
        // A grey file keeps the green channel only.
        P[0] = Green(C);
      } else if (Print) {
        // Ink where the light is missing, no black ink.
        P[0] = JSAMPLE(255 - Red(C));
        P[1] = JSAMPLE(255 - Green(C));
        P[2] = JSAMPLE(255 - Blue(C));
        P[3] = 0;
      } else {
        P[0] = Red(C);
        P[1] = Green(C);
        P[2] = Blue(C);
      }
    }
    JSAMPROW Rows[1] = {Row.data()};
    // One row at a time, from the single reused Row buffer.
    jpeg_write_scanlines(&Info, Rows, 1);
  }
  // Finishing flushes the data into File, so it comes before the file is closed.
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  std::fclose(File);
}

} // namespace quorvel::test
