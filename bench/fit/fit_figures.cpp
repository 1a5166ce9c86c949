// The fit's figures over real pictures: mean delta-E against the floor undithered, low-passed
// with diffusion, plain Floyd-Steinberg to the whole palette for comparison, every fitted
// picture checked with the row-by-row conversion and the viewer's schedule, and the fit's
// processor time. Then the line-by-line fit against the row fit, on the same pictures and on
// two vertical gradients, each fitted picture checked with the line conversion. Then the fit
// with players: the same figures, its lines checked with the layer's writes, and whether
// `convert --rows --players` of the fitted picture shows it exactly again. Also writes the
// palette as a picture for ImageMagick's -remap.
//
// quorvel-bench-fit PICTURE-FOLDER WORK-FOLDER [players]
//
// With "players", only the table of the fit with players: what to run while working on it.

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "files/file_services.h"
#include "fit/fit.h"
#include "image/picture_file.h"
#include "lines/line_conversion.h"
#include "lines/line_fit.h"
#include "players/player_placement.h"
#include "preview/png_file.h"
#include "rows/row_conversion.h"
#include "session/players_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

constexpr TPaletteChoice Palette = TPaletteChoice::Pal;

// Lines the viewer shows in all their colours, and Atari pixels shown in the fit's colour.
struct TCheck {
  int Lines = 0;
  double Exact = 0;
};

TCheck Check(const TFitResult& Fitted) {
  TCheck C;
  const TRowsConversion Rows = ConvertRows(Fitted.Picture, TConvertOptions{});
  if (!Rows.Complete())
    return C;
  const TAtariScreen Screen = BuildAtariScreen(Rows.ScreenData());
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
  const std::vector<std::uint8_t> Viewer = RenderViewerCodes(Screen, Schedule);
  std::size_t Same = 0;
  for (std::size_t I = 0; I < Viewer.size(); ++I)
    Same += Viewer[I] == Fitted.Codes[I] ? 1 : 0;
  C.Lines = Schedule.ExactLines;
  C.Exact = 100.0 * double(Same) / double(Viewer.size());
  return C;
}

std::vector<TRgbF> Shown(const std::vector<std::uint8_t>& Codes) {
  const auto& P = PaletteColors(Palette);
  std::vector<TRgbF> Colors(Codes.size());
  for (std::size_t I = 0; I < Codes.size(); ++I)
    Colors[I] = ToRgbF(P[Codes[I]]);
  return Colors;
}

// The palette's 128 colours in Lab, by value (halved).
std::vector<TLab> PaletteLab() {
  const auto& P = PaletteColors(Palette);
  std::vector<TLab> Lab;
  for (int V = 0; V < 256; V += 2)
    Lab.push_back(RgbToLab(ToRgbF(P[std::size_t(V)])));
  return Lab;
}

// D[I * Lab.size() + V]: delta-E of the Count pixels of Target from From on to each of Lab.
void Distances(const std::vector<TRgbF>& Target, std::size_t From, int Count,
               const std::vector<TLab>& Lab, std::vector<float>& D) {
  for (int I = 0; I < Count; ++I) {
    const TLab L = RgbToLab(Target[From + std::size_t(I)]);
    for (std::size_t V = 0; V < Lab.size(); ++V)
      D[std::size_t(I) * Lab.size() + V] = DeltaE(L, Lab[V]);
  }
}

