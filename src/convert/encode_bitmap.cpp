#include "convert/conversion.h"

namespace quorvel {

// Slots go to the colours of a row by their count in the whole picture, highest first; equal
// counts keep index order. A colour seen only once gets no slot: a single pixel is not worth
// a colour register.
void AssignRowSlots(TConversion& C) {
  for (auto& Row : C.RowSlots)
    Row.fill({0xFFFFFFFF, -1});
  for (int R = 0; R < C.Rows; ++R) {
    std::array<std::uint32_t, ColorSlots> Counts{};
    for (int K = 0; K < ColorSlots; ++K)
      if (C.RowColorUsed[R][K])
        Counts[K] = C.ColorTable[K].Count;
    RankByCount(Counts.data(), ColorSlots, 1, [&](int K, int Slot) {
      C.RowSlots[R][K] = {C.ColorTable[K].Color, std::int16_t(Slot)};
    });
  }
}

bool TConversion::Unslotted(int X, int Y) const {
  const int Slot = RowSlots[Y / 8][PixelColor(X, Y)].Slot;
  return Slot < 0 || Slot > 4;
}

void TConversion::DrawUnused(TBitmap& Picture, int Top) const {
  if (!Complete())
    return;
  for (int Y = 0; Y < 8 * Rows; ++Y)
    for (int X = 0; X < 4 * Columns; ++X)
      if (Unslotted(X, Y)) {
        // Both screen pixels of the Atari pixel show the colour of its left one.
        const TColor Color = ColorTable[PixelColor(X, Y)].Color;
        Picture.SetPixel(2 * X, Top + Y, Color);
        Picture.SetPixel(2 * X + 1, Top + Y, Color);
      }
}

TBitmap TConversion::UnusedPicture() const {
  TBitmap Picture(PictureWidth, PictureHeight);
  DrawUnused(Picture, 0);
  return Picture;
}

void EncodeBitmap(TConversion& C, const TConvertOptions& Options) {
  for (int Y = 0; Y < 8 * C.Rows; ++Y)
    for (int X = 0; X < 4 * C.Columns; ++X) {
      const int K = C.PixelColor(X, Y);
      const int R = Y / 8;
      const std::uint8_t Slot = std::uint8_t(C.RowSlots[R][K].Slot);
      std::uint8_t& Byte = C.Bitmap[std::size_t(Y) * screen::BytesPerLine + X / 4];
      const std::uint8_t Mask = PixelMasks[X % 4];
      if (Slot <= 4) {
        Byte |= C.RowPatterns[R][Slot] & Mask;
        continue;
      }
      // A colour without a register: "0..15" still shows it, with the pattern of slot
      // (slot mod 3) taken of the byte, so a missing slot (255) draws as slot 0.
      if (Options.DrawsUnslottedPixels)
        Byte |= C.RowPatterns[R][Slot % 3] & Mask;
    }

  // Where colours share a rank, the one with the highest index is the one that stays.
  for (int K = 0; K < C.ColorTable.Count(); ++K)
    if (C.ColorTable[K].Rank < 4)
      C.ColorBytes[C.ColorTable[K].Rank] = C.ColorTable[K].AtariColor;
}

} // namespace quorvel
