// Makes the input picture of an expected-output case: quorvel_make_cases CASE FILE.bmp
// The pictures are one character row high, every line alike, and are described here Atari
// pixel by Atari pixel (two screen pixels each), so that the expected files beside them can be
// worked out by hand.

#include "image/bitmap.h"
#include "image/bitmap_file.h"

#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// Five colours of the Atari palette and a grey that is none of its colours.
constexpr TColor Black = 0x000000, Rose = 0x7984D9, Green = 0x50C36D, White = 0xFFFFFF,
                 Red = 0x414CA1, Grey = 0x808080;

using TCells = std::vector<std::vector<TColor>>;

TBitmap Draw(const TCells& Cells) {
  TBitmap Picture(int(Cells.size()) * 8, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (std::size_t C = 0; C < Cells.size(); ++C)
      for (int P = 0; P < 4; ++P)
        for (int Half = 0; Half < 2; ++Half)
          Picture.SetPixel(int(8 * C) + 2 * P + Half, Y, Cells[C][std::size_t(P)]);
  return Picture;
}

const std::map<std::string, TCells> Cases{
    // Slots 3 and 4 share cell 1, so the row's patterns are handed out anew.
    {"report_example", {{Black, Black, Rose, Green}, {Black, White, Green, Red}}},
    // Slot 4 alone in cell 1 makes an inverse cell; the grey takes slot 5 and fits nowhere.
    {"unfit_colors",
     {{Black, Rose, Green, White},
      {Black, Red, Black, Black},
      {Black, Grey, Black, Black},
      {Black, Black, Black, Black},
      {Black, Black, Black, Black},
      {Black, Black, Black, Black},
      {Black, Black, Black, Black},
      {Black, Black, Black, Black}}},
    // Five colours with slot 4 alone in cell 1, converted row by row.
    {"inverse_rows", {{Black, Rose, Green, White}, {Black, Red, Black, Black}}},
};

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 || !Cases.contains(argv[1])) {
    std::cerr << "usage: quorvel_make_cases CASE FILE.bmp; cases:";
    for (const auto& [Name, Cells] : Cases)
      std::cerr << " " << Name;
    std::cerr << "\n";
    return 2;
  }
  try {
    SaveBitmapFile(Draw(Cases.at(argv[1])), argv[2]);
  } catch (const std::exception& Error) {
    std::cerr << Error.what() << "\n";
    return 1;
  }
  return 0;
}
