// Players and missiles on the real pictures of tests/pictures reduced to 8, 16 and 31 colours,
// converted row by row: the viewer's lines in all their colours and the Atari pixels in their
// own colour without and with players, and the processor time of the row-by-row conversion
// without and with them (as `convert --rows` and `convert --players --rows` spend it).
//
//   quorvel-bench-players [-o FOLDER] PICTURE...
//
// With -o the reduced pictures are written to FOLDER as NAME_8.bmp, NAME_16.bmp, NAME_31.bmp,
// for the command line's own figures (convert --rows against convert --players --rows).

#include "atari/register_schedule.h"
#include "atari/screen_match.h"
#include "color/atari_palette.h"
#include "color/color_table.h"
#include "color/lab.h"
#include "image/bitmap_file.h"
#include "image/picture_file.h"
#include "players/player_placement.h"
#include "rows/row_conversion.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Every pixel in its Atari colour, then the N colours of the most pixels kept and each other
// one replaced by the kept colour nearest to it (CIELAB) in the program's palette.
TBitmap Reduced(const TBitmap& Picture, int N) {
  std::map<std::uint8_t, int> Count;
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X)
      ++Count[AtariColorOf(RgbToAtari(Picture.Pixel(X, Y)))];
  std::vector<std::pair<int, std::uint8_t>> Order;
  for (const auto& [Value, Pixels] : Count)
    Order.push_back({-Pixels, Value});
  std::sort(Order.begin(), Order.end());
  std::vector<std::uint8_t> Kept;
  for (std::size_t I = 0; I < Order.size() && int(I) < N; ++I)
    Kept.push_back(Order[I].second);
  const auto Lab = [](std::uint8_t Value) { return RgbToLab(ToRgbF(AtariPalette[Value])); };
  const auto Distance = [&](std::uint8_t A, std::uint8_t B) {
    return DeltaESquared(Lab(A), Lab(B));
  };
  TBitmap Out(Picture.Width(), Picture.Height());
  for (int Y = 0; Y < Picture.Height(); ++Y)
    for (int X = 0; X < Picture.Width(); ++X) {
      const std::uint8_t V = AtariColorOf(RgbToAtari(Picture.Pixel(X, Y)));
      std::uint8_t Best = Kept.front();
      for (std::uint8_t K : Kept)
        if (Distance(K, V) < Distance(Best, V))
          Best = K;
      Out.SetPixel(X, Y, AtariPalette[Best]);
    }
  return Out;
}

struct TFigures {
  int Lines = 0;
  std::uint64_t Viewer = 0, Data = 0;
  int Rows = 0;
};

TFigures Measure(const TScreenData& Data, const std::vector<std::uint8_t>& Wanted) {
  const TAtariScreen Screen = BuildAtariScreen(Data);
  const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
  TFigures F;
  F.Lines = Schedule.ExactLines;
  F.Viewer = MatchCodes(RenderViewerCodes(Screen, Schedule), Wanted, atari::Lines).Matching;
  F.Data = MatchCodes(RenderDataCodes(Screen), Wanted, atari::Lines).Matching;
  return F;
}

double Seconds(std::clock_t From) {
  return double(std::clock() - From) / CLOCKS_PER_SEC;
}

} // namespace
} // namespace quorvel

int main(int argc, char* argv[]) {
  using namespace quorvel;
  std::printf("%-24s %6s %22s %22s %12s\n", "picture", "colours", "rows: lines, pixels",
              "players: lines, pixels", "rows, players: time");
  int First = 1;
  std::string Folder;
  if (argc > 2 && std::string(argv[1]) == "-o") {
    Folder = argv[2];
    First = 3;
    std::filesystem::create_directories(Folder);
  }
  for (int I = First; I < argc; ++I) {
    const TBitmap Picture = LoadPictureFile(argv[I]);
    std::string Name = std::string(argv[I]).substr(std::string(argv[I]).rfind('/') + 1);
    Name = Name.substr(0, Name.rfind('.'));
    for (int N : {8, 16, 31}) {
      const TBitmap Small = Reduced(Picture, N);
      if (!Folder.empty())
        SaveBitmapFile(Small, Folder + "/" + Name + "_" + std::to_string(N) + ".bmp");
      const std::vector<std::uint8_t> Wanted = WantedCodes(Small);
      constexpr int Runs = 5;
      std::clock_t Start = std::clock();
      TRowsConversion Rows;
      for (int Run = 0; Run < Runs; ++Run)
        Rows = ConvertRows(Small, {});
      const double RowsTime = Seconds(Start);
      if (!Rows.Complete()) {
        std::printf("%-24s %6d rows not converted\n", argv[I], N);
        continue;
      }
      Start = std::clock();
      TPlacement Placed;
      for (int Run = 0; Run < Runs; ++Run)
        Placed = PlacePlayers(ConvertRows(Small, {}).ScreenData(), Wanted);
      const double PlayersTime = Seconds(Start);
      const TFigures Alone = Measure(Rows.ScreenData(), Wanted);
      const TFigures With = Measure(Placed.Data, Wanted);
      std::printf("%-24s %6d %10d %11llu %10d %11llu %6.1f ms %6.1f ms  (%zu rows with players)\n",
                  Name.c_str(), N, Alone.Lines, (unsigned long long)Alone.Viewer, With.Lines,
                  (unsigned long long)With.Viewer, 1000 * RowsTime / Runs,
                  1000 * PlayersTime / Runs, Placed.Rows.size());
    }
  }
  return 0;
}
