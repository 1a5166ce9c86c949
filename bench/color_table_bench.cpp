#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "color/color_table.h"

namespace quorvel {
namespace {

constexpr int PictureWidth = 384;
constexpr int PictureHeight = 240;

// The colour census of one picture: every pixel, line by line, into a freshly reset table.
void RunCensus(benchmark::State& State, const std::vector<TColor>& Pixels) {
  TColorTable Table;
  for (auto _ : State) {
    Table.Reset();
    for (TColor Pixel : Pixels)
      Table.AddColor(Pixel);
    benchmark::DoNotOptimize(Table.Count());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Pixels.size()));
  State.counters["colours"] = Table.Count();
}

void BM_CensusAllDistinct(benchmark::State& State) {
  std::vector<TColor> Pixels;
  for (TColor Index = 0; Index < PictureWidth * PictureHeight; ++Index)
    Pixels.push_back(Index * 0x00B7u & 0xFFFFFF);
  RunCensus(State, Pixels);
}
BENCHMARK(BM_CensusAllDistinct);

// Sixteen colours in runs of one Atari pixel (two screen pixels), each line shifted by one, the
// way a drawn picture repeats its colours.
void BM_CensusSixteenColours(benchmark::State& State) {
  const TColor Colours[16] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                              0xFFFF00, 0xFF00FF, 0x808080, 0x404040, 0x102030, 0x00C070,
                              0x00B0F0, 0x8000FF, 0x3B3B3B, 0x00235C};
  std::vector<TColor> Pixels;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      Pixels.push_back(Colours[(x / 2 + y) % 16]);
  RunCensus(State, Pixels);
}
BENCHMARK(BM_CensusSixteenColours);

} // namespace
} // namespace quorvel
