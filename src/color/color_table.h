#pragma once

#include <cstdint>
#include <vector>

#include "image/types.h"

namespace quorvel {

struct TColorEntry {
  TColor Color = 0;
  // Always even; see AtariColorOf.
  std::uint8_t AtariColor = 0;
  std::uint32_t Count = 0;
  std::uint8_t Rank = 0;
};

// The colour register value stored for a colour whose RgbToAtari value is v: (v - 1) and $FE for
// v >= 2, else 0, one or two below v rather than v with its low bit cleared. Data files already
// written rely on exactly these values. The one exception is luminance 0 of hues 1-15 ($10,
// $20 ... $F0), which stays v: one below it is the palest value of the hue before ($0E for
// $10), so dark navy would turn pale violet.
std::uint8_t AtariColorOf(std::uint8_t v);

// The picture's distinct colours in the order the census first meets them; a colour's position
// is its colour index everywhere else. The array keeps one spare entry behind the colours, so its
// Length() is Count() + 1 once it has been Reset(); before that it is empty.
//
// AddColor and FindColor cost one look-up each however many colours there are: a photograph
// with millions of colours must reach the "too many colours" answer at once, not after seconds.
class TColorTable {
public:
  // Shortens the array to its spare entry alone, which keeps whatever entry 0 held until the
  // first colour is added. On the empty array this makes a zeroed spare entry.
  void Reset();

  // Takes Color in at the end if no entry holds it (all 32 bits compared); otherwise changes
  // nothing, Count included. On the empty array it first makes the spare entry, as Reset() does.
  void AddColor(TColor Color);

  // The colour index of Color, or 0 when the table does not hold it. Callers never need to tell
  // an absent colour from the colour at index 0.
  int FindColor(TColor Color) const;

  int Length() const { return static_cast<int>(Entries.size()); }
  int Count() const { return Entries.empty() ? 0 : Length() - 1; }

  // Entries 0 to Length() - 1, the spare one included. The index is checked: a colour index out
  // of range throws std::out_of_range.
  TColorEntry& operator[](int Index) { return Entries.at(static_cast<std::size_t>(Index)); }
  const TColorEntry& operator[](int Index) const {
    return Entries.at(static_cast<std::size_t>(Index));
  }

private:
  // Open addressing with linear probing over a power-of-two number of slots, at most half full.
  struct TSlot {
    TColor Color;
    std::int32_t Index; // -1 marks a free slot
  };

  std::size_t Probe(TColor Color) const;
  void ResizeSlots(std::size_t SlotCount) const;
  void IndexEntries() const;

  std::vector<TColorEntry> Entries;
  // One bit per 24-bit colour, set for the colours in Entries; made only once a picture has
  // thousands of colours, and kept from then on.
  std::vector<std::uint64_t> Seen;
  mutable std::vector<TSlot> Slots;
  mutable int SlotShift = 32;
  mutable int IndexedCount = 0;
};

} // namespace quorvel
