#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// The largest picture any reader accepts: 16384 pixels a side and 2^27 pixels (128
// megapixels) in all, the limits common image tools ship by default. A header that claims
// more is refused before a single pixel is allocated, so a small damaged or hostile file
// cannot make us take gigabytes.
constexpr std::int64_t MaxPictureSide = 16384;
constexpr std::int64_t MaxPictureArea = std::int64_t(1) << 27;

// Throws EInvalidGraphic naming the file, the size and the limit it passes.
void CheckPictureSize(const std::string& FileName, std::int64_t Width, std::int64_t Height);

} // namespace quorvel
