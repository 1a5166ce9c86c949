// Replays inputs through the fuzz target's entry in an ordinary (sanitizer) build: every file
// in the folders given, then the generated seeds and the hostile files too large to keep. A
// fault aborts.

#include "bitmap_entry.h"
#include "seed_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Replay(const std::string& Name, const std::vector<unsigned char>& Bytes) {
  std::printf("%s (%zu bytes)\n", Name.c_str(), Bytes.size());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  int Count = 0;
  for (int I = 1; I < argc; ++I) {
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(argv[I]))
      if (Entry.is_regular_file())
        Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    if (Files.empty()) {
      std::fprintf(stderr, "quorvel_fuzz_replay: no inputs in %s\n", argv[I]);
      return 1;
    }
    for (const auto& File : Files) {
      std::ifstream In(File, std::ios::binary);
      const std::vector<unsigned char> Bytes{std::istreambuf_iterator<char>(In), {}};
      Count += Replay(File.string(), Bytes);
    }
  }
  for (const auto& File : quorvel::fuzz::SeedFiles())
    Count += Replay("seed " + File.Name, File.Bytes);
  for (const auto& File : quorvel::fuzz::LargeHostileFiles())
    Count += Replay("generated " + File.Name, File.Bytes);
  std::printf("%d inputs replayed\n", Count);
  return 0;
}
