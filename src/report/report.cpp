/*
 * Turns a finished conversion into its text report and writes the conversion's output files.
 * ReportText calls the line formatters of the report namespace in a fixed order: file name, colour
 * count, palette, per-row cell colour counts and per-row slot lists. Then, for each examined row,
 * it adds a per-line slot grid, a slot list and, if the row was repatterned, its new patterns.
 * TReportLines gathers the lines. ConversionFiles names four byte blocks after the picture, and
 * WriteFileGroup hands them to ReplaceFiles as one group.
 */
#include "report/report.h"

#include "files/file_services.h"
#include "files/replace_files.h"

namespace quorvel {

// std::to_string of a uint8_t gives its decimal value, so 7 becomes "07" while 29 and 123 pass
// unchanged.
std::string TwoDigits(std::uint8_t Value) {
  std::string Text = std::to_string(Value);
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
  return "\t$" + IntToHex(Entry.Color, 8) + " x " + std::to_string(Entry.Count) + " -> " +
         IntToHex(Entry.AtariColor, 2) + " #" + std::to_string(Entry.Rank);
}

std::string CellHeading() {
  return "Used colors in cell:";
}

// CellColorCount is indexed column first, then row, and the row's total follows the trailing
// comma; three columns with counts 2, 4 and 1 in row 3 with total 5 give "03> 2,4,1, = 5".
std::string CellLine(int Row, const TConversion& C) {
  std::string Line = TwoDigits(std::uint8_t(Row)) + "> ";
  for (int Col = 0; Col < C.Columns; ++Col)
    Line += std::to_string(C.CellColorCount[Col][Row]) + ",";
  return Line + " = " + std::to_string(C.RowColorCount[Row]);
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

// Each column gives four numbers and then a comma, so slots {0, 1, 255, 2} print as "01-12,".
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

// Patterns is indexed by the slot numbers themselves, so every entry of SlotOrder must lie in 0 to
// 4.
std::string PatternLine(const std::array<int, 4>& SlotOrder,
                        const std::array<std::uint8_t, 5>& Patterns) {
  std::string Line;
  for (int S : SlotOrder)
    Line += std::to_string(S) + "=" + IntToHex(Patterns[S], 2) + ",";
  return Line;
}

} // namespace report

// Every line, even an empty one, gets CR LF, so a report always ends with a line break.
void TReportLines::Line(const std::string& Text) {
  FText += Text;
  FText += "\r\n";
}

std::string ReportText(const TConversion& C, const std::string& FileName) {
  TReportLines Report;
  Report.Line(report::FileNameLine(FileName));
  Report.Line(report::ColorCountLine(C.ColorTable.Count()));
  Report.Line(report::PaletteHeading());
  for (int K = 0; K < C.ColorTable.Count(); ++K)
    Report.Line(report::PaletteLine(C.ColorTable[K]));
  Report.Line("");
  Report.Line(report::CellHeading());
  for (int R = 0; R < C.Rows; ++R)
    Report.Line(report::CellLine(R, C));

  Report.Line("");
  Report.Line(report::SlotHeading());
  for (int R = 0; R < C.Rows; ++R)
    Report.Line(report::SlotLine(R, C.RowSlots[R]));

  Report.Line("");
  Report.Line(report::InverseHeading());
  // This section walks all DisplayRows rows rather than C.Rows and skips rows the conversion did
  // not examine. An examined row prints its label, eight grid lines, a blank line, its slot list
  // and another blank line.
  for (int R = 0; R < DisplayRows; ++R) {
    const TInverseRowNote& Note = C.InverseNotes[R];
    if (!Note.Examined)
      continue;
    Report.Line(report::InverseRowLine(R));
    for (int L = 0; L < 8; ++L) {
      // Sized by MaxColumns so that any column count fits; only the first C.Columns entries are
      // filled and printed.
      std::uint8_t Line[MaxColumns][4];
      for (int Col = 0; Col < C.Columns; ++Col)
        for (int P = 0; P < 4; ++P)
          Line[Col][P] = std::uint8_t(C.RowSlots[R][C.PixelColor(4 * Col + P, 8 * R + L)].Slot);
      Report.Line(report::SlotGridLine(Line, C.Columns));
    }
    Report.Line("");
    Report.Line(report::SlotListLine(Note.Slots));
    Report.Line("");
    if (Note.Repatterned)
      Report.Line(report::PatternLine(Note.Order, C.RowPatterns[R]));
  }
  // Text() can only be called on an rvalue, so the report is moved from here and not used again.
  return std::move(Report).Text();
}

std::vector<TNamedBytes> ConversionFiles(const TConversion& C, const std::string& PictureFileName) {
  const std::string Report = ReportText(C, PictureFileName);
  // The order of this list is the order in which WriteFileGroup writes the files and returns their
  // names.
  return {
      {ChangeFileExt(PictureFileName, screen::InverseExtension),
       {C.Inverse.begin(), C.Inverse.end()}},
      {ChangeFileExt(PictureFileName, screen::BitmapExtension), C.BitmapFileBytes()},
      {ChangeFileExt(PictureFileName, screen::RegisterExtension),
       {C.Registers.begin(), C.Registers.end()}},
      {ChangeFileExt(PictureFileName, report::Extension), {Report.begin(), Report.end()}},
  };
}

// Group holds pointers into the byte vectors of Files, so Files must stay unchanged until
// ReplaceFiles returns. Names are gathered first but returned only if ReplaceFiles does not throw.
std::vector<std::string> WriteFileGroup(const std::vector<TNamedBytes>& Files) {
  std::vector<TFileBytes> Group;
  std::vector<std::string> Names;
  for (const TNamedBytes& File : Files) {
    Group.push_back({File.Name, File.Bytes.data(), File.Bytes.size()});
    Names.push_back(File.Name);
  }
  ReplaceFiles(Group);
  return Names;
}

std::vector<std::string> WriteConversionFiles(const TConversion& C,
                                              const std::string& PictureFileName) {
  return WriteFileGroup(ConversionFiles(C, PictureFileName));
}

} // namespace quorvel
