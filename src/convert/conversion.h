#pragma once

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

// Loads the picture into WorkBitmap, Image1 and ReferenceBitmap. False, after telling the user,
// when the file does not exist; the loader's own errors are thrown.
bool LoadPicture(TState& S, const std::string& FileName);

// The whole conversion of one picture file. Analyzed becomes true only when every stage ran.
void AnalyzePicture(TState& S, const std::string& FileName);

// The stages after the analysis, in the order AnalyzePicture runs them.
void AssignRowSlots(TState& S, std::array<std::uint32_t, ColorSlots> Counts, std::uint8_t Row);
void EncodeBitmap(TState& S, const std::string& FileName);
bool IsInverseRow(const TState& S, std::uint8_t Row);
void WriteInverseMap(TState& S, const std::string& FileName);
void WriteColorRegisters(TState& S, const std::string& FileName);

} // namespace quorvel
