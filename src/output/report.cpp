/*
 * Builds each line of the analysis report as a string, using tab-separated labels, IntToHex for
 * colours and TwoDigits for row labels. WriteReportHead then feeds the file name, colour count,
 * palette and per-row cell counts to TAnalysisFiles::ReportLine in that order, with an empty line
 * between the palette and the cell sections.
 */
#include "output/report.h"

#include "platform/file_services.h"

namespace quorvel {

std::string TwoDigits(std::uint8_t Value) {
  std::string Text = std::to_string(Value);
  // Pads only one-digit values: 7 gives "07", while 100 stays "100".
  return Text.size() < 2 ? "0" + Text : Text;
}

namespace report {

std::string FileNameLine(const std::string& FileName) {
  return "File name:\t\t\t" + FileName;
}

std::string ColorCountLine(int Colors) {
  return "Number of unique colors:\t" + std::to_string(Colors);
}

std::string PaletteHeading() {
  return "Palette:";
}

std::string PaletteLine(const TColorEntry& Entry) {
  // An entry prints as tab and $, then the colour in eight hex digits, " x " and its count, " -> "
  // and its Atari colour in two hex digits, then " #" and its rank.
  return "\t$" + IntToHex(Entry.Color, 8) + " x " + std::to_string(Entry.Count) + " -> " +
         IntToHex(Entry.AtariColor, 2) + " #" + std::to_string(Entry.Rank);
}

std::string CellHeading() {
  return "Used colors in cell:";
}

std::string CellLine(int Row, const TState& S) {
  std::string Line = TwoDigits(std::uint8_t(Row)) + "> ";
  // Each column adds its count for this row and a comma, so the total follows a trailing comma:
  // two columns with 3 and 4 colours and a total of 5 give "02> 3,4, = 5" for row 2.
  for (int C = 0; C < S.Columns; ++C)
    Line += std::to_string(S.CellColorCount[C][Row]) + ",";
  return Line + " = " + std::to_string(S.RowColorCount[Row]);
}

std::string SlotHeading() {
  return "Used colors (index) in row:";
}

std::string SlotLine(int Row, const std::array<TRowSlot, ColorSlots>& Slots) {
  std::string Line = TwoDigits(std::uint8_t(Row)) + "> ";
  for (int K = 0; K < 16; ++K)
    Line += std::to_string(Slots[K].Slot) + ",";
  return Line;
}

std::string InverseHeading() {
  return "Color 5 (index=4) takes a stand in these lines:";
}

std::string InverseRowLine(int Row) {
  return TwoDigits(std::uint8_t(Row)) + "> ";
}

std::string SlotGridLine(const std::uint8_t (*Slots)[4], int Columns) {
  std::string Line;
  for (int C = 0; C < Columns; ++C) {
    for (int P = 0; P < 4; ++P)
      // A pixel without a slot is stored as 255 but printed as the slot it stands for.
      Line += std::to_string(Slots[C][P] == 255 ? -1 : int(Slots[C][P]));
    Line += ",";
  }
  return Line;
}

std::string SlotListLine(const std::array<bool, ColorSlots>& Present) {
  std::string Line;
  for (int S = 0; S < ColorSlots; ++S)
    if (Present[S])
      Line += std::to_string(S) + ",";
  return Line;
}

std::string PatternLine(const std::array<int, 4>& SlotOrder,
                        const std::array<std::uint8_t, 5>& Patterns) {
  std::string Line;
  // Walks SlotOrder, so slots print in the order given, and Patterns is indexed by the slot number
  // itself.
  for (int S : SlotOrder)
    Line += std::to_string(S) + "=" + IntToHex(Patterns[S], 2) + ",";
  return Line;
}

} // namespace report

void WriteReportHead(const TState& S, const std::string& FileName, TAnalysisFiles& Files) {
  Files.ReportLine(report::FileNameLine(FileName));
  Files.ReportLine(report::ColorCountLine(S.ColorTable.Count()));
  Files.ReportLine(report::PaletteHeading());
  for (int K = 0; K < S.ColorTable.Count(); ++K)
    Files.ReportLine(report::PaletteLine(S.ColorTable[K]));
  Files.ReportLine("");
  Files.ReportLine(report::CellHeading());
  for (int R = 0; R < S.Rows; ++R)
    Files.ReportLine(report::CellLine(R, S));
}

} // namespace quorvel
