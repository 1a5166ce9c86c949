#pragma once

#include "image/bitmap.h"

#include <cstdio>
#include <string>

namespace quorvel {

// Reads a Windows bitmap file of any common kind (1, 4, 8, 16, 24 or 32 bits per pixel, colour
// table, bit fields, RLE4/RLE8, bottom-up or top-down, OS/2 and Windows headers) into a 24-bit
// picture; alpha is dropped. The whole file is checked against its own header first, so a
// damaged file is refused instead of shown with guessed pixels.
// Throws EInOutError when the file cannot be read, EInvalidGraphic when it is not a bitmap
// this reader can take in full.
TBitmap LoadBitmapFile(const std::string& FileName);
// The same on a file already open at its start; FileName names it in the messages.
TBitmap ReadBitmapFile(std::FILE* File, const std::string& FileName);

// Writes a 24-bit uncompressed bottom-up Windows bitmap, replacing the file. A bitmap without
// pixels becomes a zero-byte file. Throws EInOutError on any failure and then leaves no
// half-written file behind.
void SaveBitmapFile(const TBitmap& Bitmap, const std::string& FileName);

} // namespace quorvel
