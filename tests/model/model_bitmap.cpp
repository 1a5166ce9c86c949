/*
 * Writes and reads the 24-bit uncompressed BMP files that the reference model exchanges with the
 * program. The little-endian Put and Get helpers lay out and read back the 54-byte header: 14
 * bytes of file header plus a 40-byte info header. The encoder always writes rows bottom-up, each
 * padded to a multiple of four bytes. The decoder accepts bottom-up or top-down rows and any info
 * header of at least 40 bytes. Pixel values keep red in the low byte and blue in bits 16 to 23,
 * and both directions map this to the file's blue, green, red byte order, so a picture survives a
 * round trip unchanged.
 */
#include "reference_model.h"

#include <stdexcept>

namespace quorvel::model {

namespace {

// Little-endian, low byte first; Put16 keeps only the low 16 bits of V.
void Put16(std::vector<std::uint8_t>& B, std::uint32_t V) {
  B.push_back(std::uint8_t(V));
  B.push_back(std::uint8_t(V >> 8));
}
void Put32(std::vector<std::uint8_t>& B, std::uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
// Uses at(), so reading past the end throws std::out_of_range instead of reading stray memory.
std::uint32_t Get16(const std::vector<std::uint8_t>& B, std::size_t At) {
  return std::uint32_t(B.at(At)) | std::uint32_t(B.at(At + 1)) << 8;
}
std::uint32_t Get32(const std::vector<std::uint8_t>& B, std::size_t At) {
  return Get16(B, At) | Get16(B, At + 2) << 16;
}

} // namespace

std::vector<std::uint8_t> ModelEncodeBmp(const TModelPicture& Picture) {
  // Each row is rounded up to a multiple of 4 bytes: a width of 5 gives 15 pixel bytes and a
  // Stride of 16, which is one pad byte.
  const std::uint32_t Stride = (std::uint32_t(Picture.Width) * 3 + 3) & ~3u;
  const std::uint32_t DataSize = Stride * std::uint32_t(Picture.Height);
  std::vector<std::uint8_t> B;
  B.push_back('B');
  B.push_back('M');
  // File size, two reserved 16-bit words written as one zero, pixel data offset 54, then the info
  // header size 40.
  Put32(B, 54 + DataSize);
  Put32(B, 0);
  Put32(B, 54);
  Put32(B, 40);
  Put32(B, std::uint32_t(Picture.Width));
  // A positive height means the rows are stored bottom-up, which is why the loop below starts at
  // the last picture row.
  Put32(B, std::uint32_t(Picture.Height));
  Put16(B, 1);
  Put16(B, 24);
  // Compression 0 (uncompressed), the data size, 2835 pixels per metre in both directions, and
  // zero palette and important colour counts.
  Put32(B, 0);
  Put32(B, DataSize);
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, 0);
  Put32(B, 0);
  for (int Y = Picture.Height - 1; Y >= 0; --Y) {
    for (int X = 0; X < Picture.Width; ++X) {
      const std::uint32_t C = Picture.At(X, Y);
      B.push_back(std::uint8_t(C >> 16)); // blue
      B.push_back(std::uint8_t(C >> 8));  // green
      B.push_back(std::uint8_t(C));       // red
    }
    for (std::uint32_t Pad = std::uint32_t(Picture.Width) * 3; Pad < Stride; ++Pad)
      B.push_back(0);
  }
  return B;
}

TModelPicture ModelDecodeBmp(const std::vector<std::uint8_t>& B) {
  if (B.size() < 54 || B[0] != 'B' || B[1] != 'M')
    throw std::runtime_error("not a bitmap file");
  // Reads the pixel data offset, the width and the signed height at their fixed header positions.
  const std::uint32_t Offset = Get32(B, 10);
  const std::int32_t Width = std::int32_t(Get32(B, 18));
  const std::int32_t RawHeight = std::int32_t(Get32(B, 22));
  // Refuses anything but 24 bits per pixel with compression 0, and a negative width. A larger info
  // header is allowed because Offset, not the header size, locates the pixels.
  if (Get32(B, 14) < 40 || Get16(B, 28) != 24 || Get32(B, 30) != 0 || Width < 0)
    throw std::runtime_error("not a 24-bit uncompressed bitmap");
  const bool TopDown = RawHeight < 0;
  const int Height = TopDown ? -RawHeight : RawHeight;
  const std::size_t Stride = (std::size_t(Width) * 3 + 3) & ~std::size_t(3);
  // The whole pixel area is checked against the buffer before the loop, so the unchecked B[At]
  // reads below stay inside it.
  if (Offset + Stride * std::size_t(Height) > B.size())
    throw std::runtime_error("bitmap file too short");
  TModelPicture P(Width, Height);
  for (int Y = 0; Y < Height; ++Y) {
    // A bottom-up file stores picture row Y at file row Height-1-Y: with Height 3, picture row 0
    // is read from file row 2.
    const std::size_t Row = Offset + Stride * std::size_t(TopDown ? Y : Height - 1 - Y);
    for (int X = 0; X < Width; ++X) {
      const std::size_t At = Row + std::size_t(X) * 3;
      P.Set(X, Y, std::uint32_t(B[At]) << 16 | std::uint32_t(B[At + 1]) << 8 | B[At + 2]);
    }
  }
  return P;
}

} // namespace quorvel::model
