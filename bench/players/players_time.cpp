// quorvel-bench-players-time QUORVEL FOLDER [RUNS]
// Processor time (user and system) of "quorvel convert --players" and "quorvel convert
// --players --rows" against "quorvel convert --rows" of the same picture, for every .bmp in
// FOLDER (the real pictures reduced to 8, 16 and 31 colours, as quorvel-bench-players -o writes
// them): each conversion runs RUNS times (default 30), the three in turn so that a busy moment
// of the machine falls on all of them alike, each in a process of its own measured to the
// microsecond, and the median of each is compared. Target: at most 2x.

#include "process/process_cost.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The processor seconds of the program Arguments[0] run with the rest, its output thrown away;
// below 0 where it could not run.
double CpuSeconds(const std::vector<std::string>& Arguments) {
  const quorvel::bench::TCost Cost = quorvel::bench::Measure([&] {
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, 1);
    dup2(Null, 2);
    std::vector<char*> Argv;
    for (const std::string& Argument : Arguments)
      Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    return 127;
  });
  return Cost.Status < 0 || Cost.Status == 127 ? -1 : Cost.CpuSeconds;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 == 1 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: quorvel-bench-players-time QUORVEL FOLDER [RUNS]\n");
    return 2;
  }
  const std::string Quorvel = fs::absolute(argv[1]).string();
  const int Runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 30;
  std::vector<fs::path> Pictures;
  for (const fs::directory_entry& Entry : fs::directory_iterator(argv[2]))
    if (Entry.path().extension() == ".bmp")
      Pictures.push_back(Entry.path());
  std::sort(Pictures.begin(), Pictures.end());
  if (Pictures.empty()) {
    std::fprintf(stderr, "quorvel-bench-players-time: no .bmp in %s\n", argv[2]);
    return 1;
  }
  const std::vector<std::vector<std::string>> Modes = {
      {"--rows"}, {"--players"}, {"--players", "--rows"}};
  std::printf("median processor time of %d runs; target: --players and --players --rows at most "
              "2x --rows\n",
              Runs);
  std::printf("%-26s %9s %12s %6s %19s %6s\n", "picture", "--rows ms", "--players ms", "ratio",
              "--players --rows ms", "ratio");
  double Worst[2] = {0, 0};
  int Over[2] = {0, 0};
  for (const fs::path& Picture : Pictures) {
    std::vector<std::vector<double>> Seconds(Modes.size());
    for (int Run = 0; Run < Runs; ++Run)
      for (std::size_t M = 0; M < Modes.size(); ++M) {
        std::vector<std::string> Arguments{Quorvel, "convert"};
        Arguments.insert(Arguments.end(), Modes[M].begin(), Modes[M].end());
        Arguments.push_back(Picture.string());
        const double Cpu = CpuSeconds(Arguments);
        if (Cpu < 0) {
          std::fprintf(stderr, "quorvel-bench-players-time: %s did not run\n", Quorvel.c_str());
          return 1;
        }
        Seconds[M].push_back(Cpu);
      }
    const double Rows = Median(Seconds[0]);
    double Ratio[2];
    for (int M = 0; M < 2; ++M) {
      Ratio[M] = Median(Seconds[std::size_t(M) + 1]) / Rows;
      Worst[M] = std::max(Worst[M], Ratio[M]);
      Over[M] += Ratio[M] > 2 ? 1 : 0;
    }
    std::printf("%-26s %9.2f %12.2f %6.2f %19.2f %6.2f\n", Picture.filename().string().c_str(),
                1000 * Rows, 1000 * Median(Seconds[1]), Ratio[0], 1000 * Median(Seconds[2]),
                Ratio[1]);
  }
  std::printf("worst: --players %.2fx (%d over 2x), --players --rows %.2fx (%d over 2x)\n",
              Worst[0], Over[0], Worst[1], Over[1]);
  return 0;
}
