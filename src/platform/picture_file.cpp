#include "platform/picture_file.h"

#include "platform/bitmap_file.h"
#include "platform/file_services.h"

#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

enum class TPictureKind { Bitmap, Png, Gif };

TPictureKind SniffPictureKind(const std::string& FileName) {
  std::FILE* File = OpenFileHandle(FileName, "rb");
  // The bitmap reader opens it again and names the reason it cannot.
  if (File == nullptr)
    return TPictureKind::Bitmap;
  unsigned char Head[8] = {};
  const std::size_t Got = std::fread(Head, 1, sizeof Head, File);
  std::fclose(File);
  static const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A few bytes are enough to tell: a file cut short after them is then refused by its own
  // reader, which can say what is missing.
  if (Got >= 4 && std::memcmp(Head, PngSignature, 4) == 0)
    return TPictureKind::Png;
  if (Got >= 3 && std::memcmp(Head, "GIF", 3) == 0)
    return TPictureKind::Gif;
  return TPictureKind::Bitmap;
}

} // namespace

TBitmap LoadPictureFile(const std::string& FileName) {
  switch (SniffPictureKind(FileName)) {
  case TPictureKind::Png:
    return LoadPngFile(FileName);
  case TPictureKind::Gif:
    return LoadGifFile(FileName);
  case TPictureKind::Bitmap:
    break;
  }
  return LoadBitmapFile(FileName);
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
