#include "convert/conversion.h"

#include "output/report.h"
#include "output/screen_files.h"
#include "platform/file_services.h"

namespace quorvel {

bool IsInverseRow(const TState& S, TInverseRows InverseRows, std::uint8_t Row) {
  return InverseRows == TInverseRows::MoreThanFourColors ? S.RowColorCount[Row] > 4
                                                         : S.RowColorCount[Row] == 5;
}

namespace {

constexpr std::uint8_t NoSlot = 255;

// Slots 3 and 4 both draw with bit pair 11. An inverse character shows 11 in COLPF3, the fifth
// colour, so a cell with slot 4 is made inverse, unless it also holds slot 3, which would then
// show in the wrong colour. Where that happens the row's slots 0-3 get new patterns so that the
// slots used beside slot 4 take 00, 01, 10 first.
void ExamineRow(TState& S, int R, std::uint8_t* InverseLine, TAnalysisFiles& Report) {
  Report.ReportLine(report::InverseRowLine(R));
  std::uint8_t SlotGrid[MaxColumns][4][8];
  const TCanvas& Picture = S.Image1.Canvas();
  for (int L = 0; L < 8; ++L) {
    std::uint8_t Line[MaxColumns][4];
    for (int C = 0; C < S.Columns; ++C)
      for (int P = 0; P < 4; ++P) {
        const int K = S.ColorTable.FindColor(Picture.Pixel(8 * C + 2 * P, 8 * R + L)) & 0xFF;
        SlotGrid[C][P][L] = Line[C][P] = std::uint8_t(S.RowSlots[R][K].Slot);
      }
    Report.ReportLine(report::SlotGridLine(Line, S.Columns));
  }

  std::array<bool, ColorSlots> InverseSlots{};
  for (int C = 0; C < S.Columns; ++C) {
    std::array<bool, ColorSlots> CellSlots{};
    for (int L = 0; L < 8; ++L)
      for (int P = 0; P < 4; ++P)
        if (SlotGrid[C][P][L] < ColorSlots)
          CellSlots[SlotGrid[C][P][L]] = true;
    if (!CellSlots[4])
      continue;
    for (int Slot = 0; Slot < ColorSlots; ++Slot)
      InverseSlots[Slot] = InverseSlots[Slot] || CellSlots[Slot];
    if (!CellSlots[3])
      InverseLine[C] = screen::InverseCell;
  }

  Report.ReportLine("");
  Report.ReportLine(report::SlotListLine(InverseSlots));
  Report.ReportLine("");
  if (!InverseSlots[3])
    return;
  std::array<int, 4> Order{};
  int N = 0;
  for (bool Inverse : {true, false})
    for (int Slot = 0; Slot < 4; ++Slot)
      if (InverseSlots[Slot] == Inverse) {
        S.RowPatterns[R][Slot] = SlotPatterns[N];
        Order[N++] = Slot;
      }
  Report.ReportLine(report::PatternLine(Order, S.RowPatterns[R]));
}

} // namespace

void WriteInverseMap(TState& S, TInverseRows InverseRows, TAnalysisFiles& Files) {
  Files.ReportLine("");
  Files.ReportLine(report::InverseHeading());
  std::array<std::uint8_t, screen::InverseFileSize> Inverse{};
  for (int R = 0; R < screen::InverseRows; ++R)
    if (IsInverseRow(S, InverseRows, std::uint8_t(R)))
      ExamineRow(S, R, Inverse.data() + std::size_t(R) * screen::BytesPerLine, Files);
  Files.WriteInverseMap(Inverse);
}

} // namespace quorvel
