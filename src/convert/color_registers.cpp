#include "convert/conversion.h"

namespace quorvel {

// Each slot's colour goes to the register its fill pattern selects: 00 COLBAK, 01 COLPF0,
// 10 COLPF1, 11 COLPF2 for slots 0-3, and COLPF3, which only inverse characters show, for
// slot 4. A slot that a row does not use keeps the colour of the last row that used it, so
// the register does not change needlessly between rows.
void FillColorRegisters(TConversion& C) {
  screen::TRegisterTables& Tables = C.Registers;
  std::array<std::uint8_t, 5> SlotColors{};
  for (int R = 0; R < C.Rows; ++R) {
    for (int K = 0; K < ColorSlots; ++K) {
      const int Slot = C.RowSlots[R][K].Slot;
      if (Slot >= 0 && Slot <= 4)
        SlotColors[Slot] = C.ColorTable[K].AtariColor;
    }
    for (int L = 0; L < 8; ++L)
      for (int Slot = 0; Slot < 5; ++Slot) {
        int Table;
        switch (C.RowPatterns[R][Slot]) {
        case 0x00:
          Table = 0;
          break;
        case 0x55:
          Table = 1;
          break;
        case 0xAA:
          Table = 2;
          break;
        case 0xFF:
          Table = Slot == 4 ? 4 : 3;
          break;
        default:
          continue;
        }
        Tables[std::size_t(Table) * screen::RegisterTableSize + 8 * R + L] = SlotColors[Slot];
      }
  }
}

} // namespace quorvel
