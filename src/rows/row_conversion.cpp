#include "rows/row_conversion.h"

#include "convert/conversion.h"
#include "output/report.h"
#include "output/screen_files.h"
#include "platform/bitmap_file.h"
#include "platform/errors.h"
#include "platform/file_services.h"
#include "platform/replace_files.h"
#include "platform/user_interface.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr int StripCount = 30;

std::string RandomTag() {
  std::random_device Random;
  return IntToHex(Random(), 8);
}

// The folder the system names for temporary files, for a message when it is unusable.
std::string TemporaryFolderName() {
  for (const char* Variable : {"TMPDIR", "TMP", "TEMP"})
    if (const char* Value = std::getenv(Variable); Value && *Value)
      return Value;
  return "temporary folder";
}

// The strips and their analyses live in a folder of their own, so that no file of the user's
// is overwritten or erased, and it goes away however the command ends.
class TStripFolder {
public:
  TStripFolder() {
    std::error_code Error;
    const fs::path Base = fs::temp_directory_path(Error);
    if (Error)
      throw EInOutError(TemporaryFolderName(), SystemErrorText(Error.value(), true));
    for (int Attempt = 0;; ++Attempt) {
      FPath = Base / ("quorvel-rows-" + RandomTag());
      if (fs::create_directory(FPath, Error))
        return;
      if (Attempt == 100)
        throw EInOutError(FromPath(FPath),
                          Error ? SystemErrorText(Error.value(), true) : "Cannot create folder");
    }
  }
  ~TStripFolder() {
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
  }
  TStripFolder(const TStripFolder&) = delete;
  TStripFolder& operator=(const TStripFolder&) = delete;

  std::string File(const std::string& Name) const { return FromPath(FPath / ToPath(Name)); }

private:
  fs::path FPath;
};

} // namespace

void ConvertRows(TState& S) {
  const std::string Base = ChangeFileExt(ExtractFileName(S.OpenDialog1.FileName), "");
  TStripFolder Folder;
  std::vector<std::string> Strips;
  for (int N = 0; N < StripCount; ++N)
    Strips.push_back(Folder.File(Base + TwoDigits(std::uint8_t(N)) + ".bmp"));

  {
    TBitmap Strip(PictureWidth, 8);
    Strip.PixelFormat = TPixelFormat::pf24bit;
    const TCanvas& Picture = S.Image1.Canvas();
    for (int N = 0; N < StripCount; ++N) {
      for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < PictureWidth; ++X)
          Strip.SetPixel(X, Y, Picture.Pixel(X, 8 * N + Y));
      SaveBitmapFile(Strip, Strips[N]);
    }
  }

  TBitmap Collected(PictureWidth, PictureHeight);
  Collected.PixelFormat = TPixelFormat::pf24bit;
  std::vector<int> Failed;
  for (int N = 0; N < StripCount; ++N) {
    ResetWorkspace(S);
    S.Analyzed = false;
    AnalyzePicture(S, Strips[N]);
    if (!S.Analyzed)
      Failed.push_back(N);
    S.Ui->Repaint();
    const TCanvas& Unused = S.Image3.Canvas();
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < PictureWidth; ++X)
        Collected.SetPixel(X, 8 * N + Y, Unused.Pixel(X, Y));
  }

  if (!Failed.empty()) {
    std::string Rows;
    for (int N : Failed)
      Rows += (Rows.empty() ? "" : ", ") + TwoDigits(std::uint8_t(N));
    S.Ui->MessageBox("Rows not converted: " + Rows + ". No files were written.", "BMP");
    return;
  }

  std::vector<std::uint8_t> Bitmap(std::size_t(StripCount) * screen::BytesPerRow);
  std::vector<std::uint8_t> Inverse(screen::InverseFileSize);
  screen::TRegisterTables Registers{};
  for (int N = 0; N < StripCount; ++N) {
    ReadBitmapRow(ChangeFileExt(Strips[N], screen::BitmapExtension),
                  Bitmap.data() + std::size_t(N) * screen::BytesPerRow);
    ReadInverseRow(ChangeFileExt(Strips[N], screen::InverseExtension),
                   Inverse.data() + std::size_t(N) * screen::BytesPerLine);
    ReadRegisterRow(ChangeFileExt(Strips[N], screen::RegisterExtension), N, Registers);
  }
  ReplaceFiles({{Base + screen::BitmapExtension, Bitmap.data(), Bitmap.size()},
                {Base + screen::InverseExtension, Inverse.data(), Inverse.size()},
                {Base + screen::RegisterExtension, Registers.data(), Registers.size()}});

  S.Button3.Enabled = false;
  S.Image3.SetPicture(Collected);
}

} // namespace quorvel
