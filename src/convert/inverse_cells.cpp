#include "convert/conversion.h"

namespace quorvel {

bool IsInverseRow(const TConversion& C, TInverseRows InverseRows, int Row) {
  return InverseRows == TInverseRows::MoreThanFourColors ? C.RowColorCount[Row] > 4
                                                         : C.RowColorCount[Row] == 5;
}

namespace {

// Slots 3 and 4 both draw with bit pair 11. An inverse character shows 11 in COLPF3, the fifth
// colour, so a cell with slot 4 is made inverse, unless it also holds slot 3, which would then
// show in the wrong colour. Where that happens the row's slots 0-3 get new patterns so that the
// slots used beside slot 4 take 00, 01, 10 first.
void ExamineRow(TConversion& C, int R) {
  TInverseRowNote& Note = C.InverseNotes[R];
  Note.Examined = true;
  std::uint8_t* InverseLine = C.Inverse.data() + std::size_t(R) * screen::BytesPerLine;
  for (int Col = 0; Col < C.Columns; ++Col) {
    std::array<bool, ColorSlots> CellSlots{};
    for (int L = 0; L < 8; ++L)
      for (int P = 0; P < 4; ++P) {
        const int Slot = C.RowSlots[R][C.PixelColor(4 * Col + P, 8 * R + L)].Slot;
        if (Slot >= 0 && Slot < ColorSlots)
          CellSlots[Slot] = true;
      }
    if (!CellSlots[4])
      continue;
    for (int Slot = 0; Slot < ColorSlots; ++Slot)
      Note.Slots[Slot] = Note.Slots[Slot] || CellSlots[Slot];
    if (!CellSlots[3])
      InverseLine[Col] = screen::InverseCell;
  }
  if (!Note.Slots[3])
    return;
  Note.Repatterned = true;
  int N = 0;
  for (bool Inverse : {true, false})
    for (int Slot = 0; Slot < 4; ++Slot)
      if (Note.Slots[Slot] == Inverse) {
        C.RowPatterns[R][Slot] = SlotPatterns[N];
        Note.Order[N++] = Slot;
      }
}

} // namespace

void FindInverseCells(TConversion& C, TInverseRows InverseRows) {
  for (int R = 0; R < screen::InverseFileRows; ++R)
    if (IsInverseRow(C, InverseRows, R))
      ExamineRow(C, R);
}

} // namespace quorvel
