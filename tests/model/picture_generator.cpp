#include "picture_generator.h"

#include <algorithm>
#include <vector>

namespace quorvel::model {

namespace {

struct TSize {
  int Width;
  int Height;
};

} // namespace

std::uint32_t TPictureGenerator::MakeColor() {
  auto Nibbles = [this](int R, int G, int B) {
    return std::uint32_t(R * 16 + Below(16)) | std::uint32_t(G * 16 + Below(16)) << 8 |
           std::uint32_t(B * 16 + Below(16)) << 16;
  };
  switch (Below(7)) {
  case 0:
  case 1: // exact palette colours, the common case of a picture drawn for the machine
    return ModelPalette[std::size_t(Below(256))];
  case 2: { // a grey that is not a palette entry, or one of its 4-bit neighbours
    const int V = Below(16);
    return Nibbles(V, V, V);
  }
  case 3: { // near-grey: components one apart, the smaller one wins
    const int V = Below(15);
    const int Which = Below(3);
    return Nibbles(V + (Which == 0), V + (Which == 1), V + (Which == 2));
  }
  case 4: { // one off a palette entry in one channel
    std::uint32_t C = ModelPalette[std::size_t(Below(256))];
    const int Shift = 8 * Below(3);
    const std::uint32_t Channel = (C >> Shift) & 0xFF;
    const std::uint32_t Moved = Channel == 0 ? 1 : Channel - 1;
    return (C & ~(0xFFu << Shift)) | Moved << Shift;
  }
  case 5: { // hue angles that land exactly on a range boundary
    static const int Edges[][3] = {{7, 12, 0}, {8, 13, 1}, {9, 14, 2},  {10, 15, 3}, {15, 11, 0},
                                   {15, 0, 8}, {3, 2, 1},  {15, 15, 0}, {0, 15, 15}, {15, 0, 15}};
    const int* E = Edges[Below(10)];
    return Nibbles(E[0], E[1], E[2]);
  }
  default:
    return FRandom() & 0xFFFFFF;
  }
}

TGeneratedCase TPictureGenerator::Next(int CaseNumber) {
  TGeneratedCase Case;
  Case.Choices.Invers = Below(2);
  Case.Choices.Colors = Below(2);

  static const TSize Fixed[] = {{7, 7},    {100, 50},  {384, 240}, {500, 300},
                                {160, 64}, {384, 240}, {64, 16},   {392, 248}};
  TSize Size;
  const int SizeKind = CaseNumber % 10;
  if (SizeKind == 0) // strips of 0 to 8 lines
    Size = {1 + Below(400), Below(9)};
  else if (SizeKind == 1)
    Size = {Below(24), 8 + Below(40)};
  else if (SizeKind <= 5)
    Size = Fixed[Below(8)];
  else
    Size = {8 + Below(400), 8 + Below(256)};
  if (Size.Width == 0 && Size.Height == 0)
    Size.Width = 1;

  // 2 to 31 colours, and now and then too many.
  int Wanted = 2 + Below(30);
  if (Chance(6))
    Wanted = 32 + Below(4);
  std::vector<std::uint32_t> Pool;
  while (int(Pool.size()) < Wanted) {
    const std::uint32_t C = MakeColor();
    if (std::find(Pool.begin(), Pool.end(), C) == Pool.end())
      Pool.push_back(C);
  }
  // Some colours are kept back for the special places below.
  std::vector<std::uint32_t> Reserved;
  while (Pool.size() > 2 && Reserved.size() < 4 && Chance(45)) {
    Reserved.push_back(Pool.back());
    Pool.pop_back();
  }

  TModelPicture& P = Case.Picture;
  P = TModelPicture(Size.Width, Size.Height, Pool[0]);
  const int Columns = (Size.Width + 7) / 8;
  const int Rows = (Size.Height + 7) / 8;
  const int Scene = Below(3);
  auto PaintPair = [&](int X, int Y, std::uint32_t C) {
    if (X < P.Width && Y < P.Height)
      P.Set(X, Y, C);
    if (X + 1 < P.Width && Y < P.Height)
      P.Set(X + 1, Y, C);
  };
  if (Scene == 0) {
    Case.Kind = "noise";
    const int Used = 1 + Below(int(Pool.size()));
    for (int Y = 0; Y < P.Height; ++Y)
      for (int X = 0; X < P.Width; X += 2)
        PaintPair(X, Y, Pool[std::size_t(Below(Used))]);
  } else if (Scene == 1) {
    // Each row draws from a few colours, each cell from a few of those: rows of five, six or
    // seven colours, cells that mix the row's fourth and fifth colour.
    Case.Kind = "rows";
    for (int R = 0; R < Rows; ++R) {
      std::vector<std::uint32_t> RowColors;
      const int InRow = std::min(int(Pool.size()), 1 + Below(Chance(50) ? 8 : 18));
      while (int(RowColors.size()) < InRow) {
        const std::uint32_t C = Pool[std::size_t(Below(int(Pool.size())))];
        if (std::find(RowColors.begin(), RowColors.end(), C) == RowColors.end())
          RowColors.push_back(C);
      }
      for (int C = 0; C < Columns; ++C) {
        std::vector<std::uint32_t> Cell;
        const int InCell = 1 + Below(Chance(80) ? 4 : 6);
        for (int I = 0; I < InCell; ++I)
          Cell.push_back(RowColors[std::size_t(Below(int(RowColors.size())))]);
        const bool Lines = Chance(30);
        for (int L = 0; L < 8; ++L)
          for (int X = 0; X < 8; X += 2)
            PaintPair(8 * C + X, 8 * R + L,
                      Cell[std::size_t(Lines ? L % int(Cell.size()) : Below(int(Cell.size())))]);
      }
    }
  } else {
    Case.Kind = "blocks";
    const int Blocks = 1 + Below(40);
    for (int B = 0; B < Blocks; ++B) {
      const std::uint32_t C = Pool[std::size_t(Below(int(Pool.size())))];
      const int X0 = Below(P.Width), Y0 = Below(P.Height);
      const int X1 = X0 + 1 + Below(120), Y1 = Y0 + 1 + Below(80);
      for (int Y = Y0; Y < std::min(Y1, P.Height); ++Y)
        for (int X = X0; X < std::min(X1, P.Width); ++X)
          P.Set(X, Y, C);
    }
  }

  // The kept-back colours go where only the census sees them, or where they are seen once.
  for (const std::uint32_t C : Reserved) {
    if (P.Width == 0 || P.Height == 0)
      break;
    switch (Below(5)) {
    case 0: // odd x only
      if (P.Width >= 2) {
        Case.Kind += "+odd";
        for (int I = 0; I < 1 + Below(30); ++I)
          P.Set(1 + 2 * Below(P.Width / 2), Below(P.Height), C);
      }
      break;
    case 1: // lines 232-239, below the last analysed row
      if (P.Height > 232) {
        Case.Kind += "+low";
        for (int I = 0; I < 1 + Below(30); ++I)
          P.Set(Below(P.Width), 232 + Below(std::min(P.Height, 240) - 232), C);
      }
      break;
    case 2: // once in a sampled place
      if (P.Width >= 8 && P.Height >= 8) {
        Case.Kind += "+single";
        const int X = 2 * Below(std::min(P.Width / 8 * 8, 384) / 2);
        const int Y = Below(std::min(P.Height / 8 * 8, 232));
        PaintPair(X, Y, C);
      }
      break;
    case 3: // beyond the screen of a larger picture
      if (P.Width > 384 || P.Height > 240) {
        Case.Kind += "+beyond";
        const int X = P.Width > 384 ? 384 + Below(P.Width - 384) : Below(P.Width);
        const int Y = P.Width > 384 ? Below(P.Height) : 240 + Below(P.Height - 240);
        P.Set(X, Y, C);
      }
      break;
    default: // a few scattered pairs
      Case.Kind += "+few";
      for (int I = 0; I < 1 + Below(3); ++I)
        PaintPair(2 * Below((P.Width + 1) / 2), Below(P.Height), C);
      break;
    }
  }
  return Case;
}

} // namespace quorvel::model
