/*
 * Reads one screen's three data files into a TScreenData. The bitmap file's size decides which
 * kind of file it is and how many lines it holds. The inverse map and colour register files, found
 * beside it by changing the extension, must each be exactly their fixed size. A failing read or a
 * wrong size throws EInOutError naming the file.
 */
#include "atari/screen_data.h"

#include "files/errors.h"
#include "files/file_services.h"

#include <filesystem>
#include <system_error>

namespace quorvel {

namespace {

// The colour bytes at the end of an analysed bitmap file; they are left unread because only the
// pixel bytes before them are read.
constexpr std::uint64_t ColorByteCount = 4;
// A row-by-row conversion merges the pixel rows of 30 one-row pictures and leaves their
// colour bytes behind, so its bitmap file fills the whole screen.
constexpr std::uint64_t MergedBitmapSize =
    std::uint64_t(screen::BufferLines) * screen::BytesPerLine;

// A failed size query is turned into EInOutError carrying the system's text for the error code.
std::uint64_t FileSize(const std::string& FileName) {
  std::error_code Error;
  const std::uint64_t Size = std::filesystem::file_size(ToPath(FileName), Error);
  if (Error)
    throw EInOutError(FileName, SystemErrorText(Error.value(), false));
  return Size;
}

[[noreturn]] void WrongSize(const std::string& FileName, std::uint64_t Size,
                            const std::string& Expected) {
  throw EInOutError(FileName,
                    "Wrong size: " + std::to_string(Size) + " bytes, expected " + Expected);
}

// The file is opened before its size is asked, so that a missing file is reported as missing.
void ReadWhole(const std::string& FileName, std::uint8_t* Data, std::uint64_t Expected) {
  TByteFile File;
  File.Reset(FileName);
  const std::uint64_t Size = FileSize(FileName);
  if (Size != Expected)
    WrongSize(FileName, Size, std::to_string(Expected) + " bytes");
  File.BlockRead(Data, Size);
  File.Close();
}

} // namespace

TScreenData ReadScreenFiles(const std::string& BitmapFileName) {
  TScreenData Data;
  {
    TByteFile File;
    File.Reset(BitmapFileName);
    const std::uint64_t Size = FileSize(BitmapFileName);
    std::uint64_t PixelBytes;
    // Example: 1156 bytes is 4 + 384 x 3, so PixelBytes is 1152 and Lines is 24; 11520 bytes is
    // read whole as 240 lines.
    if (Size == MergedBitmapSize)
      PixelBytes = Size;
    else if (Size >= ColorByteCount && (Size - ColorByteCount) % screen::BytesPerRow == 0 &&
             (Size - ColorByteCount) / screen::BytesPerRow <=
                 std::uint64_t(screen::MaxAnalyzedRows))
      PixelBytes = Size - ColorByteCount;
    else
      WrongSize(BitmapFileName, Size,
                "4 + 384 x Rows bytes (Rows 0 to " + std::to_string(screen::MaxAnalyzedRows) +
                    ") or " + std::to_string(MergedBitmapSize) + " bytes");
    File.BlockRead(Data.Bitmap.data(), PixelBytes);
    File.Close();
    // 1152 / 48 gives 24, which is 8 lines per row.
    Data.Lines = int(PixelBytes / screen::BytesPerLine);
  }
  // The inverse file is read only after the bitmap, so a bad bitmap is reported first.
  ReadWhole(ChangeFileExt(BitmapFileName, screen::InverseExtension), Data.Inverse.data(),
            Data.Inverse.size());
  ReadWhole(ChangeFileExt(BitmapFileName, screen::RegisterExtension), Data.Registers.data(),
            Data.Registers.size());
  return Data;
}

} // namespace quorvel
