#include <benchmark/benchmark.h>

#include "atari/atari_files.h"
#include "files/file_services.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace quorvel {
namespace {

// Data files of a whole screen, as "Analyze ROWs" writes them, in the temporary folder: every
// cell different from its neighbours, so the character sets fill up, and colours changing on
// every line.
class TBenchScreen {
public:
  TBenchScreen() : FFolder(std::filesystem::temp_directory_path() / "quorvel-export-bench") {
    std::filesystem::create_directories(FFolder);
    std::vector<char> Bitmap(11520), Inverse(1440), Registers(1280);
    for (std::size_t I = 0; I < Bitmap.size(); ++I)
      Bitmap[I] = char((I * 2654435761u) >> 13);
    for (std::size_t I = 0; I < Inverse.size(); ++I)
      Inverse[I] = I % 7 == 0 ? char(0x80) : 0;
    for (std::size_t Line = 0; Line < 240; ++Line)
      for (std::size_t Table = 0; Table < 5; ++Table)
        Registers[Table * 256 + Line] = char((Line * 2 + Table * 0x30) & 0xFE);
    Write(".mic", Bitmap);
    Write(".inv", Inverse);
    Write(".col", Registers);
  }
  ~TBenchScreen() {
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
  }
  std::string File(const char* Extension) const {
    return FromPath(FFolder / (std::string("screen") + Extension));
  }

private:
  void Write(const char* Extension, const std::vector<char>& Bytes) const {
    std::ofstream(ToPath(File(Extension)), std::ios::binary)
        .write(Bytes.data(), long(Bytes.size()));
  }
  std::filesystem::path FFolder;
};

// "Export for Atari" of a 384 x 240 picture: reading its data files, the character sets, the
// register schedule, the viewer and the four files written.
void ExportScreen(benchmark::State& State) {
  const TBenchScreen Screen;
  for (auto _ : State) {
    const TAtariExport Export = ExportForAtari(Screen.File(".mic"), Screen.File(".bmp"));
    benchmark::DoNotOptimize(Export.Sets);
  }
}
BENCHMARK(ExportScreen)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel
