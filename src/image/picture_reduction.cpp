#include "image/picture_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace quorvel {

namespace {

// sRGB's values in linear light, where averaging areas mixes light as the eye sees it mixed.
const std::array<float, 256>& LinearLevels() {
  static const std::array<float, 256> Levels = [] {
    std::array<float, 256> L{};
    for (int I = 0; I < 256; ++I) {
      const double V = I / 255.0;
      L[std::size_t(I)] = float(V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4));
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
    : FFrom(From), FTo(To), FColumn(std::size_t(From.Width)), FShare(std::size_t(From.Width)),
      FSums(3 * (std::size_t(To.Width) + 1)), FResult(To.Width, To.Height) {
  if (To.Width <= 0 || To.Height <= 0 || To.Width > From.Width || To.Height > From.Height)
    throw std::invalid_argument("a reduction to a size that is no smaller");
  for (std::vector<double>& Acc : FAcc)
    Acc.assign(3 * std::size_t(To.Width), 0);
  // Across, in units of 1 / (From.Width * To.Width): pixel X of the picture spans
  // [X * To.Width, (X + 1) * To.Width), pixel J of the result [J * From.Width, ...).
  const std::int64_t W = From.Width, Wr = To.Width;
  for (std::int64_t X = 0; X < W; ++X) {
    const std::int64_t Start = X * Wr, Column = Start / W, Boundary = (Column + 1) * W;
    FColumn[std::size_t(X)] = int(Column);
    FShare[std::size_t(X)] = Start + Wr <= Boundary ? 1.0f : float(Boundary - Start) / float(Wr);
  }
}

void TLineReducer::Add(const TColor* Line) {
  if (FLine >= FFrom.Height)
    return;
  const std::array<float, 256>& Linear = LinearLevels();
  std::fill(FSums.begin(), FSums.end(), 0.0f);
  float* Sums = FSums.data();
  for (int X = 0; X < FFrom.Width; ++X) {
    const TColor C = Line[X];
    const float R = Linear[C & 0xFF], G = Linear[(C >> 8) & 0xFF], B = Linear[(C >> 16) & 0xFF];
    float* S = Sums + 3 * std::size_t(FColumn[std::size_t(X)]);
    const float Share = FShare[std::size_t(X)];
    if (Share == 1.0f) {
      S[0] += R;
      S[1] += G;
      S[2] += B;
    } else {
      const float Rest = 1.0f - Share;
      S[0] += R * Share;
      S[1] += G * Share;
      S[2] += B * Share;
      S[3] += R * Rest;
      S[4] += G * Rest;
      S[5] += B * Rest;
    }
  }
  // Down, as across: line Y spans [Y * To.Height, (Y + 1) * To.Height).
  const std::int64_t H = FFrom.Height, Hr = FTo.Height;
  const std::int64_t Start = FLine * Hr, Row = Start / H, Boundary = (Row + 1) * H;
  const double Share = Start + Hr <= Boundary ? 1.0 : double(Boundary - Start) / double(Hr);
  const std::size_t Count = 3 * std::size_t(FTo.Width);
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
  const double Scale = double(FTo.Width) * FTo.Height / (double(FFrom.Width) * FFrom.Height);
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
