#pragma once

#include "convert/conversion.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// A row label of the report: at least two decimal digits ("00", "07", "29").
std::string TwoDigits(std::uint8_t Value);

// The line formats of the analysis report. The conversion decides the values; these functions
// alone know how they are written.
namespace report {

constexpr const char* Extension = ".txt";

std::string FileNameLine(const std::string& FileName);
std::string ColorCountLine(int Colors);
std::string PaletteHeading();
std::string PaletteLine(const TColorEntry& Entry);
std::string CellHeading();
std::string CellLine(int Row, const TConversion& C);
std::string SlotHeading();
std::string SlotLine(int Row, const std::array<TRowSlot, ColorSlots>& Slots);
std::string InverseHeading();
std::string InverseRowLine(int Row);
// One line of an examined row: per column the slots of its four Atari pixels, then ",".
std::string SlotGridLine(const std::uint8_t (*Slots)[4], int Columns);
// The slots present in the inverse cells, each followed by ",".
std::string SlotListLine(const std::array<bool, ColorSlots>& Present);
// The new fill patterns in the order they were handed out: "s=PP," per slot.
std::string PatternLine(const std::array<int, 4>& SlotOrder,
                        const std::array<std::uint8_t, 5>& Patterns);

} // namespace report

// A report's text, line by line, each line ended by CR LF.
class TReportLines {
public:
  void Line(const std::string& Text);
  std::string Text() && { return std::move(FText); }

private:
  std::string FText;
};

// The whole report of a complete conversion of the picture FileName, lines ended by CR LF.
std::string ReportText(const TConversion& C, const std::string& FileName);

struct TNamedBytes {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};

// The files of a complete conversion named after PictureFileName, beside it, in the order they
// are written: NAME.inv, NAME.mic, NAME.col, NAME.txt.
std::vector<TNamedBytes> ConversionFiles(const TConversion& C, const std::string& PictureFileName);

// Writes a group of files all or none; answers their names in order. Throws EInOutError naming
// the file that could not be written, leaving every file as it was.
std::vector<std::string> WriteFileGroup(const std::vector<TNamedBytes>& Files);
std::vector<std::string> WriteConversionFiles(const TConversion& C,
                                              const std::string& PictureFileName);

} // namespace quorvel
