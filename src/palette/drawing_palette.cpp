#include "palette/drawing_palette.h"

#include "color/atari_palette.h"
#include "color/color_table.h"
#include "color/lab.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

bool ConvertsTo(TColor Color, std::uint8_t Value) {
  return AtariColorOf(RgbToAtari(Color)) == Value;
}

TColor MakeColor(int R, int G, int B) {
  return TColor(R) | TColor(G) << 8 | TColor(B) << 16;
}

// The conversion reads a colour that is not one of the program's palette by the top four bits
// of each component alone, so the 4096 boxes of 16 x 16 x 16 colours each convert to one
// value, save the few palette colours inside them. A top byte keeps a colour from matching the
// palette and plays no other part, so it asks for the box's own value.
std::uint8_t BoxValue(int R4, int G4, int B4) {
  return AtariColorOf(RgbToAtari(0x01000000u | MakeColor(R4 << 4, G4 << 4, B4 << 4)));
}

struct TSearch {
  TLab Target;
  std::uint8_t Value = 0;
  TColor Best = 0;
  float BestDistance = std::numeric_limits<float>::max();

  // The squared distance of Color, or the largest float when it does not convert to Value.
  float Distance(TColor Color) const {
    if (!ConvertsTo(Color, Value))
      return std::numeric_limits<float>::max();
    return DeltaESquared(Target, RgbToLab(ToRgbF(Color)));
  }
  void Offer(TColor Color, float D) {
    if (D < BestDistance) {
      BestDistance = D;
      Best = Color;
    }
  }
};

// The nearest colour of one box, found from the target's own point of the box by steps along
// the axes that halve while none of them comes nearer. The distance changes smoothly and has
// one valley across a box this small, so the steps end at its bottom.
void SearchBox(TSearch& Search, int R4, int G4, int B4, const TRgbF& Target) {
  const int Low[3] = {R4 << 4, G4 << 4, B4 << 4};
  const float Want[3] = {Target.R, Target.G, Target.B};
  int At[3];
  for (int Axis = 0; Axis < 3; ++Axis)
    At[Axis] = std::clamp(int(std::lround(Want[Axis])), Low[Axis], Low[Axis] + 15);
  auto ColorAt = [](const int P[3]) { return MakeColor(P[0], P[1], P[2]); };
  float Here = Search.Distance(ColorAt(At));
  // The point may be a palette colour that converts to another value: then the search starts
  // from the nearest of the points around it, diagonals included, so that it does not go round
  // the hole along one axis.
  if (Here == std::numeric_limits<float>::max()) {
    const int Centre[3] = {At[0], At[1], At[2]};
    for (int Around = 0; Around < 27; ++Around) {
      const int Next[3] = {std::clamp(Centre[0] + Around % 3 - 1, Low[0], Low[0] + 15),
                           std::clamp(Centre[1] + Around / 3 % 3 - 1, Low[1], Low[1] + 15),
                           std::clamp(Centre[2] + Around / 9 - 1, Low[2], Low[2] + 15)};
      const float D = Search.Distance(ColorAt(Next));
      if (D < Here) {
        Here = D;
        std::copy(Next, Next + 3, At);
      }
    }
  }
  for (int Step = 8; Step >= 1;) {
    bool Moved = false;
    for (int Axis = 0; Axis < 3; ++Axis)
      for (const int Sign : {-1, 1}) {
        int Next[3] = {At[0], At[1], At[2]};
        Next[Axis] += Sign * Step;
        if (Next[Axis] < Low[Axis] || Next[Axis] > Low[Axis] + 15)
          continue;
        const float D = Search.Distance(ColorAt(Next));
        if (D < Here) {
          Here = D;
          std::copy(Next, Next + 3, At);
          Moved = true;
        }
      }
    if (!Moved)
      Step /= 2;
  }
  Search.Offer(ColorAt(At), Here);
}

} // namespace

TDrawingPalette MakeDrawingPalette(TPaletteChoice Shown) {
  std::array<std::vector<int>, DrawingColors> Boxes; // by value, each box as R4 << 8 | G4 << 4 | B4
  for (int Box = 0; Box < 4096; ++Box)
    Boxes[std::size_t(BoxValue(Box >> 8, (Box >> 4) & 15, Box & 15) / 2)].push_back(Box);

  const std::array<TColor, 256>& Television = PaletteColors(Shown);
  TDrawingPalette Palette{};
  for (int Index = 0; Index < DrawingColors; ++Index) {
    TSearch Search;
    Search.Value = DrawingValue(Index);
    const TRgbF Target = ToRgbF(Television[Search.Value]);
    Search.Target = RgbToLab(Target);
    // The palette's own colours convert by their index, not by their box.
    for (const TColor Color : AtariPalette)
      Search.Offer(Color, Search.Distance(Color));
    for (const int Box : Boxes[std::size_t(Index)])
      SearchBox(Search, Box >> 8, (Box >> 4) & 15, Box & 15, Target);
    Palette[std::size_t(Index)] = Search.Best;
  }
  return Palette;
}

} // namespace quorvel
