#pragma once

#include "output/analysis_files.h"
#include "platform/command_result.h"
#include "state/choices.h"
#include "state/working_state.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

constexpr int MaxColors = 31;
// Fill bytes of slots 0-4: bit pairs 00, 01, 10, 11, 11 repeated across a byte. Slots 3 and 4
// share 11; only an inverse character tells them apart.
constexpr std::array<std::uint8_t, 5> SlotPatterns{0x00, 0x55, 0xAA, 0xFF, 0xFF};
// Pixel 0, the leftmost of a byte, is in bits 7-6.
constexpr std::array<std::uint8_t, 4> PixelMasks{0xC0, 0x30, 0x0C, 0x03};

// What an analysis did; Colors is the number of distinct colours the picture holds (more than
// 31 when it stopped for that), 0 when it was not read.
struct TAnalysisResult : TCommandResult {
  int Colors = 0;
};

// The whole conversion of one picture file, after the workspace reset: loads it into
// WorkBitmap, Image1 and ReferenceBitmap, analyses it and writes its report and data files
// beside it. Its messages are shown through S.Ui and noted in the result; an error ends it as
// Failed. Analyzed becomes true only when every stage ran.
TAnalysisResult Analyze(TState& S, const std::string& FileName, const TConvertOptions& Options);

// The same for a picture in memory that stands for the file FileName: the files go where Files
// says, which may be nowhere.
TAnalysisResult AnalyzeBitmap(TState& S, const TBitmap& Picture, const std::string& FileName,
                              const TConvertOptions& Options, TAnalysisFiles& Files);

// The stages after the analysis, in the order Analyze runs them.
void AssignRowSlots(TState& S, std::array<std::uint32_t, ColorSlots> Counts, std::uint8_t Row);
void EncodeBitmap(TState& S, const TConvertOptions& Options, TAnalysisFiles& Files);
bool IsInverseRow(const TState& S, TInverseRows InverseRows, std::uint8_t Row);
void WriteInverseMap(TState& S, TInverseRows InverseRows, TAnalysisFiles& Files);
void WriteColorRegisters(const TState& S, TAnalysisFiles& Files);

} // namespace quorvel
