// quorvel-bench-pictures FOLDER: writes the pictures of the whole-process comparison,
// sixteen.bmp (384 x 240, 16 colours in bands four cells wide, as an artist draws),
// rows16.bmp (384 x 240, 16 colours in every character row and more than four in every cell,
// so that every row of "Analyze ROWs" warns), photo384.bmp (384 x 240, every pixel its own
// colour) and photograph.bmp (4000 x 3000, almost every pixel its own colour, as a camera
// gives).

#include "image/bitmap.h"
#include "image/bitmap_file.h"

#include <exception>
#include <iostream>
#include <string>

using namespace quorvel;

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "Usage: quorvel-bench-pictures FOLDER\n";
    return 2;
  }
  const std::string Folder = std::string(argv[1]) + "/";
  try {
    TBitmap Sixteen(384, 240);
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 384; ++X) {
        // Four colours in every row of cells, sixteen in the picture.
        const int Band = (Y / 60) * 4 + (X / 32 + Y / 8) % 4;
        Sixteen.SetPixel(X, Y, TColor(0x0F0F0F * (Band + 1)) ^ TColor(Band * 0x1020));
      }
    SaveBitmapFile(Sixteen, Folder + "sixteen.bmp");

    TBitmap Rows16(384, 240);
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 384; ++X) {
        const int Index = (X / 2 + Y) % 16;
        Rows16.SetPixel(X, Y, TColor(0x0F0F0F * (Index + 1)) ^ TColor(Index * 0x1020));
      }
    SaveBitmapFile(Rows16, Folder + "rows16.bmp");

    TBitmap Photo384(384, 240);
    for (int Y = 0; Y < 240; ++Y)
      for (int X = 0; X < 384; ++X)
        Photo384.SetPixel(X, Y, TColor(Y * 384 + X) * 0xB7u & 0xFFFFFF);
    SaveBitmapFile(Photo384, Folder + "photo384.bmp");

    TBitmap Photograph(4000, 3000);
    TColor Next = 0;
    for (int Y = 0; Y < 3000; ++Y)
      for (int X = 0; X < 4000; ++X)
        Photograph.SetPixel(X, Y, (Next++ * 0xB7u) & 0xFFFFFF);
    SaveBitmapFile(Photograph, Folder + "photograph.bmp");
  } catch (const std::exception& Error) {
    std::cerr << Error.what() << "\n";
    return 1;
  }
  return 0;
}
