#pragma once

#include "image/bitmap.h"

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
  // Once all From.Height lines have come.
  TBitmap Take();

private:
  void Emit(int Y);

  TPictureSize FFrom, FTo;
  int FLine = 0; // lines added so far
  // For each pixel across, the result's pixel it starts in and the share of it that falls
  // there (the rest goes to the next pixel).
  std::vector<int> FColumn;
  std::vector<float> FShare;
  std::vector<float> FSums;    // the current line, summed across into the result's pixels
  std::vector<double> FAcc[2]; // the result's line being filled and the one after it
  TBitmap FResult;
};

// The same on a whole picture.
TBitmap Reduced(const TBitmap& Picture, TPictureSize To);

} // namespace quorvel
