// Bringing any picture to the screen's 384 x 240 pixels.

#include "fit/fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace quorvel {

namespace {

std::vector<std::uint8_t> ToBytes(const TBitmap& Picture) {
  std::vector<std::uint8_t> Bytes(std::size_t(Picture.Width()) * std::size_t(Picture.Height()) * 3);
  std::size_t I = 0;
  for (const TColor Color : Picture.Pixels()) {
    Bytes[I++] = std::uint8_t(Color & 0xFF);
    Bytes[I++] = std::uint8_t((Color >> 8) & 0xFF);
    Bytes[I++] = std::uint8_t((Color >> 16) & 0xFF);
  }
  return Bytes;
}

} // namespace

TBitmap ToScreenSize(const TBitmap& Picture) {
  using fit::Height;
  using fit::Width;
  const int W = Picture.Width(), H = Picture.Height();
  if (W == Width && H == Height)
    return Picture;
  TBitmap Screen(Width, Height);
  if (W <= 0 || H <= 0)
    return Screen;
  if (W == Width / 2 && H == Height) {
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        Screen.SetPixel(X, Y, Picture.Pixel(X / 2, Y));
    return Screen;
  }
  // Cover the screen, keeping the picture's proportions, and cut the middle out. Reducing
  // averages areas; enlarging interpolates with a sharp cubic.
  const double Scale = std::max(double(Width) / W, double(Height) / H);
  const int ScaledW = std::max(Width, int(std::lround(W * Scale)));
  const int ScaledH = std::max(Height, int(std::lround(H * Scale)));
  const std::vector<std::uint8_t> In = ToBytes(Picture);
  std::vector<std::uint8_t> Out(std::size_t(ScaledW) * std::size_t(ScaledH) * 3);
  const stbir_filter Filter = Scale < 1 ? STBIR_FILTER_BOX : STBIR_FILTER_CATMULLROM;
  stbir_resize_uint8_generic(In.data(), W, H, 0, Out.data(), ScaledW, ScaledH, 0, 3,
                             STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, Filter,
                             STBIR_COLORSPACE_SRGB, nullptr);
  const int Left = (ScaledW - Width) / 2, Top = (ScaledH - Height) / 2;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const std::size_t I =
          (std::size_t(Y + Top) * std::size_t(ScaledW) + std::size_t(X + Left)) * 3;
      Screen.SetPixel(X, Y, TColor(Out[I]) | TColor(Out[I + 1]) << 8 | TColor(Out[I + 2]) << 16);
    }
  return Screen;
}

} // namespace quorvel
