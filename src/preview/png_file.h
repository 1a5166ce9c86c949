#pragma once

#include "image/bitmap.h"

#include <string>

namespace quorvel {

// Writes the bitmap as a 24-bit PNG file, replacing the file. Throws EInOutError naming the
// file on any failure, and then leaves no half-written file behind.
void SavePngFile(const TBitmap& Bitmap, const std::string& FileName);

} // namespace quorvel
