/*
 * Refuses a picture whose claimed size passes the side or area limit, naming file, size and limit.
 */
#include "platform/picture_limits.h"

#include "platform/errors.h"

namespace quorvel {

void CheckPictureSize(const std::string& FileName, std::int64_t Width, std::int64_t Height) {
  const std::string Size =
      "picture of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
  if (Width > MaxPictureSide || Height > MaxPictureSide)
    throw EInvalidGraphic(FileName, Size + " is larger than the limit of " +
                                        std::to_string(MaxPictureSide) + " pixels a side");
  // With both sides at most 16384 the product cannot overflow; 16384 x 16384 is 2^28, twice the
  // area limit.
  if (Width * Height > MaxPictureArea)
    throw EInvalidGraphic(FileName, Size + " is larger than the limit of " +
                                        std::to_string(MaxPictureArea) + " pixels in all");
}

} // namespace quorvel
