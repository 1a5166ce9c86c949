#pragma once

#include "output/analysis_files.h"
#include "state/working_state.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

// A row label of the report: at least two decimal digits ("00", "07", "29").
std::string TwoDigits(std::uint8_t Value);

// The line formats of the analysis report. The stages decide the values; these functions
// alone know how they are written.
namespace report {

constexpr const char* Extension = ".txt";

std::string FileNameLine(const std::string& FileName);
std::string ColorCountLine(int Colors);
std::string PaletteHeading();
std::string PaletteLine(const TColorEntry& Entry);
std::string CellHeading();
std::string CellLine(int Row, const TState& S);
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

// Starts the report of the picture FileName with its palette and cell sections.
void WriteReportHead(const TState& S, const std::string& FileName, TAnalysisFiles& Files);

} // namespace quorvel
