#pragma once

#include "image/types.h"

#include <vector>

namespace quorvel {

class TBitmap;

// Drawing on a bitmap. The pen and brush belong to the canvas, not to the pixels: a copy of a
// bitmap starts with a fresh canvas (black pen, white brush), as a newly assigned picture does.
class TCanvas {
public:
  TColor PenColor = clBlack;
  TColor BrushColor = clWhite;

  // Pixels[X, Y]; reads outside the bitmap answer clInvalid, writes there are ignored.
  TColor Pixel(int X, int Y) const;
  void SetPixel(int X, int Y, TColor Color);

  // Fills X1..X2-1, Y1..Y2-1 with the brush and outlines that area with the pen.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void MoveTo(int X, int Y);
  // A 1-pixel line in the pen colour from the pen position to (X, Y), the end point left out.
  void LineTo(int X, int Y);
  // Copies Source's rectangle Src to Dest; both must be the same size (no stretching).
  void CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& Src);

private:
  friend class TBitmap;
  explicit TCanvas(TBitmap* Owner) : FOwner(Owner) {}
  TBitmap* FOwner;
  int FPenX = 0;
  int FPenY = 0;
};

// A picture of 24-bit colours. Every pixel reads back exactly the colour painted into it.
class TBitmap {
public:
  TBitmap() : FCanvas(this) {}
  TBitmap(int Width, int Height);
  TBitmap(const TBitmap& Other);
  TBitmap& operator=(const TBitmap& Other);
  TBitmap(TBitmap&& Other) noexcept;
  TBitmap& operator=(TBitmap&& Other) noexcept;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // Resizing keeps the pixels of the overlapping area; new pixels are black.
  void SetWidth(int Width) { SetSize(Width, FHeight); }
  void SetHeight(int Height) { SetSize(FWidth, Height); }
  void SetSize(int Width, int Height);

  TCanvas& Canvas() { return FCanvas; }
  const TCanvas& Canvas() const { return FCanvas; }

  TColor Pixel(int X, int Y) const { return FPixels[std::size_t(Y) * FWidth + X]; }
  void SetPixel(int X, int Y, TColor Color) {
    FPixels[std::size_t(Y) * FWidth + X] = Color & 0xFFFFFF;
  }
  bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < FWidth && Y < FHeight; }
  const std::vector<TColor>& Pixels() const { return FPixels; }

  friend bool operator==(const TBitmap& A, const TBitmap& B) {
    return A.FWidth == B.FWidth && A.FHeight == B.FHeight && A.FPixels == B.FPixels;
  }

private:
  friend class TCanvas;
  friend class TPictureLines;
  TColor* Row(int Y) { return FPixels.data() + std::size_t(Y) * FWidth; }

  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor> FPixels;
  TCanvas FCanvas;
};

} // namespace quorvel
