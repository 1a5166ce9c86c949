#include "image/exif_orientation.h"

#include "support/picture_writers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using TBytes = std::vector<unsigned char>;

int Orientation(const TBytes& Data) {
  // A copy of exactly the segment's size, so that AddressSanitizer sees any read past it.
  const std::vector<unsigned char> Exact(Data);
  return ExifOrientation(Exact.empty() ? nullptr : Exact.data(), Exact.size());
}

TEST(ExifOrientation, EveryValueInBothByteOrders) {
  for (const bool BigEndian : {false, true})
    for (int Value = 0; Value <= 10; ++Value) {
      SCOPED_TRACE(std::to_string(Value) + (BigEndian ? " Motorola" : " Intel"));
      EXPECT_EQ(Orientation(test::ExifWithOrientation(Value, BigEndian)),
                Value >= 1 && Value <= 8 ? Value : 1);
    }
}

// The segment's offsets and counts come from the file: whatever they claim, nothing is read
// outside it, and a segment that does not hold the tag in full says 1.
TEST(ExifOrientation, DamagedSegmentsSayAsStored) {
  const TBytes Good = test::ExifWithOrientation(6, false);
  ASSERT_EQ(Orientation(Good), 6);
  // Every length the segment can be cut to: the tag's value ends 6 bytes before its end.
  for (std::size_t Size = 0; Size < Good.size(); ++Size) {
    SCOPED_TRACE(Size);
    EXPECT_EQ(Orientation(TBytes(Good.begin(), Good.begin() + std::ptrdiff_t(Size))),
              Size >= Good.size() - 6 ? 6 : 1);
  }
  // Offsets into the TIFF data, which starts after "Exif\0\0".
  const struct {
    const char* Name;
    std::function<void(TBytes&)> Damage;
  } Cases[] = {
      {"not Exif", [](TBytes& D) { D[0] = 'e'; }},
      {"unknown byte order", [](TBytes& D) { D[6] = D[7] = 'X'; }},
      {"not TIFF", [](TBytes& D) { D[8] = 43; }},
      {"directory beyond the end", [](TBytes& D) { D[10] = D[11] = D[12] = D[13] = 0xFF; }},
      {"directory at the last byte", [](TBytes& D) { D[10] = std::uint8_t(D.size() - 7); }},
      {"directory claims 65535 entries, the tag not among those held",
       [](TBytes& D) {
         D[14] = D[15] = 0xFF;
         D[14 + 2 + 12] = 0; // the second entry, the tag, is no longer the tag
       }},
      {"tag of a wrong type", [](TBytes& D) { D[14 + 2 + 12 + 2] = 2; }},
      {"tag with two values", [](TBytes& D) { D[14 + 2 + 12 + 4] = 2; }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBytes Damaged = Good;
    Case.Damage(Damaged);
    EXPECT_EQ(Orientation(Damaged), 1);
  }
}

} // namespace
} // namespace quorvel
