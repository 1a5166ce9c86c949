// Writes the fuzzer's starting corpus into SEEDS, and with a second folder the files of claimed
// huge pictures and the other hostile files that the regression corpus keeps.

#include "seed_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool WriteAll(const std::filesystem::path& Folder,
              const std::vector<quorvel::fuzz::TNamedFile>& Files) {
  std::filesystem::create_directories(Folder);
  for (const auto& File : Files) {
    std::ofstream Out(Folder / File.Name, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(File.Bytes.data()), std::streamsize(File.Bytes.size()));
    if (!Out.flush()) {
      std::fprintf(stderr, "quorvel_fuzz_seeds: cannot write %s\n",
                   (Folder / File.Name).string().c_str());
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: quorvel_fuzz_seeds SEEDS [REGRESSIONS]\n");
    return 2;
  }
  if (!WriteAll(argv[1], quorvel::fuzz::SeedFiles()))
    return 1;
  if (argc == 3 && (!WriteAll(argv[2], quorvel::fuzz::HugeClaimFiles()) ||
                    !WriteAll(argv[2], quorvel::fuzz::HostileFiles())))
    return 1;
  return 0;
}
