#pragma once

#include "convert/conversion.h"
#include "image/bitmap.h"
#include "image/types.h"
#include "window/controls.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

class TUserInterface;

constexpr const char* ProgramTitle = "Quorvel Creator v1.4";

// The window's controls as headless models, painted from the session after every command.
struct TState {
  TState();

  // The window.
  std::string Caption = ProgramTitle;
  TBounds FormBounds{56, 125, 934, 545};

  TBevel Bevel3{"Bevel3", {542, 8, 390, 288}}; // frames the colour map
  TBevel Bevel2{"Bevel2", {1, 300, 538, 244}}; // frames the unused pixels
  TBevel Bevel1{"Bevel1", {1, 52, 538, 244}};  // frames the picture, strip and palettes
  // The working view: the picture being converted.
  TImage Image1{"Image1", {3, 54, 384, 240}};
  // The count strip: each row's number of colours; a click blacks out rows of that count.
  TImage Image2{"Image2", {389, 54, 16, 240}};
  // The numbers the count strip shows, and the working view as last analysed, with the picture
  // file it holds, which a click on the strip shows again.
  std::array<std::uint8_t, BufferRows> RowCounts{};
  TBitmap Analyzed;
  std::string AnalyzedFrom;
  // The unused pixels: those whose colour got no colour register ("Save unused colors").
  TImage Image3{"Image3", {3, 302, 384, 240}};
  // The row palettes: up to 16 swatches per row, picked from by the colour map.
  TImage Image4{"Image4", {407, 54, 128, 240}};
  // The player/missile colour map ("Save Color Map").
  TImage Image5{"Image5", {544, 54, 384, 240}};
  // The replacement colour for marked colours.
  TImage Image6{"Image6", {464, 10, 72, 33}};
  TButton Button1{"Button1", {170, 10, 96, 33}, "Analyze BMP"}; // open and convert a picture
  TButton Button2{"Button2", {402, 304, 119, 33}, "Save unused colors"}; // saves Image3
  // Which rows are examined for inverse cells (TConvertOptions::InverseRows).
  TRadioGroup RadioGroup1{"RadioGroup1", {9, 0, 64, 49}, "INVERS", Labels(InverseRowsWords)};
  // Whether pixels without a register are drawn (TConvertOptions::DrawsUnslottedPixels).
  TRadioGroup RadioGroup2{"RadioGroup2", {88, 0, 64, 49}, "COLORS", Labels(UnslottedWords)};
  TButton Button3{"Button3", {280, 10, 96, 33}, "Analyze ROWs"};   // convert row by row
  TButton Button4{"Button4", {568, 10, 96, 33}, "Save New BMP"};   // the edited picture
  TButton Button5{"Button5", {816, 10, 96, 33}, "Save Color Map"}; // saves Image5
  // Whether a picked colour is marked in its own row or in all (MarksEveryRow).
  TRadioGroup RadioGroup3{"RadioGroup3", {400, 0, 57, 49}, "change", {"row", "rows"}};
  // Shows the screen the last conversion's data files make.
  TButton ButtonPreview{"ButtonPreview", {692, 10, 96, 33}, "Atari preview"};
  // Under "Atari preview", in the free corner below Image5; the note says what it wrote.
  TButton ButtonExport{"ButtonExport", {692, 304, 96, 33}, "Export for Atari"};
  std::string ExportNote;
  // Below "Watch": the picture made into the closest one the Atari shows exactly, and the
  // fitted picture saved again; the note gives the fit's figures.
  TButton ButtonFit{"ButtonFit", {568, 432, 96, 33}, "Fit to Atari"};
  TButton ButtonSaveFit{"ButtonSaveFit", {568, 472, 112, 33}, "Save fitted picture"};
  std::string FitNote;
  // Below the fit's buttons: the working view converted line by line, every line its own
  // colour registers.
  TButton ButtonLines{"ButtonLines", {568, 510, 112, 30}, "Analyze LINEs"};
  TOpenDialog OpenDialog1; // its FileName names every file the commands write
  // The status text beside "Watch": what the last command wrote, its warnings about the
  // picture, and, while Watching, every message, which would otherwise be a box: a watch that
  // converts on every save must never stop and wait on one.
  std::string StatusText;
  bool Watching = false;

  // Where the mouse was last over the count strip and the row palettes.
  std::int32_t HoverRow = 0;
  std::int32_t PickColumn = 0;
  std::int32_t PickRow = 0;

  // Where message boxes, error boxes and the file dialog go.
  TUserInterface* Ui = nullptr;
};

} // namespace quorvel
