#pragma once

#include <cstddef>

namespace quorvel {

// How a JPEG picture's stored pixels are turned to be seen, as its Exif data's orientation tag
// says: 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom,
// 5 mirrored along the diagonal from the top left, 6 turned a quarter clockwise, 7 mirrored
// along the other diagonal, 8 turned a quarter anticlockwise.
//
// The orientation an APP1 segment's data (from "Exif\0\0" on) give, or 1 where they hold no
// Exif data, no orientation tag or a value outside 1..8. The data come from the file: every
// offset and count is checked against Size before a byte is read.
int ExifOrientation(const unsigned char* Data, std::size_t Size);

// Whether an orientation turns the picture a quarter, so that its width becomes its height.
inline bool OrientationTransposes(int Orientation) {
  return Orientation >= 5 && Orientation <= 8;
}

// Where the stored pixel (X, Y) of a W x H picture is seen, in the picture turned as the
// orientation says (W x H, or H x W where it transposes).
inline void OrientedPosition(int Orientation, int W, int H, int X, int Y, int* ToX, int* ToY) {
  switch (Orientation) {
  default:
    *ToX = X, *ToY = Y;
    break;
  case 2:
    *ToX = W - 1 - X, *ToY = Y;
    break;
  case 3:
    *ToX = W - 1 - X, *ToY = H - 1 - Y;
    break;
  case 4:
    *ToX = X, *ToY = H - 1 - Y;
    break;
  case 5:
    *ToX = Y, *ToY = X;
    break;
  case 6:
    *ToX = H - 1 - Y, *ToY = X;
    break;
  case 7:
    *ToX = H - 1 - Y, *ToY = W - 1 - X;
    break;
  case 8:
    *ToX = Y, *ToY = W - 1 - X;
    break;
  }
}

} // namespace quorvel