// Floyd-Steinberg to the whole palette, no rule of the machine: raster order, the error in
// sRGB, the nearest colour by delta-E.
std::vector<TRgbF> FloydSteinberg(const std::vector<TRgbF>& Target, int W, int H) {
  const auto& P = PaletteColors(Palette);
  const std::vector<TLab> Lab = PaletteLab();
  std::vector<TRgbF> Work = Target, Out(Target.size());
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TRgbF& C = Work[std::size_t(Y * W + X)];
      C = {std::clamp(C.R, 0.0f, 255.0f), std::clamp(C.G, 0.0f, 255.0f),
           std::clamp(C.B, 0.0f, 255.0f)};
      const TLab L = RgbToLab(C);
      int Best = 0;
      float BestD = std::numeric_limits<float>::max();
      for (std::size_t V = 0; V < Lab.size(); ++V)
        if (const float D = DeltaESquared(L, Lab[V]); D < BestD) {
          BestD = D;
          Best = int(V);
        }
      const TRgbF S = ToRgbF(P[std::size_t(2 * Best)]);
      Out[std::size_t(Y * W + X)] = S;
      const TRgbF E{C.R - S.R, C.G - S.G, C.B - S.B};
      const auto Add = [&](int Dx, int Dy, float F) {
        if (X + Dx < 0 || X + Dx >= W || Y + Dy >= H)
          return;
        TRgbF& N = Work[std::size_t((Y + Dy) * W + X + Dx)];
        N = {N.R + E.R * F, N.G + E.G * F, N.B + E.B * F};
      };
      Add(1, 0, 7 / 16.0f);
      Add(-1, 1, 3 / 16.0f);
      Add(0, 1, 5 / 16.0f);
      Add(1, 1, 1 / 16.0f);
    }
  return Out;
}

// What the machine allows at best without dithering: every line in the Count colours of the
// palette that suit that line alone, with no rule of cells and no register budget (a greedy
// choice, then single swaps over the whole palette while any lowers the sum), every pixel in
// its nearest of them. The mean delta-E; no fit of Count colours a line can come closer.
double LineBound(const std::vector<TRgbF>& Target, int Count) {
  const std::vector<TLab> Lab = PaletteLab();
  const int Values = int(Lab.size()), W = atari::Pixels;
  double Sum = 0;
  std::vector<float> D(std::size_t(W) * std::size_t(Values));
  std::vector<float> Nearest(static_cast<std::size_t>(W)), Without(static_cast<std::size_t>(W));
  for (int Y = 0; Y < atari::Lines; ++Y) {
    Distances(Target, std::size_t(Y * W), W, Lab, D);
    const auto At = [&](int X, int V) { return D[std::size_t(X * Values + V)]; };
    // The sum with Set, leaving out slot Skip (none when -1), each pixel's least in Out.
    const auto Least = [&](const std::vector<int>& Set, int Skip, std::vector<float>& Out) {
      float Total = 0;
      for (int X = 0; X < W; ++X) {
        float Best = std::numeric_limits<float>::max();
        for (std::size_t S = 0; S < Set.size(); ++S)
          if (int(S) != Skip)
            Best = std::min(Best, At(X, Set[S]));
        Out[std::size_t(X)] = Best;
        Total += Best;
      }
      return Total;
    };
    const auto With = [&](const std::vector<float>& Base, int V) {
      float Total = 0;
      for (int X = 0; X < W; ++X)
        Total += std::min(Base[std::size_t(X)], At(X, V));
      return Total;
    };
    std::vector<int> Set;
    std::fill(Nearest.begin(), Nearest.end(), std::numeric_limits<float>::max());
    float Current = 0;
    for (int K = 0; K < Count; ++K) {
      int Best = 0;
      float BestCost = std::numeric_limits<float>::max();
      for (int V = 0; V < Values; ++V)
        if (const float C = With(Nearest, V); C < BestCost) {
          BestCost = C;
          Best = V;
        }
      Set.push_back(Best);
      Current = Least(Set, -1, Nearest);
    }
    for (bool Improved = true; Improved;) {
      Improved = false;
      for (int S = 0; S < Count; ++S) {
        Least(Set, S, Without);
        for (int V = 0; V < Values; ++V)
          if (const float C = With(Without, V); C + 1e-3f < Current) {
            Current = C;
            Set[std::size_t(S)] = V;
            Improved = true;
          }
        Current = Least(Set, -1, Nearest);
      }
    }
    Sum += Current;
  }
  return Sum / double(Target.size());
}

