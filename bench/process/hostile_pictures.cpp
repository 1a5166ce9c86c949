// quorvel-bench-hostile QUORVEL FOLDER
// Small files made to cost far more than their size, and damaged files: each is loaded by the
// picture loader in a process of its own, and converted by "quorvel convert" in another, and
// each run's wall time and peak memory (the process's largest resident size) are printed
// beside their targets. A file that loads may take at most 1 s and 600 MB; the refusal of a
// damaged file at most 50 ms. A file that loads is fitted too ("quorvel fit", which reads it
// reduced): at most 1 s of processor time and 600 MB.
//
// Then photographs as cameras write them, 24 megapixels (6000 x 4000) of a made-up scene in a
// baseline and a progressive JPEG file: the whole "quorvel fit" of each may take at most 1.5 s
// of processor time and 150 MB.

#include "files/errors.h"
#include "image/picture_file.h"
#include "process/process_cost.h"
#include "seed_files.h"
#include "support/picture_writers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

using bench::Measure;
using bench::TCost;

// The best time and the largest peak of a few runs.
TCost Best(const std::function<int()>& Child) {
  TCost Result = Measure(Child);
  for (int Run = 1; Run < 3; ++Run) {
    const TCost Cost = Measure(Child);
    Result.Seconds = std::min(Result.Seconds, Cost.Seconds);
    Result.CpuSeconds = std::min(Result.CpuSeconds, Cost.CpuSeconds);
    Result.PeakKb = std::max(Result.PeakKb, Cost.PeakKb);
  }
  return Result;
}

void Report(const char* What, const std::string& Name, bool Refused, const TCost& Cost) {
  const double TimeTarget = Refused ? 0.05 : 1.0;
  const long MemoryTarget = 600 * 1000;
  const bool Met = Cost.Seconds <= TimeTarget && Cost.PeakKb <= MemoryTarget;
  std::printf("%-8s %-46s %-7s %7.1f ms (<= %4.0f), cpu %7.1f ms, %6.1f MB (<= 600) %s\n", What,
              Name.c_str(), Cost.Status == 0 ? "loaded" : "refused", 1000 * Cost.Seconds,
              1000 * TimeTarget, 1000 * Cost.CpuSeconds, double(Cost.PeakKb) / 1000,
              Met ? "met" : "MISSED");
}

// What a fit may cost: processor time, for a machine busy with other work leaves it as it is.
void ReportFit(const std::string& Name, double CpuTarget, long MegabyteTarget, const TCost& Cost) {
  const bool Met =
      Cost.Status == 0 && Cost.CpuSeconds <= CpuTarget && Cost.PeakKb <= MegabyteTarget * 1000;
  std::printf("%-8s %-46s %-7s %7.1f ms, cpu %7.1f ms (<= %4.0f), %6.1f MB (<= %ld) %s\n", "fit",
              Name.c_str(), Cost.Status == 0 ? "fitted" : "failed", 1000 * Cost.Seconds,
              1000 * Cost.CpuSeconds, 1000 * CpuTarget, double(Cost.PeakKb) / 1000, MegabyteTarget,
              Met ? "met" : "MISSED");
}

TCost FitInChild(const std::string& Quorvel, const std::filesystem::path& Folder,
                 const std::string& Name) {
  return Best([&] {
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, 1);
    dup2(Null, 2);
    if (chdir(Folder.c_str()) != 0)
      return 127;
    execl(Quorvel.c_str(), Quorvel.c_str(), "fit", Name.c_str(), nullptr);
    return 127;
  });
}

// A made-up scene with what makes a photograph cost its size: soft light across it, edges, fine
// texture and sensor noise.
TBitmap Scene(int Width, int Height) {
  TBitmap Picture(Width, Height);
  std::uint32_t Noise = 12345;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      Noise = Noise * 1664525u + 1013904223u;
      const double U = double(X) / Width, V = double(Y) / Height;
      const double Light = 0.5 + 0.3 * std::sin(U * 5 + V * 3) + 0.2 * std::cos(V * 11);
      const double Texture = 0.08 * std::sin(X * 0.21) * std::cos(Y * 0.17);
      const bool Hill = V > 0.55 + 0.1 * std::sin(U * 9);
      auto Level = [&](double Base, int Shift) {
        const double Grain = double(int((Noise >> Shift) & 15) - 8) / 255;
        return TColor(std::clamp(std::lround(255 * (Base + Texture + Grain)), 0L, 255L));
      };
      const double R = Hill ? 0.25 * Light : 0.45 + 0.3 * Light;
      const double G = Hill ? 0.35 + 0.3 * Light : 0.55 + 0.2 * Light;
      const double B = Hill ? 0.15 * Light : 0.75 + 0.2 * Light;
      Picture.SetPixel(X, Y, Level(R, 4) | Level(G, 12) << 8 | Level(B, 20) << 16);
    }
  return Picture;
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: quorvel-bench-hostile QUORVEL FOLDER\n");
    return 2;
  }
  const std::string Quorvel = argv[1];
  const std::filesystem::path Folder = argv[2];
  std::filesystem::create_directories(Folder);
  std::vector<fuzz::TNamedFile> Files = fuzz::HostileFiles();
  for (fuzz::TNamedFile& File : fuzz::LargeHostileFiles())
    Files.push_back(std::move(File));

  std::printf("Hostile pictures: wall and processor time (best of 3) and peak memory of a whole "
              "process\n");
  for (const fuzz::TNamedFile& File : Files) {
    const std::string Path = (Folder / File.Name).string();
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(File.Bytes.data()),
               std::streamsize(File.Bytes.size()));
    const TCost Load = Best([&] {
      try {
        return LoadPictureFile(Path).Empty() ? 1 : 0;
      } catch (const std::exception&) {
        return 1;
      }
    });
    const bool Refused = Load.Status != 0;
    Report("load", File.Name, Refused, Load);
    const TCost Convert = Best([&] {
      const int Null = open("/dev/null", O_WRONLY);
      dup2(Null, 1);
      dup2(Null, 2);
      if (chdir(Folder.c_str()) != 0)
        return 127;
      execl(Quorvel.c_str(), Quorvel.c_str(), "convert", File.Name.c_str(), nullptr);
      return 127;
    });
    Report("convert", File.Name, Refused, Convert);
    if (!Refused)
      ReportFit(File.Name, 1.0, 600, FitInChild(Quorvel, Folder, File.Name));
  }

  std::printf("\nA 24-megapixel photograph: the whole fit, processor time (best of 3) and peak "
              "memory\n");
  const struct {
    const char* Name;
    test::TJpegKind Kind;
  } Photographs[] = {
      {"photograph-6000x4000.jpg", {.Quality = 92}},
      {"photograph-6000x4000-progressive.jpg", {.Progressive = true, .Quality = 92}},
      {"photograph-4000x6000-turned.jpg", {.Orientation = 8, .Quality = 92}},
  };
  {
    // Written first and let go: a process forked while this one holds the picture would count
    // its pages.
    const TBitmap Photograph = Scene(6000, 4000);
    for (const auto& File : Photographs)
      test::WriteJpegFile((Folder / File.Name).string(), Photograph, File.Kind);
  }
  for (const auto& File : Photographs) {
    const auto Bytes = std::filesystem::file_size(Folder / File.Name);
    std::printf("%-8s %-46s %.1f MB\n", "file", File.Name, double(Bytes) / 1e6);
    ReportFit(File.Name, 1.5, 150, FitInChild(Quorvel, Folder, File.Name));
  }
  return 0;
}
