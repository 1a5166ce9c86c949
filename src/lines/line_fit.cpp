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
// the picture seen so. The low-pass reaches two lines and two pixels each way, so a change of
// one line's pixels changes only those around them; the figure is kept for lines Y - 2 to
// Y + 2 and only the changed part is worked out again.
class TNearby {
public:
  TNearby(const TPaletteModel& Palette, const std::vector<TLab>& SmoothTarget)
      : FPalette(Palette), FTarget(SmoothTarget) {}

  // Line Y's turn, with the values Codes gives now.
  void Begin(const std::vector<std::uint8_t>& Codes, int Y) {
    FFirst = std::max(0, Y - 2);
    FLast = std::min(Lines - 1, Y + 2);
    const int From = std::max(0, Y - 4), To = std::min(Lines - 1, Y + 4);
    std::vector<TRgbF> Strip;
    for (std::size_t I = std::size_t(From) * Pixels; I < std::size_t(To + 1) * Pixels; ++I)
      Strip.push_back(FPalette.Rgb[Codes[I] / 2]);
    const std::vector<TRgbF> Smooth = LowPass(Strip, Pixels, To - From + 1);
    FSmooth.assign(Smooth.begin() + std::ptrdiff_t(std::size_t(FFirst - From) * Pixels),
                   Smooth.begin() + std::ptrdiff_t(std::size_t(FLast + 1 - From) * Pixels));
    FCost.resize(FSmooth.size());
    for (std::size_t I = 0; I < FSmooth.size(); ++I)
      FCost[I] = DeltaE(FTarget[std::size_t(FFirst) * Pixels + I], RgbToLab(FSmooth[I]));
    for (int Line = FFirst; Line <= FLast; ++Line)
      FDown[std::size_t(Line - FFirst)] = LowPassWeight(Line, Y, Lines);
  }

  // How much the figure changes when Members, pixels of line Y, go from value From to To.
  float Change(const std::vector<int>& Members, std::uint8_t From, std::uint8_t To) {
    Spread(Members);
    const TRgbF &A = FPalette.Rgb[From / 2], &B = FPalette.Rgb[To / 2];
    const TRgbF D{B.R - A.R, B.G - A.G, B.B - A.B};
    float Total = 0;
    for (int Line = FFirst; Line <= FLast; ++Line)
      for (int X = FLeft; X <= FRight; ++X) {
        const float W = FDown[std::size_t(Line - FFirst)] * FAcross[std::size_t(X)];
        if (W == 0)
          continue;
        const std::size_t I = std::size_t(Line - FFirst) * Pixels + std::size_t(X);
        const TRgbF& S = FSmooth[I];
        Total += DeltaE(FTarget[std::size_t(FFirst) * Pixels + I],
                        RgbToLab({S.R + W * D.R, S.G + W * D.G, S.B + W * D.B})) -
                 FCost[I];
      }
    return Total;
  }

  void Apply(const std::vector<int>& Members, std::uint8_t From, std::uint8_t To) {
    Spread(Members);
    const TRgbF &A = FPalette.Rgb[From / 2], &B = FPalette.Rgb[To / 2];
    const TRgbF D{B.R - A.R, B.G - A.G, B.B - A.B};
    for (int Line = FFirst; Line <= FLast; ++Line)
      for (int X = FLeft; X <= FRight; ++X) {
        const float W = FDown[std::size_t(Line - FFirst)] * FAcross[std::size_t(X)];
        const std::size_t I = std::size_t(Line - FFirst) * Pixels + std::size_t(X);
        TRgbF& S = FSmooth[I];
        S = {S.R + W * D.R, S.G + W * D.G, S.B + W * D.B};
        FCost[I] = DeltaE(FTarget[std::size_t(FFirst) * Pixels + I], RgbToLab(S));
      }
  }

private:
  // The weight each pixel of the line takes from Members across, edges repeated as the
  // low-pass repeats them.
  void Spread(const std::vector<int>& Members) {
    FAcross.fill(0);
    std::array<bool, Pixels> In{};
    for (const int X : Members)
      In[std::size_t(X)] = true;
    FLeft = Pixels;
    FRight = -1;
    for (const int X : Members) {
      FLeft = std::min(FLeft, std::max(0, X - 2));
      FRight = std::max(FRight, std::min(Pixels - 1, X + 2));
    }
    for (int X = FLeft; X <= FRight; ++X)
      for (int K = -2; K <= 2; ++K)
        if (In[std::size_t(std::clamp(X + K, 0, Pixels - 1))])
          FAcross[std::size_t(X)] += LowPassKernel[std::size_t(K + 2)];
  }

