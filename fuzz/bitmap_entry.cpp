#include "bitmap_entry.h"

#include "platform/bitmap_file.h"
#include "platform/errors.h"
#include "platform/picture_limits.h"
#include "window/form1.h"
#include "window/scripted_ui.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace quorvel;

namespace {

// A private folder for the input and the files the commands write.
const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path Folder = [] {
    std::string Pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) {
      std::perror("quorvel fuzz: cannot make a work folder");
      std::abort();
    }
    std::atexit([] { std::filesystem::remove_all(WorkFolder()); });
    return std::filesystem::path(Pattern);
  }();
  return Folder;
}

// A run-length coded picture that the size limits accept costs time and memory in proportion
// to its area, however few bytes describe it (its stream may end at once). Far beyond what a
// conversion looks at, such pictures only slow the search down. Claims past the limits still go
// to the loader, and so do uncompressed pictures, whose size the file's own size bounds.
bool WorthTrying(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 34 || Data[0] != 'B' || Data[1] != 'M')
    return true;
  auto U16 = [&](std::size_t At) { return std::uint32_t(Data[At] | Data[At + 1] << 8); };
  auto I32 = [&](std::size_t At) { return std::int32_t(U16(At) | U16(At + 2) << 16); };
  const bool Rle = U16(14) != 12 && (U16(30) == 1 || U16(30) == 2) && U16(32) == 0;
  const std::int64_t Width = I32(18), Height = std::abs(std::int64_t(I32(22)));
  const bool WithinLimits = Width <= PictureLimits::MaxWidth &&
                            Height <= PictureLimits::MaxHeight &&
                            Width * Height <= PictureLimits::MaxArea;
  return !Rle || !WithinLimits || Width * Height <= 1 << 18;
}

class TFuzzUi : public TScriptedUi {
public:
  void ShowError(const std::string& Text) override {
    // A refused picture is the expected answer to most inputs; anything else is a fault.
    if (Text.rfind("Bitmap image is not valid: ", 0) == 0)
      return;
    std::fprintf(stderr, "quorvel fuzz: unexpected error: %s\n", Text.c_str());
    std::abort();
  }
  // Every way the preview can be drawn, not only the one the window opens with.
  void ShowAtariPreview(const TPreviewViews& Views) override {
    for (const TPreviewRender Render : {TPreviewRender::DataFiles, TPreviewRender::Viewer})
      for (const TPreviewPalette Palette :
           {TPreviewPalette::Program, TPreviewPalette::Pal, TPreviewPalette::Ntsc})
        Views.Draw(TPreviewChoice{Render, Palette});
  }
};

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
    LoadBitmapFile(Picture);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
#ifndef QUORVEL_FUZZ_LOADER_ONLY
  // "Save unused colors" writes into the current folder; the fuzzer's own folders are named
  // relative to the one it started in.
  const std::filesystem::path Started = std::filesystem::current_path();
  std::filesystem::current_path(WorkFolder());
  TFuzzUi Ui;
  Ui.Answers.push_back(Picture);
  TForm1 Form(Ui, WorkFolder().string());
  // The window's choices, taken from the input's size so that every one is tried.
  Form.State.RadioGroup1.ItemIndex = int(Size & 1);
  Form.State.RadioGroup2.ItemIndex = int(Size >> 1 & 1);
  Form.Run([&] { Form.Button1Click(); });
  if (Form.Session.AnalysisDone) {
    Form.Run([&] { Form.Button2Click(); });
    Form.Run([&] { Form.ButtonPreviewClick(); });
  }
  std::filesystem::current_path(Started);
#endif
  return 0;
}