// Closer to what the players can do: each row in RowCount colours, the first its background,
// and four players, each on 8 cells and its missile on 2, behind the playfield: on a
// cell-line a player covers, the background shows the player's colour instead, and the
// cell-line's pixels take that or the row's other colours; each cell-line is covered only where
// that is closer. Per row, a player keeps its colour and cells for the row's 8 lines;
// otherwise each line has its own (as many writes as that takes). No rule of cells, no
// register budget, no ranks, the row's last line as free as the others. Greedy choices, then
// single swaps of the row's colours and of each player while any lowers the sum: as with
// LineBound, a search, so a figure a fit may come near but not beat by much.
double PlayerBound(const std::vector<TRgbF>& Target, int RowCount, bool PerRow) {
  const std::vector<TLab> Lab = PaletteLab();
  const int Values = int(Lab.size()), W = atari::Pixels, H = atari::LinesPerRow;
  const int N = W * H, Cells = atari::Columns, Wide = atari::PlayerCells,
            Narrow = atari::MissileCells, CP = atari::CellPixels;
  const int Groups = PerRow ? 1 : H; // players' groups of lines
  struct TEntry {
    int V = -1, Player = 0, Missile = 0;
    bool Shows(int Cell) const {
      return V >= 0 && ((Cell >= Player && Cell < Player + atari::PlayerCells) ||
                        (Cell >= Missile && Cell < Missile + atari::MissileCells));
    }
  };
  double Sum = 0;
  std::vector<float> D(std::size_t(N) * std::size_t(Values));
  std::vector<float> All(static_cast<std::size_t>(N)), Others(static_cast<std::size_t>(N));
  std::vector<float> Cost(static_cast<std::size_t>(H * Cells));
  for (int Row = 0; Row < atari::Rows; ++Row) {
    Distances(Target, std::size_t(Row * N), N, Lab, D);
    const auto At = [&](int I, int V) { return D[std::size_t(I * Values + V)]; };
    std::vector<int> RowSet;
    std::vector<std::array<TEntry, atari::Players>> Entries(static_cast<std::size_t>(Groups));
    // Each cell-line's least sum, leaving out entry Skip of group SkipG; All and Others are each
    // pixel's least over the row's colours with and without the background.
    const auto Evaluate = [&](int SkipG, int Skip) {
      float Total = 0;
      for (int I = 0; I < N; ++I) {
        float A = std::numeric_limits<float>::max(), O = A;
        for (std::size_t S = 0; S < RowSet.size(); ++S) {
          A = std::min(A, At(I, RowSet[S]));
          if (S > 0)
            O = std::min(O, At(I, RowSet[S]));
        }
        All[std::size_t(I)] = A;
        Others[std::size_t(I)] = O;
      }
      for (int Y = 0; Y < H; ++Y)
        for (int C = 0; C < Cells; ++C) {
          const int First = Y * W + C * CP;
          float Best = 0;
          for (int K = 0; K < CP; ++K)
            Best += All[std::size_t(First + K)];
          const int G = PerRow ? 0 : Y;
          for (int E = 0; E < atari::Players; ++E) {
            const TEntry& X = Entries[std::size_t(G)][std::size_t(E)];
            if ((G == SkipG && E == Skip) || !X.Shows(C))
              continue;
            float B = 0;
            for (int K = 0; K < CP; ++K)
              B += std::min(Others[std::size_t(First + K)], At(First + K, X.V));
            Best = std::min(Best, B);
          }
          Cost[std::size_t(Y * Cells + C)] = Best;
          Total += Best;
        }
      return Total;
    };
    // The best entry for group G over Cost (as Evaluate left it), and the sum it gives.
    std::vector<float> Gain(static_cast<std::size_t>(Cells));
    const auto BestEntry = [&](int G, float Total, float& Out) {
      TEntry Best;
      float BestGain = 0;
      for (int V = 0; V < Values; ++V) {
        std::fill(Gain.begin(), Gain.end(), 0.0f);
        for (int Y = PerRow ? 0 : G; Y < (PerRow ? H : G + 1); ++Y)
          for (int C = 0; C < Cells; ++C) {
            const int First = Y * W + C * CP;
            float B = 0;
            for (int K = 0; K < CP; ++K)
              B += std::min(Others[std::size_t(First + K)], At(First + K, V));
            Gain[std::size_t(C)] += std::max(0.0f, Cost[std::size_t(Y * Cells + C)] - B);
          }
        const auto Window = [&](int Start, int Width, int SkipStart) {
          float Sum = 0;
          for (int C = std::max(0, Start); C < std::min(Cells, Start + Width); ++C)
            if (C < SkipStart || C >= SkipStart + Wide)
              Sum += Gain[std::size_t(C)];
          return Sum;
        };
        for (int Start = 1 - Wide; Start < Cells; ++Start) {
          const float Gp = Window(Start, Wide, Cells);
          int M = 0;
          float MG = -1;
          for (int Ms = 1 - Narrow; Ms < Cells; ++Ms)
            if (const float X = Window(Ms, Narrow, Start); X > MG) {
              MG = X;
              M = Ms;
            }
          if (Gp + MG > BestGain) {
            BestGain = Gp + MG;
            Best = {V, Start, M};
          }
        }
      }
      Out = Total - BestGain;
      return Best;
    };
    // The row's colours: greedy without players, then everything swapped while it helps.
    for (int K = 0; K < RowCount; ++K) {
      int Best = 0;
      float BestCost = std::numeric_limits<float>::max();
      for (int V = 0; V < Values; ++V) {
        RowSet.push_back(V);
        if (const float C = Evaluate(-1, -1); C < BestCost) {
          BestCost = C;
          Best = V;
        }
        RowSet.pop_back();
      }
      RowSet.push_back(Best);
    }
    // The background: the row's colour that most pixels take.
    {
      Evaluate(-1, -1);
      std::vector<int> Count(RowSet.size());
      for (int I = 0; I < N; ++I)
        for (std::size_t S = 0; S < RowSet.size(); ++S)
          if (At(I, RowSet[S]) == All[std::size_t(I)]) {
            ++Count[S];
            break;
          }
      const auto Most = std::max_element(Count.begin(), Count.end()) - Count.begin();
      std::swap(RowSet[0], RowSet[std::size_t(Most)]);
    }
    // The players one by one, each where it brings most over those before it.
    for (int G = 0; G < Groups; ++G)
      for (int E = 0; E < atari::Players; ++E) {
        float Unused = 0;
        Entries[std::size_t(G)][std::size_t(E)] = BestEntry(G, Evaluate(-1, -1), Unused);
      }
    float Current = Evaluate(-1, -1);
    for (int Pass = 0, Improved = 1; Improved && Pass < 6; ++Pass) {
      Improved = 0;
      for (int S = 0; S < RowCount; ++S) {
        const int Was = RowSet[std::size_t(S)];
        int Best = Was;
        float BestCost = Current;
        for (int V = 0; V < Values; ++V) {
          RowSet[std::size_t(S)] = V;
          if (const float C = Evaluate(-1, -1); C < BestCost * 0.9999f) {
            BestCost = C;
            Best = V;
          }
        }
        RowSet[std::size_t(S)] = Best;
        Improved |= Best != Was ? 1 : 0;
        Current = Evaluate(-1, -1);
      }
      for (int G = 0; G < Groups; ++G)
        for (int E = 0; E < atari::Players; ++E) {
          const float T = Evaluate(G, E);
          float C = 0;
          const TEntry X = BestEntry(G, T, C);
          TEntry& Was = Entries[std::size_t(G)][std::size_t(E)];
          if ((X.V != Was.V || X.Player != Was.Player || X.Missile != Was.Missile) &&
              C < Current * 0.9999f) {
            Was = X;
            Improved = 1;
          }
          Current = Evaluate(-1, -1);
        }
    }
    Sum += Current;
  }
  return Sum / double(Target.size());
}

