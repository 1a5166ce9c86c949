#include "image/exif_orientation.h"

#include <cstdint>
#include <cstring>

namespace quorvel {

namespace {

constexpr unsigned char ExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr unsigned OrientationTag = 0x0112;
constexpr unsigned ShortType = 3, LongType = 4;

// The TIFF structure inside the segment, read in its own byte order; every read is checked.
class TTiffData {
public:
  TTiffData(const unsigned char* Data, std::size_t Size, bool BigEndian)
      : FData(Data), FSize(Size), FBigEndian(BigEndian) {}

  bool Read16(std::uint64_t At, unsigned* Value) const {
    if (At > FSize || FSize - At < 2)
      return false;
    const unsigned A = FData[At], B = FData[At + 1];
    *Value = FBigEndian ? (A << 8 | B) : (B << 8 | A);
    return true;
  }
  bool Read32(std::uint64_t At, std::uint32_t* Value) const {
    unsigned First = 0, Second = 0;
    if (!Read16(At, &First) || !Read16(At + 2, &Second))
      return false;
    *Value =
        FBigEndian ? (std::uint32_t(First) << 16 | Second) : (std::uint32_t(Second) << 16 | First);
    return true;
  }

private:
  const unsigned char* FData;
  std::size_t FSize;
  bool FBigEndian;
};

} // namespace

int ExifOrientation(const unsigned char* Data, std::size_t Size) {
  if (Data == nullptr || Size < sizeof ExifHeader ||
      std::memcmp(Data, ExifHeader, sizeof ExifHeader) != 0)
    return 1;
  // Offsets count from the TIFF header, just after "Exif\0\0".
  const unsigned char* Tiff = Data + sizeof ExifHeader;
  const std::size_t TiffSize = Size - sizeof ExifHeader;
  if (TiffSize < 8)
    return 1;
  bool BigEndian = false;
  if (Tiff[0] == 'M' && Tiff[1] == 'M')
    BigEndian = true;
  else if (!(Tiff[0] == 'I' && Tiff[1] == 'I'))
    return 1;
  const TTiffData T(Tiff, TiffSize, BigEndian);
  unsigned Magic = 0, Entries = 0;
  std::uint32_t First = 0;
  if (!T.Read16(2, &Magic) || Magic != 42 || !T.Read32(4, &First) || !T.Read16(First, &Entries))
    return 1;
  // The first directory describes the main picture; each entry is 12 bytes: tag, type, count
  // and a value of up to four bytes held in the entry itself.
  for (std::uint64_t K = 0; K < Entries; ++K) {
    const std::uint64_t Entry = std::uint64_t(First) + 2 + 12 * K;
    unsigned Tag = 0, Type = 0;
    std::uint32_t Count = 0;
    if (!T.Read16(Entry, &Tag) || !T.Read16(Entry + 2, &Type) || !T.Read32(Entry + 4, &Count))
      return 1;
    if (Tag != OrientationTag)
      continue;
    std::uint32_t Value = 0;
    if (Count != 1)
      return 1;
    if (Type == ShortType) {
      unsigned Short = 0;
      if (!T.Read16(Entry + 8, &Short))
        return 1;
      Value = Short;
    } else if (Type != LongType || !T.Read32(Entry + 8, &Value)) {
      return 1;
    }
    return Value >= 1 && Value <= 8 ? int(Value) : 1;
  }
  return 1;
}

} // namespace quorvel
