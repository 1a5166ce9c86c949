// make-samples: draws the example pictures, sunset.bmp, landscape.bmp, rasterbars.bmp and
// balloons.bmp, into a folder.
//
// Both are drawn for the Atari's four-colour character mode: 384 x 240 with every Atari pixel
// two screen pixels wide, at most five colours in any character row of 8 lines, at most four in
// any cell of 8 x 8 screen pixels, and far fewer than 31 colours in all. Where a row holds five
// colours, the fifth keeps to cells of its own, so that an inverse character can show it.
// rasterbars.bmp is drawn for the line conversion instead: a new shade on every line, at most
// five colours on any line, the fifth in cells of its own. balloons.bmp is drawn for players:
// 9 colours in each of rows 7 to 10, more than the playfield alone shows.

#include "color/atari_palette.h"
#include "image/bitmap.h"
#include "image/bitmap_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel;

namespace {

constexpr int AtariWidth = 192;
constexpr int Height = 240;

// Every colour is an Atari palette colour, so the pictures convert without guesswork.
TColor Atari(int Value) {
  return AtariPalette[std::size_t(Value)];
}

// Draws in Atari pixels: both screen pixels of a pair always get the same colour.
class TCanvasAtari {
public:
  TCanvasAtari() : FBitmap(2 * AtariWidth, Height) {}