double CpuSeconds(std::clock_t From) {
  return double(std::clock() - From) / CLOCKS_PER_SEC;
}

// Vertical gradients, where colours per line pay most: a sky from deep blue to orange, and a
// sunset with the sun's disc over a dark shore.
TBitmap Gradient(bool Sun) {
  TBitmap Picture(atari::PictureWidth, atari::PictureHeight);
  for (int Y = 0; Y < atari::PictureHeight; ++Y)
    for (int X = 0; X < atari::PictureWidth; ++X) {
      const float T = float(Y) / float(atari::PictureHeight - 1);
      TColor Color = Sun ? TColor(std::uint32_t(32 + 223 * T) | std::uint32_t(16 + 96 * T) << 8 |
                                  std::uint32_t(64 - 32 * T) << 16)
                         : TColor(std::uint32_t(10 + 230 * T) | std::uint32_t(24 + 104 * T) << 8 |
                                  std::uint32_t(80 - 32 * T) << 16);
      const int Dx = (X - 192) / 2, Dy = Y - 170;
      if (Sun && Dx * Dx + Dy * Dy < 40 * 40)
        Color = 0x80E0FF;
      if (Sun && Y >= 200)
        Color = 0x102010;
      Picture.SetPixel(X, Y, Color);
    }
  return Picture;
}

