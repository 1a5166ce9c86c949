#pragma once

// A second, deliberately plain implementation of "Analyze BMP", written apart from the program's
// own conversion so that the two can be held against each other byte for byte. It keeps every
// rule in one place and favours the most literal reading of each rule over speed: linear colour
// searches, whole-array loops, no shared helpers with the program.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::model {

// A picture as the census sees it: $00BBGGRR per pixel, row after row from the top.
struct TModelPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;

  TModelPicture() = default;
  TModelPicture(int W, int H, std::uint32_t Fill = 0)
      : Width(W), Height(H), Pixels(std::size_t(W) * std::size_t(H), Fill) {}
  std::uint32_t At(int X, int Y) const { return Pixels[std::size_t(Y) * Width + X]; }
  void Set(int X, int Y, std::uint32_t C) { Pixels[std::size_t(Y) * Width + X] = C & 0xFFFFFF; }
};

struct TModelChoices {
  // "INVERS": 0 examines rows of more than four colours, 1 rows of exactly five.
  int Invers = 0;
  // "COLORS": 0 leaves pixels without a register as 00, 1 draws them with slot (slot mod 3).
  int Colors = 0;
};

struct TModelColor {
  std::uint32_t Color = 0;
  std::uint8_t AtariColor = 0;
  std::uint32_t Count = 0;
  std::uint8_t Rank = 0;
};

struct TModelResult {
  // False when the analysis stopped at the colour limit: no file is written then.
  bool Converted = false;
  // Message boxes in the order they were shown: {text, caption}.
  std::vector<std::pair<std::string, std::string>> Messages;

  std::string Report;                  // NAME.txt, CR LF line ends
  std::vector<std::uint8_t> Bitmap;    // NAME.mic
  std::vector<std::uint8_t> Inverse;   // NAME.inv
  std::vector<std::uint8_t> Registers; // NAME.col
  // The unused-colour picture, 384 x 240, black where nothing was painted.
  TModelPicture Unused;
  // The row palettes, 128 x 240: swatch colours where swatches were painted, Background (the
  // caller's button-face colour) elsewhere.
  TModelPicture Palettes;

  // The analysis results, for focused checks.
  int Columns = 0;
  int Rows = 0;
  std::vector<TModelColor> Colors;
  std::array<std::uint8_t, 31> RowColorCount{};
  std::array<std::array<std::int16_t, 64>, 31> RowSlots{};
  std::array<std::array<std::uint8_t, 5>, 31> RowPatterns{};
};

extern const std::array<std::uint32_t, 256> ModelPalette;

std::uint8_t ModelRgbToAtari(std::uint32_t Color);
std::uint8_t ModelAtariColorOf(std::uint8_t V);

// The conversion of one picture that the user chose as FileName (written into the report as
// given), with the two radio group choices.
TModelResult ModelConvert(const TModelPicture& Picture, const std::string& FileName,
                          const TModelChoices& Choices, std::uint32_t Background = 0xF0F0F0);

// The report's and data files' names: the extension of the file name proper replaced.
std::string ModelChangeExt(const std::string& FileName, const std::string& Extension);

// 24-bit uncompressed Windows bitmaps, bottom-up, written and read without the program's code.
std::vector<std::uint8_t> ModelEncodeBmp(const TModelPicture& Picture);
// Reads a 24-bit uncompressed bitmap (bottom-up or top-down); throws std::runtime_error else.
TModelPicture ModelDecodeBmp(const std::vector<std::uint8_t>& Bytes);

} // namespace quorvel::model
