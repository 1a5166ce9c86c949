#pragma once

#include "reference_model.h"

#include <cstdint>
#include <random>
#include <string>

namespace quorvel::model {

// One randomly made test picture with the choices to convert it under.
struct TGeneratedCase {
  std::string Kind; // what the picture was made to provoke, for failure messages
  TModelPicture Picture;
  TModelChoices Choices;
};

// Pictures that walk into the conversion's corners: sizes from empty strips to larger than the
// screen, 2 to 31 colours (now and then 32 or more), palette colours, greys and near-greys,
// colours met only at odd x or below the last analysed row, colours seen once, rows of five,
// six or seven and more colours and cells that hold the fourth and fifth colour of a row
// together. The same seed always gives the same pictures on every platform.
class TPictureGenerator {
public:
  explicit TPictureGenerator(std::uint32_t Seed) : FRandom(Seed) {}
  TGeneratedCase Next(int CaseNumber);

private:
  int Below(int N) { return N <= 0 ? 0 : int(FRandom() % std::uint32_t(N)); }
  bool Chance(int Percent) { return Below(100) < Percent; }
  std::uint32_t MakeColor();

  std::mt19937 FRandom;
};

} // namespace quorvel::model
