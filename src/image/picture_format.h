#pragma once

#include "files/errors.h"

#include <string>

namespace quorvel {

// The kinds of picture file the readers take.
enum class TPictureFormat { Bitmap, Png, Gif, Jpeg };

// Why a picture file is refused: its data are damaged, or it is sound but not a picture the
// readers take (too large, a layout they do not read).
enum class TRefusal { Damaged, NotRead };

// The error that refuses a picture file, its format and the kind of refusal first: "PNG file
// damaged", "GIF file not read". A bitmap keeps the loader's own words, "Bitmap image is not
// valid", whatever the reason.
inline EInvalidGraphic PictureRefusal(TPictureFormat Format, TRefusal Refusal,
                                      const std::string& FileName, const std::string& Reason) {
  if (Format == TPictureFormat::Bitmap)
    return EInvalidGraphic(FileName, Reason);
  const std::string Kind = Format == TPictureFormat::Png   ? "PNG file "
                           : Format == TPictureFormat::Gif ? "GIF file "
                                                           : "JPEG file ";
  return EInvalidGraphic(FileName, Reason,
                         Kind + (Refusal == TRefusal::Damaged ? "damaged" : "not read"));
}

} // namespace quorvel
