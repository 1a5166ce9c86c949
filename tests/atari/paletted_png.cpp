/*
 * Reads a PNG file with libpng and returns its palette indices row by row, throwing
 * std::runtime_error prefixed with the file name on any failure. The file handle closes itself on
 * every exit. libpng errors return through setjmp, where the structs are freed before the throw.
 * The whole image is read at once, and the rows are copied out only for an 8-bit palette image.
 */
#include "paletted_png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quorvel::test {

TPalettedImage ReadPalettedPng(const std::string& FileName) {
  const auto Fail = [&](const std::string& Reason) {
    return std::runtime_error(FileName + ": " + Reason);
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "rb"),
                                                       &std::fclose);
  if (!File)
    throw Fail("cannot be opened");
  png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // The info struct is made only when the read struct exists, so one test of Info covers both
  // allocations failing.
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info) {
    png_destroy_read_struct(&Png, nullptr, nullptr);
    throw Fail("out of memory");
  }
  TPalettedImage Image;
  // libpng reports errors by longjmp; nothing with a destructor lives between here and there.
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    throw Fail("not a readable PNG file");
  }
  png_init_io(Png, File.get());
  png_read_png(Png, Info, PNG_TRANSFORM_PACKING, nullptr);
  // Any other colour type or depth still reaches the cleanup below, so the structs are freed on
  // both paths before the throw or the return.
  const bool Paletted =
      png_get_color_type(Png, Info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(Png, Info) == 8;
  if (Paletted) {
    Image.Width = int(png_get_image_width(Png, Info));
    Image.Height = int(png_get_image_height(Png, Info));
    // The product is taken in size_t so that large dimensions cannot overflow int.
    Image.Indices.resize(std::size_t(Image.Width) * std::size_t(Image.Height));
    png_bytepp Rows = png_get_rows(Png, Info);
    // Row Y starts at Y * Width in Indices: with Width 384, row 2 starts at byte 768.
    for (int Y = 0; Y < Image.Height; ++Y)
      std::copy(Rows[Y], Rows[Y] + Image.Width,
                Image.Indices.begin() + std::ptrdiff_t(Y) * Image.Width);
  }
  png_destroy_read_struct(&Png, &Info, nullptr);
  if (!Paletted)
    throw Fail("not an 8-bit paletted PNG");
  return Image;
}

} // namespace quorvel::test