  void Plot(int X, int Y, TColor Color) {
    if (X < 0 || X >= AtariWidth || Y < 0 || Y >= Height)
      return;
    FBitmap.SetPixel(2 * X, Y, Color);
    FBitmap.SetPixel(2 * X + 1, Y, Color);
  }
  void Fill(int X1, int Y1, int X2, int Y2, TColor Color) {
    for (int Y = Y1; Y < Y2; ++Y)
      for (int X = X1; X < X2; ++X)
        Plot(X, Y, Color);
  }
  // An ellipse in screen proportions: an Atari pixel is twice as wide as it is high.
  void Disc(int CentreX, int CentreY, int Radius, TColor Color, int FromY = 0, int ToY = Height) {
    for (int Y = std::max(CentreY - Radius, FromY); Y <= CentreY + Radius && Y < ToY; ++Y)
      for (int X = 0; X < AtariWidth; ++X) {
        const int DX = 2 * (X - CentreX), DY = Y - CentreY;
        if (DX * DX + DY * DY <= Radius * Radius)
          Plot(X, Y, Color);
      }
  }
  const TBitmap& Bitmap() const { return FBitmap; }

private:
  TBitmap FBitmap;
};

// A sun setting into the sea: sky bands two character rows high, the sun's disc cut by the
// horizon, its reflection in streaks on the water, a dark headland and a sailing boat.
TBitmap Sunset() {
  TCanvasAtari C;
  const int Horizon = 152; // the top of row 19
  const int SkyBands[] = {0x73, 0x65, 0x55, 0x47, 0x37, 0x29, 0x2B, 0x1B, 0xFB, 0xFD};
  for (int Y = 0; Y < Horizon; ++Y)
    C.Fill(0, Y, AtariWidth, Y + 1, Atari(SkyBands[std::min(Y / 16, 9)]));
  const TColor Sun = Atari(0x1F);
  C.Disc(96, Horizon, 50, Sun, 0, Horizon);

  // The sea darkens towards the shore; the sun's reflection breaks into streaks.
  const TColor Streak = Atari(0x2B);
  for (int Y = Horizon; Y < Height; ++Y) {
    C.Fill(0, Y, AtariWidth, Y + 1, Atari(Y < 192 ? 0x85 : 0x83));
    const int Depth = Y - Horizon;
    if (Depth % 6 < 3) {
      const int Half = 26 - Depth / 5 + (Depth * 7) % 5;
      C.Fill(96 - Half, Y, 96 + Half, Y + 1, Depth < 12 ? Sun : Streak);
    }
  }

  // A headland on the left, black against the sky and the sea.
  const TColor Black = Atari(0x00);
  for (int X = 0; X < 44; ++X) {
    const int Top = 104 + X * X / 24 + (X % 5 == 0 ? -2 : 0);
    C.Fill(X, Top, X + 1, Horizon + 10 - X / 8, Black);
  }
  // Two birds over the headland.
  for (int Bird : {0, 1}) {
    const int X = 40 + 18 * Bird, Y = 36 + 10 * Bird;
    // Wings rising from the body and falling again at their tips.
    const int Lift[] = {0, 1, 2, 2, 1};
    for (int I = 0; I < 5; ++I) {
      C.Plot(X - I, Y - Lift[I], Black);
      C.Plot(X + I, Y - Lift[I], Black);
    }
  }

  // A boat far to the right, in cells of its own: a white sail over a black hull.
  const TColor Sail = Atari(0x0D);
  for (int Y = 160; Y < 184; ++Y)
    C.Fill(152, Y, 152 + (Y - 158) / 3, Y + 1, Sail);
  C.Fill(149, 184, 163, 187, Black);
  return C.Bitmap();
}

// Mountains with snow under a blue sky, green hills with fir trees, a lake and a meadow.
TBitmap Landscape() {
  TCanvasAtari C;
  const int SkyBands[] = {0x95, 0x97, 0x99, 0x9B};
  for (int Y = 0; Y < 96; ++Y)
    C.Fill(0, Y, AtariWidth, Y + 1, Atari(SkyBands[std::min(Y / 24, 3)]));
  C.Disc(160, 20, 11, Atari(0xFF));
  const TColor White = Atari(0x0F);
  C.Disc(30, 22, 9, White);
  C.Disc(37, 17, 11, White);
  C.Disc(44, 22, 9, White);
  C.Fill(26, 24, 48, 30, White);

  // The range: a jagged ridge, snow on the peaks.
  const TColor Rock = Atari(0x05);
  for (int X = 0; X < AtariWidth; ++X) {
    const int Phase = X % 48;
    const int Ridge = 56 + (Phase < 24 ? 24 - Phase : Phase - 24) + (X % 7) / 3;
    C.Fill(X, Ridge, X + 1, 112, Rock);
    C.Fill(X, Ridge, X + 1, std::min(Ridge + 10, 112), White);
  }

  // Two lines of hills, the near one lighter, with fir trees on it.
  const TColor FarHill = Atari(0xC3);
  const TColor NearHill = Atari(0xC7);
  const TColor Fir = Atari(0xB3);
  for (int X = 0; X < AtariWidth; ++X) {
    const int Far = 104 + (X % 64 < 32 ? X % 32 : 32 - X % 32) / 4;
    C.Fill(X, Far, X + 1, 160, FarHill);
    const int Near = 128 + ((X + 20) % 80 < 40 ? (X + 20) % 40 : 40 - (X + 20) % 40) / 5;
    C.Fill(X, Near, X + 1, 160, NearHill);
  }
  for (int Tree = 0; Tree < 7; ++Tree) {
    const int X = 12 + 26 * Tree, Top = 124 + 4 * (Tree % 3);
    for (int Y = Top; Y < 158; ++Y)
      C.Fill(X - (Y - Top) / 5, Y, X + 1 + (Y - Top) / 5, Y + 1, Fir);
  }

  // The lake with ripples, a sandy shore, and the meadow with a path and flowers.
  const TColor Water = Atari(0x85);
  const TColor Ripple = Atari(0x89);
  C.Fill(0, 160, AtariWidth, 200, Water);
  for (int Y = 164; Y < 200; Y += 5)
    for (int X = (Y * 13) % 23; X < AtariWidth; X += 31)
      C.Fill(X, Y, X + 9, Y + 1, Ripple);
  const TColor Sand = Atari(0xEB);
  C.Fill(0, 200, AtariWidth, 208, Sand);
  const TColor Grass = Atari(0xC9);
  C.Fill(0, 208, AtariWidth, 240, Grass);
  const TColor Path = Atari(0xF5);
  for (int Y = 208; Y < 240; ++Y) {
    const int X = 96 + (Y - 208) / 2;
    C.Fill(X - 4 - (Y - 208) / 4, Y, X + 4 + (Y - 208) / 4, Y + 1, Path);
  }
  const TColor Flower = Atari(0x37);
  for (int I = 0; I < 60; ++I) {
    // Each flower stays within one character row: a row-by-row conversion gives no colour
    // register to a colour that a row shows on a single pixel.
    const int X = (I * 37) % AtariWidth, Y = 212 + (I * 11) % 26 - ((I * 11) % 26 % 8 == 3);
    if (X < 80 || X > 130) {
      C.Plot(X, Y, Flower);
      C.Plot(X, Y + 1, Flower);
    }
  }
  return C.Bitmap();
}

// Raster bars: shaded bars of red and blue across the screen, a new shade on every line, a
// green copper pillar on the right in a shade of its own on every line, and a white and grey
// grille over the bars in the middle; black at the edges and between the bars.
TBitmap RasterBars() {
  TCanvasAtari C;
  for (int Y = 0; Y < Height; ++Y) {
    const int Phase = Y % 16;
    const TColor Bar =
        Phase < 14 ? Atari((Y / 16 % 2 == 0 ? 0x30 : 0x90) + 2 + 2 * std::min(Phase, 13 - Phase))
                   : Atari(0x00);
    C.Fill(8, Y, AtariWidth - 8, Y + 1, Bar);
    const int Pillar = (Y + 8) % 16;
    C.Fill(160, Y, 176, Y + 1, Atari(0xC0 + std::min(14, 2 + 2 * std::min(Pillar, 15 - Pillar))));
    if (Y >= 88 && Y < 152)
      for (int X = 48; X < 144; X += 8) {
        C.Fill(X, Y, X + 2, Y + 1, Atari(0x0E));
        C.Fill(X + 4, Y, X + 6, Y + 1, Atari(0x06));
      }
  }
  return C.Bitmap();
}

// Four balloons, a sun and a cloud over a sky of five shades, hills below: 9 colours in each
// of rows 7 to 10, the balloons drawn in whole cells over the sky.
TBitmap Balloons() {
  TCanvasAtari C;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < AtariWidth; ++X) {
      const int Sky[5] = {0x9A, 0x98, 0x96, 0x94, 0x92};
      int Color = Sky[std::min(4, (Y + 3) / 36)];
      const double Clouds[3][4] = {{40, 26, 22, 8}, {138, 68, 13, 9}, {70, 128, 20, 7}};
      for (const auto& Cloud : Clouds) {
        const double DX = (X - Cloud[0]) / Cloud[2], DY = (Y - Cloud[1]) / Cloud[3];
        if (DX * DX + DY * DY < 1)
          Color = Y < Cloud[1] + Cloud[3] * 0.3 ? 0x0E : 0x08;
      }
      const double Sun = std::hypot(X - 48, Y - 70);
      if (Sun < 13)
        Color = Sun < 10 ? 0x1E : 0x2A;
      if (Y > 170 + 12 * std::sin(X / 17.0))
        Color = 0xC6;
      if (Y > 200 + 8 * std::sin(X / 11.0 + 1))
        Color = 0xC2;
      if (Y > 205 && std::abs(X - 96 - (Y - 205) * 1.5) < 3 + (Y - 205) / 6.0)
        Color = 0x24;
      C.Plot(X, Y, Atari(Color));
    }
  // Each balloon line by line: (first cell from the balloon's left, cells), then its rope and
  // basket.
  std::vector<std::pair<int, int>> Shape;
  for (const auto& [Lines, Offset, Width] : {std::array<int, 3>{2, 2, 2},
                                             {3, 1, 4},
                                             {14, 0, 6},
                                             {4, 1, 4},
                                             {3, 2, 2},
                                             {4, 3, 1},
                                             {4, 2, 2}})
    Shape.insert(Shape.end(), std::size_t(Lines), {Offset, Width});
  const int Balloons[4][3] = {{1, 52, 0x34}, {17, 58, 0x56}, {24, 50, 0x48}, {40, 56, 0xE8}};
  for (const auto& B : Balloons)
    for (std::size_t I = 0; I < Shape.size(); ++I) {
      const int Y = B[1] + int(I), First = 4 * (B[0] + Shape[I].first);
      C.Fill(First, Y, First + 4 * Shape[I].second, Y + 1, Atari(B[2]));
    }
  return C.Bitmap();
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc > 2 ||
      (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::cerr << "Usage: make-samples [FOLDER]\n"
                 "Writes sunset.bmp, landscape.bmp, rasterbars.bmp and balloons.bmp, pictures for\n"
                 "the Atari's four-colour character mode, into FOLDER (the current folder when\n"
                 "none is given).\n";
    return argc > 2 ? 2 : 0;
  }
  std::string Folder = argc == 2 ? argv[1] : "";
  if (!Folder.empty() && Folder.back() != '/')
    Folder += '/';
  try {
    SaveBitmapFile(Sunset(), Folder + "sunset.bmp");
    SaveBitmapFile(Landscape(), Folder + "landscape.bmp");
    SaveBitmapFile(RasterBars(), Folder + "rasterbars.bmp");
    SaveBitmapFile(Balloons(), Folder + "balloons.bmp");
  } catch (const std::exception& Error) {
    std::cerr << "make-samples: " << Error.what() << "\n";
    return 1;
  }
  std::cout << "Wrote " << Folder << "sunset.bmp, " << Folder << "landscape.bmp, " << Folder
            << "rasterbars.bmp and " << Folder << "balloons.bmp\n";
  return 0;
}
