// Writes a bitmap again as a PNG, a GIF or a JPEG file (stored turned a quarter, with the
// orientation tag that turns it back), or its top left 64 x 40 pixels as a bitmap (a picture of
// the wrong size), for the Windows comparison's pictures:
// quorvel_windows_pictures IN.bmp OUT.png|OUT.gif|OUT.jpg|OUT.bmp

#include "image/bitmap_file.h"
#include "support/picture_writers.h"

#include <exception>
#include <iostream>
#include <string>

using namespace quorvel;

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: quorvel_windows_pictures IN.bmp OUT.png|OUT.gif|OUT.jpg|OUT.bmp\n";
    return 2;
  }
  try {
    const TBitmap Picture = LoadBitmapFile(argv[1]);
    const std::string Out = argv[2];
    if (Out.ends_with(".png"))
      test::WritePngFile(Out, Picture, test::TPngKind{test::TPngColor::Rgb, 8, true});
    else if (Out.ends_with(".gif"))
      test::WriteGifFile(Out, Picture, test::TGifKind{true});
    else if (Out.ends_with(".jpg")) {
      // Turned a quarter anticlockwise, as tag 6 turns it back clockwise.
      TBitmap Stored(Picture.Height(), Picture.Width());
      for (int Y = 0; Y < Stored.Height(); ++Y)
        for (int X = 0; X < Stored.Width(); ++X)
          Stored.SetPixel(X, Y, Picture.Pixel(Picture.Width() - 1 - Y, X));
      test::WriteJpegFile(Out, Stored, {.Orientation = 6});
    } else {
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