// Whether the line conversion shows a fitted picture exactly, on every line.
bool LinesExact(const TFitResult& Fitted) {
  const TLinesConversion L = ConvertLines(Fitted.Picture);
  if (!L.Exact())
    return false;
  const std::vector<std::uint8_t> Viewer = RenderViewerCodes(
      BuildAtariScreen(L.ScreenData()), ScheduleRegisters(BuildAtariScreen(L.ScreenData())));
  return Viewer == Fitted.Codes;
}

void LineTable(const std::vector<fs::path>& Files) {
  std::vector<std::pair<std::string, TBitmap>> Pictures;
  for (const fs::path& File : Files)
    Pictures.push_back({File.filename().string(), LoadPictureFile(File.string())});
  Pictures.push_back({"sky (gradient)", Gradient(false)});
  Pictures.push_back({"sunset (gradient)", Gradient(true)});
  const int W = atari::Pixels, H = atari::PictureHeight;
  std::printf("\nLine by line against row by row: none pixel by pixel, ordered and diffusion "
              "low-passed\n\n");
  std::printf("| picture | none rows | none lines | ordered rows | ordered lines | diffusion "
              "rows | diffusion lines | lines exact | lines cpu s (none, ordered, diffusion) "
              "|\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& [Name, Picture] : Pictures) {
    std::printf("| %s |", Name.c_str());
    bool Exact = true;
    std::vector<double> Cpu;
    for (const TFitDither Dither : {TFitDither::None, TFitDither::Ordered, TFitDither::Diffusion}) {
      const TFitResult Rows = Fit(Picture, {Dither, Palette});
      const std::clock_t Start = std::clock();
      const TFitResult Lines = FitLines(Picture, {Dither, Palette});
      Cpu.push_back(CpuSeconds(Start));
      const auto Figure = [&](const TFitResult& R) {
        return Dither == TFitDither::None ? MeanDeltaE(R.Target, Shown(R.Codes), W, H)
                                          : LowPassMeanDeltaE(R.Target, Shown(R.Codes), W, H);
      };
      std::printf(" %.2f | %.2f |", Figure(Rows), Figure(Lines));
      Exact = Exact && LinesExact(Lines);
    }
    std::printf(" %s | %.3f, %.3f, %.3f |\n", Exact ? "yes" : "NO", Cpu[0], Cpu[1], Cpu[2]);
  }
}

// The round trip of a fit with players: the fitted picture converted row by row and its
// players placed as `convert --rows --players` places them; the share of Atari pixels the
// viewer then shows in the fitted picture's colour.
double RoundTrip(const TFitResult& Fitted) {
  const TRowsConversion Rows = ConvertRows(Fitted.Picture, TConvertOptions{});
  if (!Rows.Complete())
    return 0;
  const TPlacement Placed = PlacePlayers(Rows.ScreenData(), WantedCodes(Fitted.Picture));
  const TAtariScreen Screen = BuildAtariScreen(Placed.Data);
  const std::vector<std::uint8_t> Viewer = RenderViewerCodes(Screen, ScheduleRegisters(Screen));
  const TScreenMatch Match = MatchCodes(Viewer, WantedCodes(Fitted.Picture), atari::Lines);
  return 100.0 * double(Match.Matching) / double(std::max<std::uint64_t>(1, Match.Total));
}

