#include "image/picture_file.h"

#include "image/bitmap_file.h"
#include "files/errors.h"
#include "files/file_services.h"
#include "image/read_handle.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

enum class TPictureKind { Bitmap, Png, DamagedPng, Gif };

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Tells the kind from the first bytes, then puts the file back at its start.
TPictureKind SniffPictureKind(std::FILE* File, const std::string& FileName) {
  unsigned char Head[8] = {};
  errno = 0;
  const std::size_t Got = std::fread(Head, 1, sizeof Head, File);
  if (std::ferror(File) || !SeekFileHandle(File, 0))
    throw EInOutError(FileName, SystemErrorText(errno, false));
  // A few bytes are enough to tell: a file cut short after them is then refused by its own
  // reader, which can say what is missing.
  if (Got >= 4 && std::memcmp(Head, PngSignature, Got) == 0)
    return TPictureKind::Png;
  // A signature with a few bytes changed (a top bit lost, a letter's case changed, a line end
  // converted by a text transfer) is a damaged PNG file, not some other kind.
  if (Got == sizeof Head) {
    int Differ = 0;
    for (std::size_t I = 0; I < Got; ++I)
      Differ += Head[I] != PngSignature[I];
    bool NamesPng = true;
    for (std::size_t I = 1; I < 4; ++I)
      NamesPng = NamesPng && std::toupper(Head[I]) == PngSignature[I];
    if (Differ <= 3 || NamesPng)
      return TPictureKind::DamagedPng;
  }
  if (Got >= 3 && std::memcmp(Head, "GIF", 3) == 0)
    return TPictureKind::Gif;
  return TPictureKind::Bitmap;
}

} // namespace

TBitmap LoadPictureFile(const std::string& FileName) {
  const TReadHandle File = OpenRegularForReading(FileName);
  switch (SniffPictureKind(File.get(), FileName)) {
  case TPictureKind::Png:
    return ReadPngFile(File.get(), FileName);
  case TPictureKind::DamagedPng:
    throw EInvalidGraphic(FileName, "damaged PNG file: it starts like a PNG file but its "
                                    "signature is damaged");
  case TPictureKind::Gif:
    return ReadGifFile(File.get(), FileName);
  case TPictureKind::Bitmap:
    break;
  }
  return ReadBitmapFile(File.get(), FileName);
}

bool PictureReadable(const std::string& FileName) {
  try {
    LoadPictureFile(FileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace quorvel
