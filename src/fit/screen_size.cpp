// Bringing any picture to the screen's 384 x 240 pixels.

#include "fit/fit.h"

#include "atari/hardware.h"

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

// What a television shows of the wide playfield, in screen pixels.
constexpr int ShownLeft = atari::FirstShownColumn * atari::CellPixels * atari::ScreenPixelsPerPixel;
constexpr int ShownWidth = atari::ShownColumns * atari::CellPixels * atari::ScreenPixelsPerPixel;

// Picture's pixels into Screen with its top left corner at (Left, Top); what falls outside the
// screen is cut off.
void Place(TBitmap& Screen, const TBitmap& Picture, int Left, int Top) {
  for (int Y = std::max(0, Top); Y < std::min(Screen.Height(), Top + Picture.Height()); ++Y)
    for (int X = std::max(0, Left); X < std::min(Screen.Width(), Left + Picture.Width()); ++X)
      Screen.SetPixel(X, Y, Picture.Pixel(X - Left, Y - Top));
}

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

// Picture scaled to W x H, sRGB-aware: reducing averages areas, enlarging interpolates with a
// sharp cubic.
TBitmap Resized(const TBitmap& Picture, int W, int H) {
  if (W == Picture.Width() && H == Picture.Height())
    return Picture;
  const std::vector<std::uint8_t> In = ToBytes(Picture);
  std::vector<std::uint8_t> Out(std::size_t(W) * std::size_t(H) * 3);
  const bool Reducing = W < Picture.Width();
  stbir_resize_uint8_generic(In.data(), Picture.Width(), Picture.Height(), 0, Out.data(), W, H, 0,
                             3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                             Reducing ? STBIR_FILTER_BOX : STBIR_FILTER_CATMULLROM,
                             STBIR_COLORSPACE_SRGB, nullptr);
  TBitmap Result(W, H);
  std::size_t I = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X, I += 3)
      Result.SetPixel(X, Y, TColor(Out[I]) | TColor(Out[I + 1]) << 8 | TColor(Out[I + 2]) << 16);
  return Result;
}

// The size a picture of W x H is scaled to, keeping its proportions, to just cover the screen.
TPictureSize CoverSize(int W, int H) {
  constexpr int Width = atari::PictureWidth, Height = atari::PictureHeight;
  const double Scale = std::max(double(Width) / W, double(Height) / H);
  return {std::max(Width, int(std::lround(W * Scale))),
          std::max(Height, int(std::lround(H * Scale)))};
}

} // namespace

TPictureSize ScreenReadSize(TPictureSize Size) {
  if (ScreenSizing(Size.Width, Size.Height) != TScreenSizing::ScaledDown)
    return Size;
  return CoverSize(Size.Width, Size.Height);
}

TScreenSizing ScreenSizing(int W, int H) {
  constexpr int Width = atari::PictureWidth, Height = atari::PictureHeight;
  if (W == Width && H == Height)
    return TScreenSizing::AsItIs;
  if (W == Width / 2 && H == Height)
    return TScreenSizing::Doubled;
  if (W <= Width && H <= Height)
    return W <= ShownWidth ? TScreenSizing::Centred : TScreenSizing::Narrowed;
  return W > Width && H > Height ? TScreenSizing::ScaledDown : TScreenSizing::ScaledUp;
}

TBitmap ToScreenSize(const TBitmap& Picture) {
  constexpr int Width = atari::PictureWidth, Height = atari::PictureHeight;
  const int W = Picture.Width(), H = Picture.Height();
  const TScreenSizing Sizing = ScreenSizing(W, H);
  if (Sizing == TScreenSizing::AsItIs)
    return Picture;
  TBitmap Screen(Width, Height);
  if (W <= 0 || H <= 0)
    return Screen;
  switch (Sizing) {
  case TScreenSizing::AsItIs:
    break;
  case TScreenSizing::Doubled:
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        Screen.SetPixel(X, Y, Picture.Pixel(X / 2, Y));
    break;
  // A picture smaller than the screen keeps its size and sits in the middle of what a
  // television shows, on black: columns 3 to 44, the outer ones being hidden by the set. One
  // too wide for them is brought down to their width first.
  case TScreenSizing::Centred:
  case TScreenSizing::Narrowed: {
    const TBitmap Inside = Sizing == TScreenSizing::Centred
                               ? Picture
                               : Resized(Picture, ShownWidth,
                                         std::max(1, int(std::lround(double(H) * ShownWidth / W))));
    Place(Screen, Inside, ShownLeft + (ShownWidth - Inside.Width()) / 2,
          (Height - Inside.Height()) / 2);
    break;
  }
  // Cover the screen, keeping the picture's proportions, and cut the middle out.
  case TScreenSizing::ScaledDown:
  case TScreenSizing::ScaledUp: {
    const TPictureSize Cover = CoverSize(W, H);
    const TBitmap Scaled = Resized(Picture, Cover.Width, Cover.Height);
    Place(Screen, Scaled, -(Scaled.Width() - Width) / 2, -(Scaled.Height() - Height) / 2);
    break;
  }
  }
  return Screen;
}

} // namespace quorvel
