#include "image/picture_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace quorvel {

namespace {

// sRGB's values in linear light, where averaging areas mixes light as the eye sees it mixed,
// in 16 bits: a sum of a whole line's values fits in 32 bits, and adding integers lets a long
// line be summed fast.
constexpr double LinearOne = 65535;

const std::array<std::uint32_t, 256>& LinearLevels() {
  static const std::array<std::uint32_t, 256> Levels = [] {
    std::array<std::uint32_t, 256> L{};
    for (int I = 0; I < 256; ++I) {
      const double V = I / 255.0;
      L[std::size_t(I)] = std::uint32_t(
          std::lround(LinearOne * (V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4))));
    }
    return L;
  }();
  return Levels;
}

TColor ToLevel(double Linear) {
  const double L = std::clamp(Linear, 0.0, 1.0);
  const double V = L <= 0.0031308 ? L * 12.92 : 1.055 * std::pow(L, 1 / 2.4) - 0.055;
  return TColor(std::lround(std::clamp(V, 0.0, 1.0) * 255));
}

} // namespace

bool ReductionWanted(const TWantedSize* Wanted, TPictureSize Size) {
  if (Wanted == nullptr || !*Wanted)
    return false;
  const TPictureSize To = (*Wanted)(Size);
  return To.Width > 0 && To.Height > 0 && To.Width <= Size.Width && To.Height <= Size.Height &&
         !(To == Size);
}

TLineReducer::TLineReducer(TPictureSize From, TPictureSize To)
    : FFrom(From), FTo(To), FFirst(std::size_t(To.Width)), FEnd(std::size_t(To.Width)),
      FShare(std::size_t(To.Width)), FSums(3 * std::size_t(To.Width)),
      FResult(To.Width, To.Height) {
  if (To.Width <= 0 || To.Height <= 0 || To.Width > From.Width || To.Height > From.Height)
    throw std::invalid_argument("a reduction to a size that is no smaller");
  for (std::vector<double>& Acc : FAcc)
    Acc.assign(3 * std::size_t(To.Width), 0);
  // Across, in units of 1 / (From.Width * To.Width): pixel X of the picture spans
  // [X * To.Width, (X + 1) * To.Width), pixel J of the result [J * From.Width, ...).
  const std::int64_t W = From.Width, Wr = To.Width;
  std::int64_t X = 0;
  for (std::int64_t J = 0; J < Wr; ++J) {
    const std::int64_t End = (J + 1) * W;
    // A pixel that started in the result's pixel before and reaches into this one was taken
    // in part there.
    if (X * Wr < J * W)
      ++X;
    FFirst[std::size_t(J)] = int(X);
    while ((X + 1) * Wr <= End)
      ++X;
    FEnd[std::size_t(J)] = int(X);
    FShare[std::size_t(J)] = X * Wr < End ? float(End - X * Wr) / float(Wr) : 0.0f;
  }
}

void TLineReducer::Add(const TColor* Line) {
  AddLine([Line](int X, int Shift) { return (Line[X] >> Shift) & 0xFF; });
}

void TLineReducer::AddBytes(const std::uint8_t* Line, int Channels) {
  if (Channels == 1)
    AddLine([Line](int X, int) { return Line[X]; });
  else
    AddLine([Line](int X, int Shift) { return Line[3 * std::size_t(X) + std::size_t(Shift / 8)]; });
}

template <class TLevel> void TLineReducer::AddLine(const TLevel& Level) {
  if (FLine >= FFrom.Height)
    return;
  const std::array<std::uint32_t, 256>& Linear = LinearLevels();
  // What the pixel that reaches over from the result's pixel before leaves for this one.
  float CarryR = 0, CarryG = 0, CarryB = 0;
  for (int J = 0; J < FTo.Width; ++J) {
    std::uint32_t R = 0, G = 0, B = 0;
    for (int X = FFirst[std::size_t(J)], End = FEnd[std::size_t(J)]; X < End; ++X) {
      R += Linear[Level(X, 0)];
      G += Linear[Level(X, 8)];
      B += Linear[Level(X, 16)];
    }
    float* S = FSums.data() + 3 * std::size_t(J);
    S[0] = float(R) + CarryR;
    S[1] = float(G) + CarryG;
    S[2] = float(B) + CarryB;
    CarryR = CarryG = CarryB = 0;
    if (const float Share = FShare[std::size_t(J)]; Share > 0) {
      const int X = FEnd[std::size_t(J)];
      const float PR = float(Linear[Level(X, 0)]), PG = float(Linear[Level(X, 8)]),
                  PB = float(Linear[Level(X, 16)]);
      S[0] += PR * Share;
      S[1] += PG * Share;
      S[2] += PB * Share;
      CarryR = PR * (1 - Share);
      CarryG = PG * (1 - Share);
      CarryB = PB * (1 - Share);
    }
  }
  // Down, as across: line Y spans [Y * To.Height, (Y + 1) * To.Height).
  const std::int64_t H = FFrom.Height, Hr = FTo.Height;
  const std::int64_t Start = FLine * Hr, Row = Start / H, Boundary = (Row + 1) * H;
  const double Share = Start + Hr <= Boundary ? 1.0 : double(Boundary - Start) / double(Hr);
  const std::size_t Count = FSums.size();
  const float* Sums = FSums.data();
  for (std::size_t I = 0; I < Count; ++I) {
    FAcc[0][I] += Sums[I] * Share;
    FAcc[1][I] += Sums[I] * (1 - Share);
  }
  ++FLine;
  if (Start + Hr >= Boundary) {
    Emit(int(Row));
    std::swap(FAcc[0], FAcc[1]);
    std::fill(FAcc[1].begin(), FAcc[1].end(), 0.0);
  }
}

void TLineReducer::Emit(int Y) {
  if (Y >= FTo.Height)
    return;
  // Each pixel of the result covers From / To pixels of the picture both ways.
  const double Scale =
      double(FTo.Width) * FTo.Height / (double(FFrom.Width) * FFrom.Height * LinearOne);
  for (int X = 0; X < FTo.Width; ++X) {
    const double* A = FAcc[0].data() + 3 * std::size_t(X);
    FResult.SetPixel(
        X, Y, ToLevel(A[0] * Scale) | ToLevel(A[1] * Scale) << 8 | ToLevel(A[2] * Scale) << 16);
  }
}

TBitmap TLineReducer::Take() {
  return std::move(FResult);
}

TBitmap Reduced(const TBitmap& Picture, TPictureSize To) {
  TLineReducer Reducer({Picture.Width(), Picture.Height()}, To);
  for (int Y = 0; Y < Picture.Height(); ++Y)
    Reducer.Add(Picture.Pixels().data() + std::size_t(Y) * std::size_t(Picture.Width()));
  return Reducer.Take();
}

} // namespace quorvel
