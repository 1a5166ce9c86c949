#include "bitmap_entry.h"

#include "files/errors.h"
#include "image/picture_file.h"
#include "image/picture_limits.h"
#include "session/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace quorvel;

namespace {

// A private folder for the input and the files the commands write, removed at exit. The path
// is never destroyed: the handler that removes the folder runs after the statics are gone.
const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path& Folder = *new std::filesystem::path([] {
    std::string Pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) {
      std::perror("quorvel fuzz: cannot make a work folder");
      std::abort();
    }
    std::atexit([] { std::filesystem::remove_all(WorkFolder()); });
    return Pattern;
  }());
  return Folder;
}

#ifdef QUORVEL_FUZZING
std::uint32_t Big32(const std::uint8_t* Data, std::size_t At) {
  return std::uint32_t(Data[At]) << 24 | std::uint32_t(Data[At + 1]) << 16 |
         std::uint32_t(Data[At + 2]) << 8 | Data[At + 3];
}

std::uint32_t Little16(const std::uint8_t* Data, std::size_t At) {
  return std::uint32_t(Data[At] | Data[At + 1] << 8);
}

// The picture size a file's header claims, where the kind has one in a fixed place (or, in a
// JPEG file, one found by its segments' lengths); 0 x 0 otherwise. RLE bitmaps only: their area
// costs time however few bytes describe it.
std::pair<std::int64_t, std::int64_t> ClaimedSize(const std::uint8_t* Data, std::size_t Size) {
  if (Size >= 24 && Data[0] == 0x89 && Data[1] == 'P' && std::memcmp(Data + 12, "IHDR", 4) == 0)
    return {Big32(Data, 16), Big32(Data, 20)};
  if (Size >= 10 && std::memcmp(Data, "GIF", 3) == 0)
    return {Little16(Data, 6), Little16(Data, 8)};
  // A JPEG file's frame header comes after segments of any length: they are walked to it.
  if (Size >= 4 && Data[0] == 0xFF && Data[1] == 0xD8) {
    auto Big16 = [&](std::size_t At) { return std::int64_t(Data[At] << 8 | Data[At + 1]); };
    for (std::size_t At = 2; At + 9 <= Size && Data[At] == 0xFF;
         At += 2 + std::size_t(Big16(At + 2))) {
      const int Marker = Data[At + 1];
      if (Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC)
        return {Big16(At + 7), Big16(At + 5)};
    }
  }
  if (Size >= 34 && Data[0] == 'B' && Data[1] == 'M') {
    const bool Rle = Little16(Data, 14) != 12 &&
                     (Little16(Data, 30) == 1 || Little16(Data, 30) == 2) &&
                     Little16(Data, 32) == 0;
    auto I32 = [&](std::size_t At) {
      return std::int32_t(Little16(Data, At) | Little16(Data, At + 2) << 16);
    };
    if (Rle)
      return {I32(18), std::abs(std::int64_t(I32(22)))};
  }
  return {0, 0};
}

// A picture that the size limits accept costs time and memory in proportion to its area,
// however few bytes describe it: a run-length bitmap whose stream ends at once, a GIF screen
// around a tiny picture, a PNG of well-compressed lines. Far beyond what a conversion looks
// at, such pictures only slow the search down: the fuzzer leaves them out (the regression
// replay does not; benchmarks measure them). Claims past the limits still go to the loader.
bool WorthTrying(const std::uint8_t* Data, std::size_t Size) {
  const auto [Width, Height] = ClaimedSize(Data, Size);
  return !PictureSizeAllowed(Width, Height) || Width * Height <= 1 << 18;
}
#else
bool WorthTrying(const std::uint8_t*, std::size_t) {
  return true;
}
#endif

constexpr std::int64_t MaxConvertedArea = std::int64_t(1) << 22;

// Whether the error that ended a command is a picture reader's refusal, of any kind of file.
bool RefusedPicture(const TCommandResult& Result) {
  try {
    RethrowError(Result);
  } catch (const EInvalidGraphic&) {
    return true;
  } catch (...) {
  }
  return false;
}

// A refused picture is the expected answer to most inputs; any other error is a fault.
template <typename TResult> TResult Expected(TResult Result) {
  if (Result.Stop == TStopReason::Failed && !RefusedPicture(Result)) {
    std::fprintf(stderr, "quorvel fuzz: unexpected error: %s\n", Result.Message.c_str());
    std::abort();
  }
  return Result;
}

#ifndef QUORVEL_FUZZ_LOADER_ONLY
// The program's whole path for a picture that loads: "Analyze BMP" of a fresh form, then every
// command that works on what it wrote: "Save unused colors", the preview, "Export for Atari",
// "Analyze ROWs", and the preview and export again from the rows' files. Choices picks the
// window's options. This is the one place that knows how the program is driven.
void ConvertThroughTheProgram(const std::string& Picture, std::size_t Choices) {
  TSession Session;
  Session.Options.InverseRows = InverseRowsWords[Choices & 1].Choice;
  Session.Options.DrawsUnslottedPixels = UnslottedWords[Choices >> 1 & 1].Choice;
  const std::string Folder = WorkFolder().string();
  ResetForAnalysis(Session);
  if (!Expected(AnalyzeFile(Session, Picture)).Completed())
    return;
  auto PreviewAndExport = [&] {
    const TPreviewResult Preview = Expected(AtariPreview(Session));
    if (Preview.Completed())
      for (TPreviewRender Render : {TPreviewRender::DataFiles, TPreviewRender::Viewer})
        for (TPaletteChoice Palette :
             {TPaletteChoice::Program, TPaletteChoice::Pal, TPaletteChoice::Ntsc})
          Preview.Views.Draw({Render, Palette});
    Expected(ExportForAtari(Session));
  };
  Expected(SaveUnusedColors(Session, Folder));
  PreviewAndExport();
  if (Choices & 4) {
    if (Expected(AnalyzeRows(Session, Folder)).Completed())
      PreviewAndExport();
  }
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (!WorthTrying(Data, Size))
    return 0;
  const std::string Picture = (WorkFolder() / "input.bmp").string();
  {
    std::ofstream File(Picture, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    if (!File.flush()) {
      std::perror("quorvel fuzz: cannot write the input file");
      std::abort();
    }
  }
  // Most inputs are refused by the loader; only a picture that loads is worth a form, whose
  // fixed 384 x 240 working pictures cost far more than reading a small file.
  try {
    const TBitmap Loaded = LoadPictureFile(Picture);
    // A picture of millions of pixels (a regression's zlib bomb) takes minutes through the
    // conversion under the sanitizers; what it costs there is measured by the benchmarks.
    if (std::int64_t(Loaded.Width()) * Loaded.Height() > MaxConvertedArea)
      return 0;
  } catch (const EInvalidGraphic&) {
    return 0;
  }
#ifndef QUORVEL_FUZZ_LOADER_ONLY
  // "Save unused colors" writes into the current folder; the fuzzer's own folders are named
  // relative to the one it started in.
  const std::filesystem::path Started = std::filesystem::current_path();
  std::filesystem::current_path(WorkFolder());
  ConvertThroughTheProgram(Picture, Size);
  std::filesystem::current_path(Started);
#endif
  return 0;
}
