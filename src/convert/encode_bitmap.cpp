#include "convert/conversion.h"

#include "output/report.h"
#include "output/screen_files.h"
#include "platform/file_services.h"

namespace quorvel {

// Slots go to the colours of a row by their count in the whole picture, highest first; equal
// counts keep index order. A colour seen only once gets no slot: a single pixel is not worth
// a colour register.
void AssignRowSlots(TState& S, std::array<std::uint32_t, ColorSlots> Counts, std::uint8_t Row) {
  std::array<bool, ColorSlots> Taken{};
  std::uint8_t NextSlot = 0;
  for (int Pass = 0; Pass < ColorSlots; ++Pass) {
    std::uint32_t Maximum = 1;
    int Choice = -1;
    for (int K = 0; K < ColorSlots; ++K)
      if (!Taken[K] && Counts[K] > Maximum) {
        Maximum = Counts[K];
        Choice = K;
      }
    if (Choice < 0)
      break;
    Taken[Choice] = true;
    S.RowSlots[Row][Choice] = {S.ColorTable[Choice].Color, std::int16_t(NextSlot++)};
  }
}

namespace {

void AssignAllRowSlots(TState& S, TAnalysisFiles& Files) {
  for (auto& Row : S.RowSlots)
    Row.fill({0xFFFFFFFF, -1});
  Files.ReportLine("");
  Files.ReportLine(report::SlotHeading());
  for (int R = 0; R < S.Rows; ++R) {
    std::array<std::uint32_t, ColorSlots> RowCounts{};
    for (int K = 0; K < ColorSlots; ++K)
      if (S.RowColorUsed[R][K])
        RowCounts[K] = S.ColorTable[K].Count;
    AssignRowSlots(S, RowCounts, std::uint8_t(R));
    Files.ReportLine(report::SlotLine(R, S.RowSlots[R]));
  }
}

} // namespace

void EncodeBitmap(TState& S, const TConvertOptions& Options, TAnalysisFiles& Files) {
  screen::TBitmapBuffer Buffer{};
  AssignAllRowSlots(S, Files);
  for (int R = 0; R < DisplayRows; ++R)
    std::copy(SlotPatterns.begin(), SlotPatterns.end(), S.RowPatterns[R].begin());
  WriteInverseMap(S, Options.InverseRows, Files);

  const TCanvas& Picture = S.Image1.Canvas();
  TCanvas& Unused = S.Image3.Canvas();
  for (int Y = 0; Y < 8 * S.Rows; ++Y)
    for (int X = 0; X < 4 * S.Columns; ++X) {
      const int K = S.ColorTable.FindColor(Picture.Pixel(2 * X, Y)) & 0xFF;
      const int R = Y / 8;
      const std::uint8_t Slot = std::uint8_t(S.RowSlots[R][K].Slot);
      std::uint8_t& Byte = Buffer[std::size_t(Y) * screen::BytesPerLine + X / 4];
      const std::uint8_t Mask = PixelMasks[X % 4];
      if (Slot <= 4) {
        Byte |= S.RowPatterns[R][Slot] & Mask;
        continue;
      }
      // A colour without a register: "0..15" still shows it, with the pattern of slot
      // (slot mod 3) taken of the byte, so a missing slot (255) draws as slot 0.
      if (Options.DrawsUnslottedPixels)
        Byte |= S.RowPatterns[R][Slot % 3] & Mask;
      const TColor Color = Picture.Pixel(2 * X, Y);
      Unused.SetPixel(2 * X, Y, Color);
      Unused.SetPixel(2 * X + 1, Y, Color);
    }

  // Where colours share a rank, the one with the highest index is the one that stays.
  screen::TColorBytes ColorBytes{};
  for (int K = 0; K < S.ColorTable.Count(); ++K)
    if (S.ColorTable[K].Rank < 4)
      ColorBytes[S.ColorTable[K].Rank] = S.ColorTable[K].AtariColor;
  Files.WriteBitmap(Buffer, S.Rows, ColorBytes);
}

} // namespace quorvel
