#pragma once

#include "image/bitmap.h"
#include "image/picture_reduction.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

// Where a reader puts a picture's lines: into the whole picture or, where a smaller picture is
// wanted and the lines come in order from the top, straight into a reduction, so that the
// full-size picture is never held. Lines that come in another order (interlaced) are held
// whole and reduced at the end.
class TPictureLines {
public:
  TPictureLines(TPictureSize Size, const TWantedSize* Wanted, bool InOrder)
      : FSize(Size), FWanted(ReductionWanted(Wanted, Size)) {
    if (FWanted)
      FTo = (*Wanted)(Size);
    if (FWanted && InOrder) {
      FReducer.emplace(Size, FTo);
      FBuffer.assign(std::size_t(Size.Width), 0);
    } else {
      FWhole = TBitmap(Size.Width, Size.Height);
    }
  }

  // Where line Y's Width pixels go: 24-bit colours only. Held whole, a line keeps what was put
  // in it before; going straight into the reduction, every pixel must be set again.
  TColor* Line(int Y) { return FReducer ? FBuffer.data() : FWhole.Row(Y); }
  // Line Y is complete; lines come in order from the top.
  void Done(int) {
    if (FReducer)
      FReducer->Add(FBuffer.data());
  }
  // Whether lines go straight into the reduction, where AddBytes saves making colours of them.
  bool Streaming() const { return FReducer.has_value(); }
  // Line Y as red, green and blue bytes (Channels 3) or grey levels (1), when Streaming.
  void AddBytes(const std::uint8_t* Line, int Channels) { FReducer->AddBytes(Line, Channels); }
  TBitmap Take() {
    if (FReducer)
      return FReducer->Take();
    return FWanted ? Reduced(FWhole, FTo) : std::move(FWhole);
  }

private:
  TPictureSize FSize, FTo;
  bool FWanted;
  TBitmap FWhole;
  std::vector<TColor> FBuffer;
  std::optional<TLineReducer> FReducer;
};

} // namespace quorvel
