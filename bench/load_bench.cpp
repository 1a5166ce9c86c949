#include <benchmark/benchmark.h>

#include "image/bitmap_file.h"
#include "files/errors.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace quorvel {
namespace {

// A file in the temporary folder: Head, then zeros up to Size bytes without using disk space.
class TBenchFile {
public:
  TBenchFile(const char* Name, const std::vector<char>& Head, std::uint64_t Size)
      : FPath((std::filesystem::temp_directory_path() / Name).string()) {
    std::ofstream(FPath, std::ios::binary).write(Head.data(), std::streamsize(Head.size()));
    if (truncate(FPath.c_str(), off_t(Size)) != 0)
      throw std::runtime_error("cannot size " + FPath);
  }
  ~TBenchFile() {
    std::error_code Ignored;
    std::filesystem::remove(FPath, Ignored);
  }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// The file and info headers of a bitmap; up to 8 bits per pixel with a two-colour table.
std::vector<char> Headers(std::int32_t Width, std::int32_t Height, int Bits, int Compression) {
  const std::uint32_t Colors = Bits <= 8 ? 2 : 0;
  std::vector<char> B = {'B', 'M'};
  auto Put = [&](std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I)
      B.push_back(char(Value >> (8 * I)));
  };
  Put(0, 4); // file size: not needed
  Put(0, 4);
  Put(54 + 4 * Colors, 4);
  Put(40, 4);
  Put(std::uint32_t(Width), 4);
  Put(std::uint32_t(Height), 4);
  Put(1, 2);
  Put(std::uint32_t(Bits), 2);
  Put(std::uint32_t(Compression), 4);
  Put(0, 12); // image size, resolution
  Put(Colors, 4);
  Put(0, 4);
  for (std::uint32_t I = 0; I < Colors; ++I)
    Put(I == 0 ? 0 : 0xFFFFFF, 4);
  return B;
}

void LoadOrRefuse(benchmark::State& State, const TBenchFile& File) {
  for (auto _ : State) {
    try {
      benchmark::DoNotOptimize(LoadBitmapFile(File.Path()).Width());
    } catch (const EInvalidGraphic&) {
    }
  }
}

// A 4000 x 3000 photograph at 24 bits: loaded line by line.
void BM_LoadPhotograph4000x3000(benchmark::State& State) {
  const TBenchFile File("quorvel-bench-load-photo.bmp", Headers(4000, 3000, 24, 0),
                        54 + std::uint64_t(12000) * 3000);
  LoadOrRefuse(State, File);
}
BENCHMARK(BM_LoadPhotograph4000x3000)->Unit(benchmark::kMillisecond);

// A few bytes of RLE8 that claim 32768 x 4096 pixels: refused from the header.
void BM_RefuseClaimOfHugeRle(benchmark::State& State) {
  std::vector<char> Head = Headers(32768, 4096, 8, 1);
  Head.push_back(0);
  Head.push_back(1);
  const TBenchFile File("quorvel-bench-load-claim.bmp", Head, Head.size());
  LoadOrRefuse(State, File);
}
BENCHMARK(BM_RefuseClaimOfHugeRle)->Unit(benchmark::kMicrosecond);

// 900 MB of zeros: refused after its first bytes.
void BM_RefuseHugeFileOfZeros(benchmark::State& State) {
  const TBenchFile File("quorvel-bench-load-zeros.bmp", {}, 900000000);
  LoadOrRefuse(State, File);
}
BENCHMARK(BM_RefuseHugeFileOfZeros)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel
