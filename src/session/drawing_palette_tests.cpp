// The palette to draw with, held to the conversion itself: a picture drawn only in the
// palette's colours within the machine's limits (at most 31 colours, 4 in a cell, 5 in a
// character row with the fifth only in cells without the fourth) converts with every Atari pixel
// in its own colour and with the very Atari value the palette names it by.

#include "atari/atari_screen.h"
#include "atari/register_schedule.h"
#include "atari/screen_data.h"
#include "palette/drawing_palette.h"
#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::CellPicture;

constexpr int RowsPerPicture = 6, ColorsPerRow = 5, CellsPerRow = 6;
constexpr int ColorsPerPicture = RowsPerPicture * ColorsPerRow;

class DrawingPaletteRoundTrip : public test::TConversionTest,
                                public testing::WithParamInterface<TPaletteChoice> {};

// Each row holds five palette entries a-e in the cells {a} {a b} {b c} {c d} {a e} {d}:
// a 64 Atari pixels, d 48, b and c 32, e 16. So e, the fifth, shares its cell with a alone and
// an inverse cell shows it, and no cell holds more than two colours. Entries are numbered from
// First on, round the palette.
TEST_P(DrawingPaletteRoundTrip, ConvertsWithTheValuesThePaletteNames) {
  const TDrawingPalette Palette = MakeDrawingPalette(GetParam());
  for (int First = 0; First < DrawingColors; First += ColorsPerPicture) {
    SCOPED_TRACE("entries from " + std::to_string(First));
    auto Entry = [&](int Row, int K) { return (First + Row * ColorsPerRow + K) % DrawingColors; };
    std::vector<std::vector<std::vector<TColor>>> Cells;
    for (int Row = 0; Row < RowsPerPicture; ++Row) {
      TColor C[ColorsPerRow];
      for (int K = 0; K < ColorsPerRow; ++K)
        C[K] = Palette[std::size_t(Entry(Row, K))];
      Cells.push_back({{C[0]}, {C[0], C[1]}, {C[1], C[2]}, {C[2], C[3]}, {C[0], C[4]}, {C[3]}});
    }
    const TBitmap Picture = CellPicture(Cells);
    const std::string File = Convert(Picture);
    EXPECT_TRUE(Ui.Messages.empty()) << Ui.Messages.front().Text;

    const TPreviewResult Preview = AtariPreview(Session);
    ASSERT_TRUE(Preview.Completed()) << Preview.Message;
    EXPECT_NE(Preview.Views.Figure.find("(100.0%)"), std::string::npos) << Preview.Views.Figure;

    // Every Atari pixel shows the register value the palette names its colour by.
    const std::vector<std::uint8_t> Codes =
        RenderDataCodes(BuildAtariScreen(ReadScreenFiles(ChangeFileExt(File, ".mic"))));
    int Wrong = 0;
    for (int Y = 0; Y < Picture.Height(); ++Y)
      for (int X = 0; X < Picture.Width() / 2; ++X) {
        const TColor Drawn = Picture.Pixel(2 * X, Y);
        int Index = 0;
        while (Palette[std::size_t(Index)] != Drawn)
          ++Index;
        const std::uint8_t Shown = Codes[std::size_t(Y) * 192 + std::size_t(X)];
        if ((Shown & 0xFE) != DrawingValue(Index) && ++Wrong <= 5)
          ADD_FAILURE() << "Atari pixel " << X << ", " << Y << " shows $" << std::hex << int(Shown)
                        << " for $" << int(DrawingValue(Index));
      }
    EXPECT_EQ(Wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AllPalettes, DrawingPaletteRoundTrip,
                         testing::Values(TPaletteChoice::Program, TPaletteChoice::Pal,
                                         TPaletteChoice::Ntsc));

} // namespace
} // namespace quorvel
