#include <benchmark/benchmark.h>

#include "atari/viewer_xex.h"

#include <random>

namespace quorvel {
namespace {

// The viewer's tables in memory, without the files: the character sets of a screen whose
// cells all differ (fifteen sets), the schedule of five registers changing on every line,
// and the .xex with its 240 lines of code.
void BuildViewer(benchmark::State& State) {
  TScreenData Data;
  Data.Lines = 240;
  std::mt19937 Random(1);
  for (auto& Byte : Data.Bitmap)
    Byte = std::uint8_t(Random());
  for (auto& Cell : Data.Inverse)
    Cell = Random() % 4 == 0 ? 0x80 : 0;
  for (auto& Value : Data.Registers)
    Value = std::uint8_t(Random());
  for (auto _ : State) {
    const TAtariScreen Screen = BuildAtariScreen(Data);
    const TRegisterSchedule Schedule = ScheduleRegisters(Screen);
    const std::vector<std::uint8_t> Xex = BuildViewerXex(Screen, Schedule);
    benchmark::DoNotOptimize(Xex.data());
  }
}
BENCHMARK(BuildViewer)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel
