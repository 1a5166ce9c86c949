#pragma once

#include "color/color_table.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

class TUserInterface;

constexpr int MaxColumns = 48;
// Rows of the per-row buffers; an analysis fills at most 29 of them, the displays show 30.
constexpr int BufferRows = 31;
constexpr int DisplayRows = 30;
constexpr int MaxAnalyzedRows = 29;
constexpr int ColorSlots = 64;
constexpr int PictureWidth = 384;
constexpr int PictureHeight = 240;

constexpr const char* ProgramTitle = "Quorvel Creator v1.4";

struct TRowSlot {
  TColor Color;
  std::int16_t Slot;
};

// Every variable that the commands share, with the window's controls as headless models:
// the conversion reads the picture from Image1 and the colours from the swatches, whether a
// window draws them or not.
struct TState {
  TState();

  // The window.
  std::string Caption = ProgramTitle;
  TBounds FormBounds{56, 125, 934, 545};
  bool DoubleBuffered = false;

  TBevel Bevel3{"Bevel3", {542, 8, 390, 288}};
  TBevel Bevel2{"Bevel2", {1, 300, 538, 244}};
  TBevel Bevel1{"Bevel1", {1, 52, 538, 244}};
  TImage Image1{"Image1", {3, 54, 384, 240}};
  TImage Image2{"Image2", {389, 54, 16, 240}};
  TImage Image3{"Image3", {3, 302, 384, 240}};
  TImage Image4{"Image4", {407, 54, 128, 240}};
  TImage Image5{"Image5", {544, 54, 384, 240}};
  TImage Image6{"Image6", {464, 10, 72, 33}};
  TButton Button1{"Button1", {170, 10, 96, 33}, "Analyze BMP"};
  TButton Button2{"Button2", {402, 304, 119, 33}, "Save unused colors"};
  TRadioGroup RadioGroup1{"RadioGroup1", {9, 0, 64, 49}, "INVERS", {">4", "=5"}};
  TRadioGroup RadioGroup2{"RadioGroup2", {88, 0, 64, 49}, "COLORS", {"0..4", "0..15"}};
  TButton Button3{"Button3", {280, 10, 96, 33}, "Analyze ROWs"};
  TButton Button4{"Button4", {568, 10, 96, 33}, "Save New BMP"};
  TButton Button5{"Button5", {816, 10, 96, 33}, "Save Color Map"};
  TRadioGroup RadioGroup3{"RadioGroup3", {400, 0, 57, 49}, "change", {"row", "rows"}};
  TButton ButtonPreview{"ButtonPreview", {692, 10, 96, 33}, "Atari preview"};
  // Under "Atari preview", in the free corner below Image5; the note says what it wrote.
  TButton ButtonExport{"ButtonExport", {692, 304, 96, 33}, "Export for Atari"};
  std::string ExportNote;
  TOpenDialog OpenDialog1;

  // The working bitmaps.
  TBitmap WorkBitmap;
  TBitmap AnalyzedBitmap;
  TBitmap ReferenceBitmap;

  // The analysis and its stages.
  std::array<std::array<std::uint8_t, BufferRows>, MaxColumns> CellColorCount{};
  TColorTable ColorTable;
  std::array<std::array<std::uint8_t, 5>, BufferRows> RowPatterns{};
  std::array<std::array<std::array<std::uint8_t, ColorSlots>, BufferRows>, MaxColumns> PmgMarks{};
  std::array<std::array<TRowSlot, ColorSlots>, BufferRows> RowSlots{};
  std::array<std::uint8_t, BufferRows> RowColorCount{};
  std::array<std::array<std::uint8_t, ColorSlots>, BufferRows> RowColorUsed{};
  std::uint8_t Columns = 0;
  std::uint8_t Rows = 0;
  bool Analyzed = false;

  // The data files the last conversion wrote and the picture it converted, for the preview:
  // the loaded picture after "Analyze BMP", the picture that was cut after "Analyze ROWs".
  std::string PreviewFile;
  TBitmap PreviewPicture;

  // Where the mouse was last over the count strip and the row palettes.
  std::int32_t HoverRow = 0;
  std::int32_t PickColumn = 0;
  std::int32_t PickRow = 0;

  // Where message boxes, error boxes and the file dialog go.
  TUserInterface* Ui = nullptr;
};

// Makes the three working bitmaps black 384 x 240 pictures, paints the row palettes button
// face, and gives Image1, Image3 and Image5 black pictures. Image2 and Image6 stay as they are.
void ResetWorkspace(TState& S);

// Loads a picture file into WorkBitmap (24 bits per pixel, its own size) and copies all of it
// onto Image1, which keeps what it showed outside the picture. The loader's errors are thrown.
void LoadWorkBitmap(TState& S, const std::string& FileName);

} // namespace quorvel