void PlayersTable(const std::vector<fs::path>& Files) {
  const int W = atari::Pixels, H = atari::PictureHeight;
  std::printf("\nWith players (--players): none pixel by pixel, diffusion low-passed, against the "
              "same floors\n\n");
  std::printf("| picture | none | none/floor | without | bound/floor | players' bound/floor (a "
              "line, a row) | diffusion LP | diff/LP floor | without | rows with players | "
              "lines | round trip | cpu s (none, diffusion) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  double SumNone = 0, SumDiff = 0, WorstCpu = 0, SumBound = 0, SumLineLayer = 0, SumRowLayer = 0;
  int MinLines = atari::Lines;
  for (const fs::path& File : Files) {
    const TBitmap Picture = LoadPictureFile(File.string());
    std::clock_t Start = std::clock();
    const TPlayersFit None = FitWithPlayers(Picture, {TFitDither::None, Palette, true});
    const double NoneCpu = CpuSeconds(Start);
    Start = std::clock();
    const TPlayersFit Diff = FitWithPlayers(Picture, {TFitDither::Diffusion, Palette, true});
    const double DiffCpu = CpuSeconds(Start);
    const TFitResult PlainNone = Fit(Picture, {TFitDither::None, Palette});
    const TFitResult PlainDiff = Fit(Picture, {TFitDither::Diffusion, Palette});
    const auto Viewer = [](const TPlayersFit& F) {
      return Shown(RenderViewerCodes(F.Screen, F.Schedule));
    };
    const TFitResult& N = None.Fitted;
    const double Floor = N.FloorDeltaE;
    const double LpFloor = LowPassMeanDeltaE(N.Target, N.Floor, W, H);
    const double NoneE = MeanDeltaE(N.Target, Viewer(None), W, H);
    const double LpDiff = LowPassMeanDeltaE(N.Target, Viewer(Diff), W, H);
    int Rows = 0;
    for (int R = 0; R < atari::Rows; ++R)
      for (int L = 0; L < atari::LinesPerRow; ++L) {
        const TPlayerLine& Line = N.Players.Lines[std::size_t(R * atari::LinesPerRow + L)];
        if (Line.PlayerBits != std::array<std::uint8_t, atari::Players>{} ||
            Line.MissileBits != std::array<std::uint8_t, atari::Missiles>{}) {
          ++Rows;
          break;
        }
      }
    const double Bound = LineBound(N.Target, 9) / Floor;
    SumBound += Bound;
    const double LineLayer = PlayerBound(N.Target, 5, false) / Floor;
    const double RowLayer = PlayerBound(N.Target, 5, true) / Floor;
    SumLineLayer += LineLayer;
    SumRowLayer += RowLayer;
    SumNone += NoneE / Floor;
    SumDiff += LpDiff / LpFloor;
    WorstCpu = std::max({WorstCpu, NoneCpu, DiffCpu});
    const int Lines = std::min(None.Exact ? None.Schedule.ExactLines : 0,
                               Diff.Exact ? Diff.Schedule.ExactLines : 0);
    MinLines = std::min(MinLines, Lines);
    std::printf(
        "| %s | %.2f | %.3f | %.3f | %.3f | %.3f, %.3f | %.2f | %.3f | %.3f | %d | %d | %.1f%%, "
        "%.1f%% | %.3f, %.3f |\n",
        File.filename().string().c_str(), NoneE, NoneE / Floor,
        MeanDeltaE(PlainNone.Target, Shown(PlainNone.Codes), W, H) / Floor, Bound, LineLayer,
        RowLayer, LpDiff, LpDiff / LpFloor,
        LowPassMeanDeltaE(PlainDiff.Target, Shown(PlainDiff.Codes), W, H) / LpFloor, Rows, Lines,
        RoundTrip(N), RoundTrip(Diff.Fitted), NoneCpu, DiffCpu);
  }
  const double Count = double(std::max<std::size_t>(1, Files.size()));
  std::printf("\n--players none/floor: mean %.3f (target <= 1.03)\n", SumNone / Count);
  std::printf("--players bound (9 colours a line, no other rule)/floor: mean %.3f\n",
              SumBound / Count);
  std::printf("--players' bound (5 colours a row, 4 players behind them on 8 + 2 cells, no rule "
              "of cells, budget or ranks)/floor: mean %.3f with each line's players its own, "
              "%.3f with a row's\n",
              SumLineLayer / Count, SumRowLayer / Count);
  std::printf("--players diffusion LP/LP floor: mean %.3f (target <= 0.50)\n", SumDiff / Count);
  std::printf("--players lines in all their colours: at least %d of 240 (target 240)\n", MinLines);
  std::printf("--players cpu: worst %.3f s (target <= 1.5)\n", WorstCpu);
}

} // namespace

