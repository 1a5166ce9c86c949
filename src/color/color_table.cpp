#include "color/color_table.h"

#include <bit>

#include "color/atari_palette.h"

namespace quorvel {

namespace {

constexpr std::size_t InitialSlotCount = 64;
// Up to this many colours the look-up index alone tells whether a colour is in; beyond it the
// bit per colour takes over. A drawing's few colours thus never touch the 2 MiB of bits, which
// a short run would spend more time mapping than converting.
constexpr int BitsFromCount = 4096;

} // namespace

std::uint8_t AtariColorOf(std::uint8_t v) {
  if (v < 2)
    return 0;
  // A hue's darkest value stays in its hue: one below it would be the palest value of the hue
  // before, and navy would show as pale violet.
  if ((v & 0x0F) == 0)
    return v;
  return static_cast<std::uint8_t>((v - 1) & 0xFE);
}

void TColorTable::Reset() {
  for (const TColorEntry& Entry : Entries)
    if (Entry.Color <= 0xFFFFFF && !Seen.empty())
      Seen[Entry.Color >> 6] &= ~(std::uint64_t(1) << (Entry.Color & 63));
  Entries.resize(1);
  ResizeSlots(InitialSlotCount);
}

void TColorTable::AddColor(TColor Color) {
  if (Entries.empty())
    Reset();
  // Picture colours have no top byte: one bit each tells whether they are in already, which
  // stays fast and small even for the millions of colours of a photograph.
  if (Color <= 0xFFFFFF && Seen.empty() && Count() >= BitsFromCount) {
    Seen.assign(std::size_t(1) << 18, 0);
    for (int Index = 0; Index < Count(); ++Index)
      if (Entries[Index].Color <= 0xFFFFFF)
        Seen[Entries[Index].Color >> 6] |= std::uint64_t(1) << (Entries[Index].Color & 63);
  }
  if (Color <= 0xFFFFFF && !Seen.empty()) {
    std::uint64_t& Word = Seen[Color >> 6];
    const std::uint64_t Bit = std::uint64_t(1) << (Color & 63);
    if (Word & Bit)
      return;
    Word |= Bit;
  } else {
    IndexEntries();
    if (Slots[Probe(Color)].Index >= 0)
      return;
  }
  Entries[Count()] = {Color, AtariColorOf(RgbToAtari(Color)), 0, 0};
  Entries.emplace_back();
}

int TColorTable::FindColor(TColor Color) const {
  if (Entries.empty())
    return 0;
  IndexEntries();
  const int Index = Slots[Probe(Color)].Index;
  return Index >= 0 ? Index : 0;
}

// The look-up index is brought up to date only when a look-up needs it: a census that ends
// above the colour limit never pays for indexing its colours.
void TColorTable::IndexEntries() const {
  if (IndexedCount == Count())
    return;
  std::size_t SlotCount = Slots.size();
  while (2 * std::size_t(Count() + 1) > SlotCount)
    SlotCount *= 2;
  if (SlotCount != Slots.size()) {
    ResizeSlots(SlotCount);
    return;
  }
  for (int Index = IndexedCount; Index < Count(); ++Index)
    Slots[Probe(Entries[Index].Color)] = {Entries[Index].Color, Index};
  IndexedCount = Count();
}

std::size_t TColorTable::Probe(TColor Color) const {
  // Fibonacci hashing: the top bits of the product mix all four bytes of the colour, so a
  // picture whose colours differ only in blue still spreads over the slots.
  const std::size_t Mask = Slots.size() - 1;
  std::size_t Position = static_cast<std::uint32_t>(Color * 0x9E3779B1u) >> SlotShift;
  while (Slots[Position].Index >= 0 && Slots[Position].Color != Color)
    Position = (Position + 1) & Mask;
  return Position;
}

void TColorTable::ResizeSlots(std::size_t SlotCount) const {
  Slots.assign(SlotCount, {0, -1});
  SlotShift = 32 - std::countr_zero(SlotCount);
  for (int Index = 0; Index < Count(); ++Index)
    Slots[Probe(Entries[Index].Color)] = {Entries[Index].Color, Index};
  IndexedCount = Count();
}

} // namespace quorvel
