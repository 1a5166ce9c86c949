#include "lines/line_fit.h"

#include "lines/line_conversion.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace quorvel {

namespace {

using atari::Lines;
using atari::LinesPerRow;
using atari::Pixels;

// The new colour values a line may bring in: the writes before its first pixel, one fewer on a
// row's first line for the change of character set that may come with it.
int Room(int Y) {
  const int Line = Y % LinesPerRow;
  return atari::WritesBeforePixels(Line) - (Line == 0 ? 1 : 0);
}

// The pixels of one line that share a colour of the row fit, and the value they take.
struct TGroup {
  std::uint8_t RowValue = 0;
  std::vector<int> Members;
};

float GroupCost(const TPaletteModel& Palette, const std::vector<TLab>& Lab, int Y,
                const TGroup& Group, int Value) {
  float Cost = 0;
  for (int X : Group.Members)
    Cost +=
        DeltaE(Lab[std::size_t(Y) * Pixels + std::size_t(X)], Palette.Lab[std::size_t(Value / 2)]);
  return Cost;
}

int NewValues(const std::vector<std::uint8_t>& Values, const std::vector<std::uint8_t>& Before) {
  std::vector<std::uint8_t> New;
  for (std::uint8_t V : Values)
    if (std::find(Before.begin(), Before.end(), V) == Before.end() &&
        std::find(New.begin(), New.end(), V) == New.end())
      New.push_back(V);
  return int(New.size());
}

// What a dithered line is judged by: the lines around it seen from a little way off, against
// the picture seen so.
class TNearby {
public:
  TNearby(const TPaletteModel& Palette, const std::vector<TRgbF>& Target) : FPalette(Palette) {
    const std::vector<TRgbF> Smooth = LowPass(Target, Pixels, Lines);
    FTarget.reserve(Smooth.size());
    for (const TRgbF& C : Smooth)
      FTarget.push_back(RgbToLab(C));
  }

