#pragma once

#include "image/bitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel {

struct TPictureSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TPictureSize&, const TPictureSize&) = default;
};

// The size a picture of the given size is wanted at, for a reader that may give it reduced.
// Where it is not smaller both ways, or not larger than 0 both ways, the picture is read at
// its own size.
using TWantedSize = std::function<TPictureSize(TPictureSize)>;

// Whether Wanted asks for a picture of Size smaller than it is.
bool ReductionWanted(const TWantedSize* Wanted, TPictureSize Size);

// A picture brought down to a smaller size line by line, as its lines come from the top: each
// pixel of the result is the average of the area of the full picture it covers, weighed by how
// much of each pixel falls in it, in linear light. Only two lines of the result are held on
// the way, never the full-size picture.
class TLineReducer {
public:
  // To must be at most From both ways, and larger than 0.
  TLineReducer(TPictureSize From, TPictureSize To);
  // The next line of the full picture, From.Width pixels.
  void Add(const TColor* Line);
  // The same as bytes: red, green and blue of each pixel (Channels 3) or its grey level (1).
  void AddBytes(const std::uint8_t* Line, int Channels);
  // Once all From.Height lines have come.
  TBitmap Take();

private:
  // Level(X, Channel) is the picture's value of the pixel, 0 to 255.
  template <class TLevel> void AddLine(const TLevel& Level);
  void Emit(int Y);

  TPictureSize FFrom, FTo;
  int FLine = 0; // lines added so far
  // Across, for each pixel of the result: the picture's pixels that fall wholly in it, from
  // FFirst up to FEnd, and whether the one at FEnd falls partly in it (FShare of it, the rest
  // in the next pixel).
  std::vector<int> FFirst, FEnd;
  std::vector<float> FShare;
  std::vector<float> FSums;    // the current line, summed across into the result's pixels
  std::vector<double> FAcc[2]; // the result's line being filled and the one after it
  TBitmap FResult;
};

// The same on a whole picture.
TBitmap Reduced(const TBitmap& Picture, TPictureSize To);

} // namespace quorvel