  const TPaletteModel& FPalette;
  const std::vector<TLab>& FTarget;
  int FFirst = 0, FLast = 0, FLeft = 0, FRight = -1;
  std::vector<TRgbF> FSmooth;
  std::vector<float> FCost;
  std::array<float, 5> FDown{};
  std::array<float, Pixels> FAcross{};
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
// little way off, of those no further from its pixels one by one.
std::vector<std::uint8_t> RefitLines(const TPaletteModel& Palette, const std::vector<TLab>& Lab,
                                     const std::vector<std::uint8_t>& RowCodes,
                                     const std::vector<bool>& Frozen, bool Reassign,
                                     TNearby* Nearby) {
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
      Nearby->Begin(Codes, Y);
      for (std::size_t G : BySize) {
        std::uint8_t BestValue = Final[G];
        float BestChange = -1e-3f;
        for (std::uint8_t V : Neighbours(Palette, Final[G])) {
          std::vector<std::uint8_t> Try = Final;
          Try[G] = V;
          if (V == Final[G] ||
              (Y > 0 && NewValues(Try, Before) > std::max(Room(Y), NewValues(Final, Before))))
            continue;
          // Closer from a little way off, and no further pixel by pixel.
          if (GroupCost(Palette, Lab, Y, Groups[G], V) >
              GroupCost(Palette, Lab, Y, Groups[G], Final[G]))
            continue;
          if (const float Change = Nearby->Change(Groups[G].Members, Final[G], V);
              Change < BestChange) {
            BestChange = Change;
            BestValue = V;
          }
        }
        if (BestValue != Final[G]) {
          Nearby->Apply(Groups[G].Members, Final[G], BestValue);
          Final[G] = BestValue;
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

// Per character row, a fit's delta-E, pixel by pixel and seen from a little way off, each a
// sum over the row's Atari pixels.
struct TRowFigures {
  std::array<double, atari::Rows> Pixel{}, Near{};
};

TRowFigures RowFigures(const TFitResult& R, const std::vector<TLab>& Lab,
                       const std::vector<TLab>& SmoothLab) {
  TRowFigures F;
  const std::vector<TRgbF> Smooth = LowPass(R.ShownRgb, Pixels, Lines);
  for (std::size_t I = 0; I < R.ShownRgb.size(); ++I) {
    const std::size_t Row = I / (std::size_t(Pixels) * LinesPerRow);
    F.Pixel[Row] += DeltaE(Lab[I], RgbToLab(R.ShownRgb[I]));
    F.Near[Row] += DeltaE(SmoothLab[I], RgbToLab(Smooth[I]));
  }
  return F;
}

} // namespace

TFitResult FitLines(const TBitmap& Picture, const TFitOptions& Options) {
  TFitResult Row = Fit(Picture, Options);
  const TPaletteModel Palette = MakePalette(Options.Palette);
  std::vector<TLab> Lab(Row.Target.size()), SmoothLab(Row.Target.size());
  const std::vector<TRgbF> SmoothTarget = LowPass(Row.Target, Pixels, Lines);
  for (std::size_t I = 0; I < Lab.size(); ++I) {
    Lab[I] = RgbToLab(Row.Target[I]);
    SmoothLab[I] = RgbToLab(SmoothTarget[I]);
  }

  // Lines the viewer cannot show as refitted, with the line before them, go back to the row
  // fit's values, a few rounds.
  std::vector<bool> Frozen(std::size_t(Lines), false);
  const bool Dithered = Options.Dither != TFitDither::None;
  std::optional<TNearby> Nearby;
  if (Dithered)
    Nearby.emplace(Palette, SmoothLab);
  std::vector<std::uint8_t> Codes;
  for (int Round = 0; Round < 4; ++Round) {
    Codes = RefitLines(Palette, Lab, Row.Codes, Frozen, !Dithered, Nearby ? &*Nearby : nullptr);
    const TLinesConversion L = ConvertLines(WithCodes(Row, Palette, Codes).Picture);
    if (L.Exact())
      break;
    for (int Y = 0; Y < Lines; ++Y)
      if (!L.LineExact[std::size_t(Y)]) {
        Frozen[std::size_t(Y)] = true;
        if (Y > 0)
          Frozen[std::size_t(Y - 1)] = true;
      }
  }

  // A character row keeps the refitted lines only where they are closer both pixel by pixel
  // and from a little way off; the others keep the row fit's. Rows the viewer then does not
  // show exactly go back to the row fit's too, until it shows every line: the row fit alone
  // it always does.
  const TRowFigures Before = RowFigures(Row, Lab, SmoothLab);
  const TRowFigures After = RowFigures(WithCodes(Row, Palette, Codes), Lab, SmoothLab);
  std::array<bool, atari::Rows> Refitted{};
  for (int R = 0; R < atari::Rows; ++R)
    Refitted[std::size_t(R)] = After.Pixel[std::size_t(R)] < Before.Pixel[std::size_t(R)] &&
                               After.Near[std::size_t(R)] <= Before.Near[std::size_t(R)];
  const std::size_t RowSize = std::size_t(Pixels) * LinesPerRow;
  for (;;) {
    std::vector<std::uint8_t> Mixed = Row.Codes;
    bool Any = false;
    for (int R = 0; R < atari::Rows; ++R)
      if (Refitted[std::size_t(R)]) {
        Any = true;
        std::copy_n(Codes.begin() + std::ptrdiff_t(std::size_t(R) * RowSize), RowSize,
                    Mixed.begin() + std::ptrdiff_t(std::size_t(R) * RowSize));
      }
    if (!Any)
      return Row;
    TFitResult Candidate = WithCodes(Row, Palette, std::move(Mixed));
    const TLinesConversion L = ConvertLines(Candidate.Picture);
    if (L.Exact()) {
      const bool Closer = Candidate.MeanDeltaE <= Row.MeanDeltaE &&
                          LowPassMeanDeltaE(Candidate.Target, Candidate.ShownRgb, Pixels, Lines) <=
                              LowPassMeanDeltaE(Row.Target, Row.ShownRgb, Pixels, Lines);
      if (!Closer)
        return Row;
      Candidate.ByLines = true;
      return Candidate;
    }
    const std::array<bool, atari::Rows> Was = Refitted;
    for (int Y = 0; Y < Lines; ++Y)
      if (!L.LineExact[std::size_t(Y)]) {
        Refitted[std::size_t(Y / LinesPerRow)] = false;
        if (Y % LinesPerRow == 0 && Y > 0)
          Refitted[std::size_t(Y / LinesPerRow - 1)] = false;
      }
    if (Refitted == Was)
      return Row;
  }
}

} // namespace quorvel
