#include "color/color_table.h"

#include <bit>

#include "color/atari_palette.h"

namespace quorvel {

namespace {

constexpr std::size_t InitialSlotCount = 64;

} // namespace

std::uint8_t AtariColorOf(std::uint8_t v) {
  if (v < 2)
    return 0;
  return static_cast<std::uint8_t>((v - 1) & 0xFE);
}

void TColorTable::Reset() {
  Entries.resize(1);
  ResizeSlots(InitialSlotCount);
}

void TColorTable::AddColor(TColor Color) {
  if (Entries.empty())
    Reset();
  const std::size_t Position = Probe(Color);
  if (Slots[Position].Index >= 0)
    return;

  const int Index = Count();
  Entries[Index] = {Color, AtariColorOf(RgbToAtari(Color)), 0, 0};
  Entries.emplace_back();
  Slots[Position] = {Color, Index};
  if (2 * Entries.size() > Slots.size())
    ResizeSlots(2 * Slots.size());
}

int TColorTable::FindColor(TColor Color) const {
  if (Slots.empty())
    return 0;
  const int Index = Slots[Probe(Color)].Index;
  return Index >= 0 ? Index : 0;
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

void TColorTable::ResizeSlots(std::size_t SlotCount) {
  Slots.assign(SlotCount, {0, -1});
  SlotShift = 32 - std::countr_zero(SlotCount);
  for (int Index = 0; Index < Count(); ++Index)
    Slots[Probe(Entries[Index].Color)] = {Entries[Index].Color, Index};
}

} // namespace quorvel