  // The delta-E of lines Y - 2 to Y + 2, low-passed, with the values Codes gives: the
  // low-pass reaches two lines, so lines Y - 4 to Y + 4 make them.
  float Cost(const std::vector<std::uint8_t>& Codes, int Y) const {
    const int First = std::max(0, Y - 4), Last = std::min(Lines - 1, Y + 4);
    std::vector<TRgbF> Strip;
    for (std::size_t I = std::size_t(First) * Pixels; I < std::size_t(Last + 1) * Pixels; ++I)
      Strip.push_back(FPalette.Rgb[Codes[I] / 2]);
    const std::vector<TRgbF> Smooth = LowPass(Strip, Pixels, Last - First + 1);
    float Total = 0;
    for (int Line = std::max(0, Y - 2); Line <= std::min(Lines - 1, Y + 2); ++Line)
      for (int X = 0; X < Pixels; ++X)
        Total += DeltaE(FTarget[std::size_t(Line) * Pixels + std::size_t(X)],
                        RgbToLab(Smooth[std::size_t(Line - First) * Pixels + std::size_t(X)]));
    return Total;
  }

private:
  const TPaletteModel& FPalette;
  std::vector<TLab> FTarget;
};

// The few values nearest to Value, itself first.
std::vector<std::uint8_t> Neighbours(const TPaletteModel& Palette, std::uint8_t Value) {
  constexpr int Count = 6;
  std::array<int, atari::ColorValues> Order;
  for (int V = 0; V < atari::ColorValues; ++V)
    Order[std::size_t(V)] = V;
  const TLab& From = Palette.Lab[Value / 2];
  std::partial_sort(Order.begin(), Order.begin() + Count, Order.end(), [&](int A, int B) {
    const float Da = DeltaESquared(From, Palette.Lab[std::size_t(A)]);
    const float Db = DeltaESquared(From, Palette.Lab[std::size_t(B)]);
    return Da != Db ? Da < Db : A < B;
  });
  std::vector<std::uint8_t> Values{Value};
  for (int I = 0; I < Count; ++I)
    if (2 * Order[std::size_t(I)] != Value)
      Values.push_back(std::uint8_t(2 * Order[std::size_t(I)]));
  return Values;
}

// Every line's groups moved to their own closest values, the largest gains first, each while
// the line's new values stay within its room; a frozen line keeps the row fit's values. With
// Reassign, every pixel then takes the nearest of the values its cell already shows on the
// line, which keeps each cell's colours to those it had.
// A dithered line (Nearby given) keeps its pattern: each group, the most pixels first, takes
// the value among the few nearest to its own that makes the lines around it look closest from a
// little way off.
std::vector<std::uint8_t> RefitLines(const TPaletteModel& Palette, const std::vector<TLab>& Lab,
                                     const std::vector<std::uint8_t>& RowCodes,
                                     const std::vector<bool>& Frozen, bool Reassign,
                                     const TNearby* Nearby) {
  std::vector<std::uint8_t> Codes = RowCodes;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> Previous; // row value, value on the line above
  std::vector<std::uint8_t> Before;
  for (int Y = 0; Y < Lines; ++Y) {
    if (Y % LinesPerRow == 0)
      Previous.clear();
    std::vector<TGroup> Groups;
    for (int X = 0; X < Pixels; ++X) {
      const std::uint8_t V = RowCodes[std::size_t(Y) * Pixels + std::size_t(X)];
      auto It = std::find_if(Groups.begin(), Groups.end(),
                             [&](const TGroup& G) { return G.RowValue == V; });
      if (It == Groups.end()) {
        Groups.push_back({V, {}});
        It = Groups.end() - 1;
      }
      It->Members.push_back(X);
    }
    const std::size_t N = Groups.size();
    std::vector<std::uint8_t> Final(N), Best(N);
    std::vector<float> Gain(N, 0);
    for (std::size_t G = 0; G < N; ++G) {
      std::uint8_t Keep = Groups[G].RowValue;
      const auto Above = std::find_if(Previous.begin(), Previous.end(),
                                      [&](const auto& P) { return P.first == Keep; });
      if (!Frozen[std::size_t(Y)] && Above != Previous.end())
        Keep = Above->second;
      Final[G] = Keep;
      if (Frozen[std::size_t(Y)] || Nearby != nullptr)
        continue;
      const float KeepCost = GroupCost(Palette, Lab, Y, Groups[G], Keep);
      float BestCost = std::numeric_limits<float>::max();
      for (int V = 0; V < 2 * atari::ColorValues; V += 2)
        if (const float Cost = GroupCost(Palette, Lab, Y, Groups[G], V); Cost < BestCost) {
          BestCost = Cost;
          Best[G] = std::uint8_t(V);
        }
      Gain[G] = KeepCost - BestCost;
    }
    std::vector<std::size_t> Order(N);
    for (std::size_t G = 0; G < N; ++G)
      Order[G] = G;
    std::stable_sort(Order.begin(), Order.end(),
                     [&](std::size_t A, std::size_t B) { return Gain[A] > Gain[B]; });
    for (std::size_t G : Order) {
      if (Gain[G] <= 1e-3f)
        break;
      std::vector<std::uint8_t> Try = Final;
      Try[G] = Best[G];
      if (Y == 0 || NewValues(Try, Before) <= std::max(Room(Y), NewValues(Final, Before)))
        Final = std::move(Try);
    }
    if (Nearby != nullptr && !Frozen[std::size_t(Y)]) {
      const auto Write = [&](const std::vector<std::uint8_t>& Values) {
        for (std::size_t G = 0; G < N; ++G)
          for (int X : Groups[G].Members)
            Codes[std::size_t(Y) * Pixels + std::size_t(X)] = Values[G];
      };
      std::vector<std::size_t> BySize(N);
      for (std::size_t G = 0; G < N; ++G)
        BySize[G] = G;
      std::stable_sort(BySize.begin(), BySize.end(), [&](std::size_t A, std::size_t B) {
        return Groups[A].Members.size() > Groups[B].Members.size();
      });
      Write(Final);
      float BestCost = Nearby->Cost(Codes, Y);
      for (std::size_t G : BySize)
        for (std::uint8_t V : Neighbours(Palette, Final[G])) {
          std::vector<std::uint8_t> Try = Final;
          Try[G] = V;
          if (V == Final[G] ||
              (Y > 0 && NewValues(Try, Before) > std::max(Room(Y), NewValues(Final, Before))))
            continue;
          Write(Try);
          if (const float Cost = Nearby->Cost(Codes, Y); Cost < BestCost) {
            BestCost = Cost;
            Final = std::move(Try);
          }
        }
    }
    Previous.clear();
    Before.clear();
    for (std::size_t G = 0; G < N; ++G) {
      Previous.push_back({Groups[G].RowValue, Final[G]});
      if (std::find(Before.begin(), Before.end(), Final[G]) == Before.end())
        Before.push_back(Final[G]);
      for (int X : Groups[G].Members)
        Codes[std::size_t(Y) * Pixels + std::size_t(X)] = Final[G];
    }
    if (!Reassign || Frozen[std::size_t(Y)])
      continue;
    for (int C = 0; C < atari::Columns; ++C) {
      const std::size_t First = std::size_t(Y) * Pixels + std::size_t(4 * C);
      const std::vector<std::uint8_t> InCell(Codes.begin() + std::ptrdiff_t(First),
                                             Codes.begin() + std::ptrdiff_t(First + 4));
      for (std::size_t I = First; I < First + 4; ++I) {
        float BestD = std::numeric_limits<float>::max();
        for (std::uint8_t V : InCell)
          if (const float D = DeltaESquared(Lab[I], Palette.Lab[V / 2]); D < BestD) {
            BestD = D;
            Codes[I] = V;
          }
      }
    }
  }
  return Codes;
}

// The fit's result for other values per Atari pixel.
TFitResult WithCodes(const TFitResult& Row, const TPaletteModel& Palette,
                     std::vector<std::uint8_t> Codes) {
  TFitResult R;
  R.Target = Row.Target;
  R.Floor = Row.Floor;
  R.FloorDeltaE = Row.FloorDeltaE;
  R.Codes = std::move(Codes);
  R.ShownRgb.resize(R.Codes.size());
  R.Picture = TBitmap(atari::PictureWidth, atari::PictureHeight);
  for (int Y = 0; Y < Lines; ++Y)
    for (int X = 0; X < Pixels; ++X) {
      const std::size_t I = std::size_t(Y) * Pixels + std::size_t(X);
      const std::size_t V = R.Codes[I] / 2;
      R.ShownRgb[I] = Palette.Rgb[V];
      R.Picture.SetPixel(2 * X, Y, Palette.Emit[V]);
      R.Picture.SetPixel(2 * X + 1, Y, Palette.Emit[V]);
    }
  R.MeanDeltaE = MeanDeltaE(R.Target, R.ShownRgb, Pixels, Lines);
  return R;
}

// How close a fit is: pixel by pixel undithered, from a little way off dithered.
double Distance(const TFitResult& R, const TFitOptions& Options) {
  return Options.Dither == TFitDither::None
             ? R.MeanDeltaE
             : LowPassMeanDeltaE(R.Target, R.ShownRgb, Pixels, Lines);
}

} // namespace

