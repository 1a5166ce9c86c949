// Writes a bitmap again as a PNG or a GIF file, or its top left 64 x 40 pixels as a bitmap (a
// picture of the wrong size), for the Windows comparison's pictures:
// quorvel_windows_pictures IN.bmp OUT.png|OUT.gif|OUT.bmp

#include "image/bitmap_file.h"
#include "support/picture_writers.h"

#include <exception>
#include <iostream>
#include <string>

using namespace quorvel;

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: quorvel_windows_pictures IN.bmp OUT.png|OUT.gif|OUT.bmp\n";
    return 2;
  }
  try {
    const TBitmap Picture = LoadBitmapFile(argv[1]);
    const std::string Out = argv[2];
    if (Out.ends_with(".png"))
      test::WritePngFile(Out, Picture, test::TPngKind{test::TPngColor::Rgb, 8, true});
    else if (Out.ends_with(".gif"))
      test::WriteGifFile(Out, Picture, test::TGifKind{true});
    else {
      TBitmap Cut(64, 40);
      for (int Y = 0; Y < Cut.Height(); ++Y)
        for (int X = 0; X < Cut.Width(); ++X)
          Cut.SetPixel(X, Y, Picture.Pixel(X, Y));
      SaveBitmapFile(Cut, Out);
    }
  } catch (const std::exception& Error) {
    std::cerr << Error.what() << "\n";
    return 1;
  }
  return 0;
}
