#include "image/picture_file.h"

#include "files/errors.h"
#include "files/file_services.h"
#include "image/bitmap_file.h"
#include "image/picture_format.h"
#include "image/read_handle.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace quorvel {

namespace {

enum class TPictureKind { Bitmap, Png, DamagedPng, Gif, Jpeg, Other };

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Kinds of picture file that no reader here takes, told by their first bytes, so that the user
// learns what the file is instead of why it is no bitmap.
struct TOtherKind {
  const char* Name;
  std::size_t At; // where Magic stands
  std::string_view Magic;
  std::size_t SecondAt = 0; // a second mark, for containers of several kinds
  std::string_view Second = {};
};

using namespace std::string_view_literals;

constexpr TOtherKind OtherKinds[] = {
    {"WebP", 0, "RIFF"sv, 8, "WEBP"sv},
    {"TIFF", 0, "II*\0"sv},
    {"TIFF", 0, "MM\0*"sv},
    {"AVIF", 4, "ftypavif"sv},
    {"HEIF", 4, "ftypheic"sv},
    {"HEIF", 4, "ftypmif1"sv},
    {"JPEG 2000", 0, "\0\0\0\x0CjP  \r\n\x87\n"sv},
    {"JPEG XL", 0, "\xFF\x0A"sv},
    {"JPEG XL", 0, "\0\0\0\x0CJXL \r\n\x87\n"sv},
    {"Photoshop", 0, "8BPS"sv},
    {"GIMP (XCF)", 0, "gimp xcf"sv},
    {"QOI", 0, "qoif"sv},
    {"Windows icon", 0, "\0\0\1\0"sv},
    {"IFF ILBM", 0, "FORM"sv, 8, "ILBM"sv},
    {"IFF PBM", 0, "FORM"sv, 8, "PBM "sv},
    {"Aseprite", 4, "\xE0\xA5"sv},
    {"PDF", 0, "%PDF"sv},
};

constexpr std::size_t HeadSize = 16;

bool HasAt(const unsigned char* Head, std::size_t Got, std::size_t At, std::string_view Magic) {
  return At + Magic.size() <= Got && std::memcmp(Head + At, Magic.data(), Magic.size()) == 0;
}

const TOtherKind* FindOtherKind(const unsigned char* Head, std::size_t Got) {
  for (const TOtherKind& Kind : OtherKinds)
    if (HasAt(Head, Got, Kind.At, Kind.Magic) &&
        (Kind.Second.empty() || HasAt(Head, Got, Kind.SecondAt, Kind.Second)))
      return &Kind;
  return nullptr;
}

struct TSniffed {
  TPictureKind Kind = TPictureKind::Bitmap;
  const char* OtherName = nullptr; // for TPictureKind::Other
};

// Tells the kind from the first bytes, then puts the file back at its start.
TSniffed SniffPictureKind(std::FILE* File, const std::string& FileName) {
  unsigned char Head[HeadSize] = {};
  errno = 0;
  const std::size_t Got = std::fread(Head, 1, sizeof Head, File);
  if (std::ferror(File) || !SeekFileHandle(File, 0))
    throw EInOutError(FileName, SystemErrorText(errno, false));
  // A few bytes are enough to tell: a file cut short after them is then refused by its own
  // reader, which can say what is missing.
  const std::size_t PngGot = std::min(Got, sizeof PngSignature);
  if (Got >= 4 && std::memcmp(Head, PngSignature, PngGot) == 0)
    return {TPictureKind::Png};
  // Whatever follows "BM" is the bitmap reader's to judge.
  const bool NamesBitmap = Got >= 2 && Head[0] == 'B' && Head[1] == 'M';
  if (const TOtherKind* Other = NamesBitmap ? nullptr : FindOtherKind(Head, Got))
    return {TPictureKind::Other, Other->Name};
  // A signature with a few bytes changed (a top bit lost, a letter's case changed, a line end
  // converted by a text transfer) is a damaged PNG file, not some other kind.
  if (Got >= sizeof PngSignature) {
    int Differ = 0;
    for (std::size_t I = 0; I < sizeof PngSignature; ++I)
      Differ += Head[I] != PngSignature[I];
    bool NamesPng = true;
    for (std::size_t I = 1; I < 4; ++I)
      NamesPng = NamesPng && std::toupper(Head[I]) == PngSignature[I];
    if (Differ <= 3 || NamesPng)
      return {TPictureKind::DamagedPng};
  }
  if (Got >= 3 && std::memcmp(Head, "GIF", 3) == 0)
    return {TPictureKind::Gif};
  if (Got >= 3 && std::memcmp(Head, "\xFF\xD8\xFF", 3) == 0)
    return {TPictureKind::Jpeg};
  return {TPictureKind::Bitmap};
}

TBitmap LoadPicture(const std::string& FileName, const TWantedSize* Wanted) {
  const TReadHandle File = OpenRegularForReading(FileName);
  const TSniffed Sniffed = SniffPictureKind(File.get(), FileName);
  switch (Sniffed.Kind) {
  case TPictureKind::Png:
    return ReadPngFile(File.get(), FileName, Wanted);
  case TPictureKind::DamagedPng:
    throw PictureRefusal(TPictureFormat::Png, TRefusal::Damaged, FileName,
                         "it starts like a PNG file but its signature is damaged");
  case TPictureKind::Gif:
    return ReadGifFile(File.get(), FileName, Wanted);
  case TPictureKind::Jpeg:
    return ReadJpegFile(File.get(), FileName, Wanted);
  case TPictureKind::Other:
    throw EInvalidGraphic(FileName, ReadFormatsText,
                          std::string(Sniffed.OtherName) + " file not read");
  case TPictureKind::Bitmap:
    break;
  }
  TBitmap Picture = ReadBitmapFile(File.get(), FileName);
  const TPictureSize Size{Picture.Width(), Picture.Height()};
  if (ReductionWanted(Wanted, Size))
    return Reduced(Picture, (*Wanted)(Size));
  return Picture;
}

} // namespace

TBitmap LoadPictureFile(const std::string& FileName) {
  return LoadPicture(FileName, nullptr);
}

TBitmap LoadPictureReduced(const std::string& FileName, const TWantedSize& Wanted) {
  return LoadPicture(FileName, &Wanted);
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
