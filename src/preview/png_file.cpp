#include "preview/png_file.h"

#include "files/errors.h"
#include "files/file_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

void AppendEncoded(png_structp Png, png_bytep Data, png_size_t Size) {
  auto* Encoded = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(Png));
  Encoded->insert(Encoded->end(), Data, Data + Size);
}

void NoFlush(png_structp) {}

// libpng reports its errors by a long jump out of the encoder; the rows it needs are made
// before the jump point, so nothing with a destructor is skipped.
bool Encode(const std::vector<std::uint8_t>& Pixels, int Width, int Height,
            std::vector<std::uint8_t>& Encoded) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!Png)
    return false;
  png_infop Info = png_create_info_struct(Png);
  // libpng only reads the rows it is given, though its interface asks for writable ones.
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Height));
  for (int Y = 0; Y < Height; ++Y)
    Rows[std::size_t(Y)] =
        const_cast<png_bytep>(Pixels.data() + std::size_t(Y) * std::size_t(Width) * 3);
  if (!Info || setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, &Encoded, AppendEncoded, NoFlush);
  png_set_IHDR(Png, Info, png_uint_32(Width), png_uint_32(Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Png, Info);
  png_write_rows(Png, Rows.data(), png_uint_32(Height));
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

} // namespace

void SavePngFile(const TBitmap& Bitmap, const std::string& FileName) {
  if (Bitmap.Empty())
    throw EInOutError(FileName, "A picture without pixels cannot be saved as PNG");
  const int Width = Bitmap.Width(), Height = Bitmap.Height();
  std::vector<std::uint8_t> Pixels(std::size_t(Width) * std::size_t(Height) * 3);
  std::uint8_t* Out = Pixels.data();
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const TColor Color = Bitmap.Pixel(X, Y);
      *Out++ = std::uint8_t(Color & 0xFF);
      *Out++ = std::uint8_t((Color >> 8) & 0xFF);
      *Out++ = std::uint8_t((Color >> 16) & 0xFF);
    }
  std::vector<std::uint8_t> Encoded;
  if (!Encode(Pixels, Width, Height, Encoded))
    throw EInOutError(FileName, "The picture could not be encoded as PNG");
  WriteWholeFile(FileName, Encoded);
}

} // namespace quorvel