TFitResult FitLines(const TBitmap& Picture, const TFitOptions& Options) {
  TFitResult Row = Fit(Picture, Options);
  const TPaletteModel Palette = MakePalette(Options.Palette);
  std::vector<TLab> Lab(Row.Target.size());
  for (std::size_t I = 0; I < Lab.size(); ++I)
    Lab[I] = RgbToLab(Row.Target[I]);

  // Lines the viewer cannot show as refitted, with the line before them, go back to the row
  // fit's values, until the viewer shows every line.
  std::vector<bool> Frozen(std::size_t(Lines), false);
  const bool Dithered = Options.Dither != TFitDither::None;
  std::optional<TNearby> Nearby;
  if (Dithered)
    Nearby.emplace(Palette, Row.Target);
  for (int Round = 0; Round < 8; ++Round) {
    TFitResult Candidate = WithCodes(
        Row, Palette,
        RefitLines(Palette, Lab, Row.Codes, Frozen, !Dithered, Nearby ? &*Nearby : nullptr));
    const TLinesConversion L = ConvertLines(Candidate.Picture);
    if (L.Exact())
      return Distance(Candidate, Options) <= Distance(Row, Options) ? Candidate : Row;
    for (int Y = 0; Y < Lines; ++Y)
      if (!L.LineExact[std::size_t(Y)]) {
        Frozen[std::size_t(Y)] = true;
        if (Y > 0)
          Frozen[std::size_t(Y - 1)] = true;
      }
  }
  return Row;
}

} // namespace quorvel
