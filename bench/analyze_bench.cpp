#include <benchmark/benchmark.h>

#include "image/bitmap_file.h"
#include "session/session.h"

#include <filesystem>
#include <memory>

namespace quorvel {
namespace {

// A picture file in the temporary folder, written once per benchmark.
class TBenchPicture {
public:
  TBenchPicture(const std::string& Name, const TBitmap& Picture)
      : FPath((std::filesystem::temp_directory_path() / Name).string()) {
    SaveBitmapFile(Picture, FPath);
  }
  ~TBenchPicture() {
    std::error_code Ignored;
    for (const char* Extension : {".bmp", ".txt", ".mic", ".inv", ".col"})
      std::filesystem::remove(std::filesystem::path(FPath).replace_extension(Extension), Ignored);
  }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// "Analyze BMP" of one file, from loading to the last data file.
void RunAnalysis(benchmark::State& State, const TBitmap& Picture, const char* Name) {
  const TBenchPicture File(Name, Picture);
  int Colors = 0;
  for (auto _ : State) {
    // A new session each time, as the command line starts one for each picture.
    auto S = std::make_unique<TSession>();
    const TAnalysisResult Result =
        AnalyzeFile(*S, File.Path(), {.PreviewCopy = false, .UnusedPicture = false});
    Colors = Result.Colors;
    benchmark::DoNotOptimize(Colors);
  }
  State.counters["colours"] = Colors;
}

// A photograph opened by mistake: every pixel its own colour. It must be refused at once.
TBitmap Photograph(int Width, int Height) {
  TBitmap Picture(Width, Height);
  TColor Next = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.SetPixel(X, Y, (Next++ * 0xB7u) & 0xFFFFFF);
  return Picture;
}

void BM_AnalyzePhotograph384x240(benchmark::State& State) {
  RunAnalysis(State, Photograph(384, 240), "quorvel-bench-photo.bmp");
}
BENCHMARK(BM_AnalyzePhotograph384x240)->Unit(benchmark::kMillisecond);

void BM_AnalyzePhotograph4000x3000(benchmark::State& State) {
  RunAnalysis(State, Photograph(4000, 3000), "quorvel-bench-large.bmp");
}
BENCHMARK(BM_AnalyzePhotograph4000x3000)->Unit(benchmark::kMillisecond);

// A drawn picture of sixteen colours, four per character row, converted in full.
void BM_AnalyzeSixteenColours(benchmark::State& State) {
  TBitmap Picture(384, 240);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 384; ++X) {
      const int Band = (Y / 8) % 4;
      const TColor Shade = TColor(((X / 16 + Y / 8) % 4) * 0x40);
      Picture.SetPixel(X, Y, (Shade << (8 * (Band % 3))) | TColor(Band * 0x10));
    }
  RunAnalysis(State, Picture, "quorvel-bench-drawn.bmp");
}
BENCHMARK(BM_AnalyzeSixteenColours)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel
