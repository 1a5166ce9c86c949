#pragma once

#include "image/picture_format.h"

#include <cstdint>
#include <string>

namespace quorvel {

// The largest picture any reader takes in, the defaults that common image tools ship with:
// 16384 pixels across, 16384 down and 128 million in all. A picture of 384 x 240 is what this
// program works on; the limits leave room for photographs and scans opened by mistake while a
// damaged or hostile header that claims a giant picture is refused before any pixel memory
// is allocated.
struct PictureLimits {
  static constexpr std::int64_t MaxWidth = 16384;
  static constexpr std::int64_t MaxHeight = 16384;
  static constexpr std::int64_t MaxArea = 128000000;
};

inline bool PictureSizeAllowed(std::int64_t Width, std::int64_t Height) {
  return Width > 0 && Height > 0 && Width <= PictureLimits::MaxWidth &&
         Height <= PictureLimits::MaxHeight && Width * Height <= PictureLimits::MaxArea;
}

// Throws EInvalidGraphic naming the file's format, the file, the size its header claims and the
// limit it breaks.
inline void CheckPictureSize(TPictureFormat Format, const std::string& FileName, std::int64_t Width,
                             std::int64_t Height) {
  const std::string Size = std::to_string(Width) + " x " + std::to_string(Height);
  auto Refuse = [&](const std::string& Limit) {
    throw PictureRefusal(Format, TRefusal::NotRead, FileName,
                         "picture of " + Size + " pixels is too large: " + Limit);
  };
  if (Width <= 0 || Height <= 0)
    throw PictureRefusal(Format, TRefusal::Damaged, FileName, "no pixels: " + Size);
  if (Width > PictureLimits::MaxWidth)
    Refuse("at most " + std::to_string(PictureLimits::MaxWidth) + " pixels wide");
  if (Height > PictureLimits::MaxHeight)
    Refuse("at most " + std::to_string(PictureLimits::MaxHeight) + " pixels high");
  if (Width * Height > PictureLimits::MaxArea)
    Refuse("at most " + std::to_string(PictureLimits::MaxArea) + " pixels in all, this has " +
           std::to_string(Width * Height));
}

} // namespace quorvel
