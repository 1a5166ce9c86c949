/*
 * A picture held as one vector of colours, row after row, with a canvas bound to it that draws
 * only inside it. Each TBitmap holds a TCanvas that points back to it, so every copy, move and
 * assignment binds a fresh canvas to the new object and never keeps the source's pointer. Canvas
 * reads outside the picture give clInvalid and writes outside it are dropped. Rectangle and
 * CopyRect store only the low 24 bits of a colour.
 */
#include "image/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace quorvel {

TColor TCanvas::Pixel(int X, int Y) const {
  // Out of bounds gives clInvalid rather than touching the vector.
  return FOwner->Contains(X, Y) ? FOwner->Pixel(X, Y) : clInvalid;
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
  if (FOwner->Contains(X, Y))
    FOwner->SetPixel(X, Y, Color);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  // Corners may come in any order; the right and bottom edges are exclusive. Rectangle(0, 0, 4, 3)
  // covers x 0-3 and y 0-2: rows 0 and 2 in the pen, and row 1 in the brush with pen pixels at x 0
  // and x 3.
  if (X2 < X1)
    std::swap(X1, X2);
  if (Y2 < Y1)
    std::swap(Y1, Y2);
  const int Left = std::max(X1, 0), Right = std::min(X2, FOwner->Width());
  const int Top = std::max(Y1, 0), Bottom = std::min(Y2, FOwner->Height());
  if (Left >= Right)
    return;
  const TColor Pen = PenColor & 0xFFFFFF, Brush = BrushColor & 0xFFFFFF;
  // Row by row: the outline's rows in the pen, the others in the brush between pen edges.
  for (int Y = Top; Y < Bottom; ++Y) {
    TColor* Line = FOwner->Row(Y);
    // These tests use the unclipped corners, so an edge cut off by the picture's border draws no
    // outline along the border.
    const bool EdgeRow = Y == Y1 || Y == Y2 - 1;
    std::fill(Line + Left, Line + Right, EdgeRow ? Pen : Brush);
    if (Left == X1)
      Line[Left] = Pen;
    if (Right == X2)
      Line[Right - 1] = Pen;
  }
}

void TCanvas::MoveTo(int X, int Y) {
  FPenX = X;
  FPenY = Y;
}

void TCanvas::LineTo(int X, int Y) {
  // Bresenham from the pen position; the end point itself is not drawn.
  int X0 = FPenX, Y0 = FPenY;
  // DY is kept negative so that a single error term steers both axes.
  const int DX = std::abs(X - X0), DY = -std::abs(Y - Y0);
  const int SX = X0 < X ? 1 : -1, SY = Y0 < Y ? 1 : -1;
  int Err = DX + DY;
  // The loop stops on reaching the end point without drawing it, and a line to the pen's own
  // position draws nothing; MoveTo then lets the next LineTo carry on from there.
  while (X0 != X || Y0 != Y) {
    SetPixel(X0, Y0, PenColor);
    const int E2 = 2 * Err;
    if (E2 >= DY) {
      Err += DY;
      X0 += SX;
    }
    if (E2 <= DX) {
      Err += DX;
      Y0 += SY;
    }
  }
  MoveTo(X, Y);
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& Src) {
  // Only the smaller of the two rectangles' sizes is copied.
  const int W = std::min(Dest.Right - Dest.Left, Src.Right - Src.Left);
  const int H = std::min(Dest.Bottom - Dest.Top, Src.Bottom - Src.Top);
  const TBitmap& From = *Source.FOwner;
  // Only the part that lies inside both pictures is copied, a line at a time.
  const int X0 = std::max({0, -Src.Left, -Dest.Left});
  const int Y0 = std::max({0, -Src.Top, -Dest.Top});
  const int X1 = std::min({W, From.Width() - Src.Left, FOwner->Width() - Dest.Left});
  const int Y1 = std::min({H, From.Height() - Src.Top, FOwner->Height() - Dest.Top});
  if (X1 <= X0 || Y1 <= Y0)
    return;
  // In the order a pixel-by-pixel copy goes, so a picture copied onto itself comes out the same.
  for (int Y = Y0; Y < Y1; ++Y) {
    const TColor* In = From.FPixels.data() + std::size_t(Src.Top + Y) * From.FWidth + Src.Left;
    TColor* Out = FOwner->Row(Dest.Top + Y) + Dest.Left;
    for (int X = X0; X < X1; ++X)
      Out[X] = In[X] & 0xFFFFFF;
  }
}

TBitmap::TBitmap(int Width, int Height) : FCanvas(this) {
  SetSize(Width, Height);
}

TBitmap::TBitmap(const TBitmap& Other)
    : FWidth(Other.FWidth), FHeight(Other.FHeight), FPixels(Other.FPixels), FCanvas(this) {}

TBitmap& TBitmap::operator=(const TBitmap& Other) {
  if (this != &Other) {
    FWidth = Other.FWidth;
    FHeight = Other.FHeight;
    FPixels = Other.FPixels;
    FCanvas = TCanvas(this);
  }
  return *this;
}

TBitmap::TBitmap(TBitmap&& Other) noexcept
    : FWidth(Other.FWidth), FHeight(Other.FHeight), FPixels(std::move(Other.FPixels)),
      FCanvas(this) {
  // A moved-from bitmap is left as an empty 0 x 0 picture.
  Other.FWidth = Other.FHeight = 0;
  Other.FPixels.clear();
}

TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept {
  if (this != &Other) {
    FWidth = Other.FWidth;
    FHeight = Other.FHeight;
    FPixels = std::move(Other.FPixels);
    FCanvas = TCanvas(this);
    Other.FWidth = Other.FHeight = 0;
    Other.FPixels.clear();
  }
  return *this;
}

void TBitmap::SetSize(int Width, int Height) {
  // Throws before anything changes, so the bitmap keeps its size and pixels.
  if (Width < 0 || Height < 0)
    throw std::invalid_argument("negative bitmap size");
  // The same size leaves the pixels untouched. Otherwise the new pixels start black and the
  // overlap at the top left is kept: 4 x 3 to 2 x 5 keeps columns 0-1 of rows 0-2, and rows 3-4
  // come out black.
  if (Width == FWidth && Height == FHeight)
    return;
  std::vector<TColor> Pixels(std::size_t(Width) * Height, clBlack);
  const int W = std::min(Width, FWidth), H = std::min(Height, FHeight);
  for (int Y = 0; Y < H; ++Y)
    std::copy_n(FPixels.begin() + std::ptrdiff_t(Y) * FWidth, W,
                Pixels.begin() + std::ptrdiff_t(Y) * Width);
  FPixels = std::move(Pixels);
  FWidth = Width;
  FHeight = Height;
}

} // namespace quorvel