int main(int argc, char* argv[]) {
  const bool PlayersOnly = argc == 4 && std::string(argv[3]) == "players";
  if (argc != 3 && !PlayersOnly) {
    std::cerr << "usage: quorvel-bench-fit PICTURE-FOLDER WORK-FOLDER [players]\n";
    return 2;
  }
  const std::string Work = fs::absolute(argv[2]).string();
  fs::create_directories(Work);
  std::vector<fs::path> Pictures;
  for (const auto& Entry : fs::directory_iterator(fs::absolute(argv[1])))
    if (Entry.path().extension() == ".png")
      Pictures.push_back(Entry.path());
  std::sort(Pictures.begin(), Pictures.end());
  if (PlayersOnly) {
    PlayersTable(Pictures);
    return 0;
  }

  // The palette as a picture, for ImageMagick's -remap.
  TBitmap PaletteImage(128, 1);
  for (int V = 0; V < 128; ++V)
    PaletteImage.SetPixel(V, 0, PaletteColors(Palette)[std::size_t(2 * V)]);
  SavePngFile(PaletteImage, Work + "/palette.png");

  const int W = atari::Pixels, H = atari::PictureHeight;
  std::printf("Fit to Atari, PAL palette, delta-E CIE76 on Atari pixels (pairs averaged)\n\n");
  std::printf("| picture | floor | none | none/floor | bound/floor | LP floor | diffusion LP | "
              "diff/LP floor | "
              "plain FS LP | FS/LP floor | lines | exact | fit cpu s (none, diffusion) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  double SumNone = 0, SumDiff = 0, SumFs = 0, WorstNone = 0, WorstDiff = 0, SumBound = 0,
         WorstBound = 0;
  for (const fs::path& File : Pictures) {
    const TBitmap Picture = LoadPictureFile(File.string());
    std::clock_t Start = std::clock();
    const TFitResult None = Fit(Picture, {TFitDither::None, Palette});
    const double NoneCpu = CpuSeconds(Start);
    Start = std::clock();
    const TFitResult Diff = Fit(Picture, {TFitDither::Diffusion, Palette});
    const double DiffCpu = CpuSeconds(Start);
    const TCheck NoneCheck = Check(None), DiffCheck = Check(Diff);

    const double Floor = None.FloorDeltaE;
    const double NoneE = MeanDeltaE(None.Target, Shown(None.Codes), W, H);
    const double LpFloor = LowPassMeanDeltaE(None.Target, None.Floor, W, H);
    const double LpDiff = LowPassMeanDeltaE(Diff.Target, Shown(Diff.Codes), W, H);
    const double LpFs = LowPassMeanDeltaE(None.Target, FloydSteinberg(None.Target, W, H), W, H);
    const double Bound = LineBound(None.Target, 5) / Floor;
    SumBound += Bound;
    WorstBound = std::max(WorstBound, Bound);
    SumNone += NoneE / Floor;
    SumDiff += LpDiff / LpFloor;
    SumFs += LpFs / LpFloor;
    WorstNone = std::max(WorstNone, NoneE / Floor);
    WorstDiff = std::max(WorstDiff, LpDiff / LpFloor);
    std::printf("| %s | %.2f | %.2f | %.2f | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f | %d, %d | "
                "%.1f%%, %.1f%% | %.3f, %.3f |\n",
                File.filename().string().c_str(), Floor, NoneE, NoneE / Floor, Bound, LpFloor,
                LpDiff, LpDiff / LpFloor, LpFs, LpFs / LpFloor, NoneCheck.Lines, DiffCheck.Lines,
                NoneCheck.Exact, DiffCheck.Exact, NoneCpu, DiffCpu);
  }
  const double N = double(std::max<std::size_t>(1, Pictures.size()));
  std::printf("\nnone/floor: mean %.2f (target <= 1.05), worst %.2f (target <= 1.10)\n",
              SumNone / N, WorstNone);
  std::printf("bound (5 colours a line, no other rule)/floor: mean %.3f, worst %.3f: no fit "
              "without dithering comes closer\n",
              SumBound / N, WorstBound);
  std::printf("diffusion LP/LP floor: mean %.2f (target <= 0.6), worst %.2f (target <= 1.0)\n",
              SumDiff / N, WorstDiff);
  std::printf("plain Floyd-Steinberg LP/LP floor: mean %.2f (comparison, no rule)\n", SumFs / N);
  LineTable(Pictures);
  PlayersTable(Pictures);
  return 0;
}
