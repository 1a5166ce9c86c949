// The two small pictures whose every output byte is worked out by hand in the design of the
// report and the data files, run under each "INVERS" and "COLORS" choice: none of their pixels
// lacks a register, so the choices must change nothing.

#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::TConversionTest;

// Each test runs once per TConvertOptions value listed in INSTANTIATE_TEST_SUITE_P below, and
// GetParam() hands that value to Convert.
class WorkedExample : public TConversionTest,
                      public ::testing::WithParamInterface<TConvertOptions> {};

// Five palette colours; cell 1 holds slot 3 beside slot 4, so the row's patterns are given anew.
TBitmap ReportExample() {
  // The colour depends on X alone, so all 8 lines are the same and every line of the .mic data
  // must hold the same bytes.
  return test::MakePicture(16, 8, [](int X, int) -> TColor {
    static const TColor Line[16] = {0x000000, 0x000000, 0x000000, 0x000000, 0x7984D9, 0x7984D9,
                                    0x50C36D, 0x50C36D, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF,
                                    0x50C36D, 0x50C36D, 0x414CA1, 0x414CA1};
    return Line[X];
  });
}

// Pixel counts in the palette are per pair of columns. Black fills columns 0-3 and 8-9, which is 3
// pairs times 8 lines, giving 24. 0x50C36D fills 6-7 and 12-13, which is 2 pairs times 8 lines,
// giving 16.
TEST_P(WorkedExample, ReportExampleWritesEveryLineAndByte) {
  const std::string File = Convert(ReportExample(), GetParam());
  EXPECT_TRUE(Ui.Messages.empty());

  // One entry per picture line, so the grid is repeated eight times below.
  const std::string Grid = "0021,0314,";
  const std::vector<std::string> Expected = {
      "File name:\t\t\t" + File,
      "Number of unique colors:\t5",
      "Palette:",
      "\t$00000000 x 24 -> 00 #0",
      "\t$007984D9 x 8 -> 26 #2",
      "\t$0050C36D x 16 -> C6 #1",
      "\t$00FFFFFF x 8 -> 0E #3",
      "\t$00414CA1 x 8 -> 22 #4",
      "",
      "Used colors in cell:",
      "00> 3,4, = 5",
      "",
      "Used colors (index) in row:",
      "00> 0,2,1,3,4,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,",
      "",
      "Color 5 (index=4) takes a stand in these lines:",
      "00> ",
      Grid,
      Grid,
      Grid,
      Grid,
      Grid,
      Grid,
      Grid,
      Grid,
      "",
      "0,1,3,4,",
      "",
      "0=00,1=55,3=AA,2=FF,",
  };
  EXPECT_EQ(ReportLines(File), Expected);

  const std::vector<unsigned char> Mic = Output(File, ".mic");
  // 388 bytes is 8 lines of 48 bytes (384) followed by 4 colour bytes.
  ASSERT_EQ(Mic.size(), 388u);
  for (int Y = 0; Y < 8; ++Y)
    for (int B = 0; B < 48; ++B)
      EXPECT_EQ(Mic[48 * Y + B], B == 0   ? 0x0D
                                 : B == 1 ? 0x27
                                          : 0)
          << "line " << Y << " byte " << B;
  // The four tail bytes are the registers of slots #0 to #3 in slot order (00, C6, 26, 0E). Slot
  // #4's register 22 appears only in the .col data.
  EXPECT_EQ(std::vector<unsigned char>(Mic.begin() + 384, Mic.end()),
            (std::vector<unsigned char>{0x00, 0xC6, 0x26, 0x0E}));

  // All 1440 bytes are zero, so this picture marks no cell as inverse.
  EXPECT_EQ(Output(File, ".inv"), std::vector<unsigned char>(1440, 0));

  std::vector<unsigned char> Col(1280, 0);
  // Tables 2 and 3 hold the registers of slots 3 and 2. They follow the row's patterns below,
  // where slot 2 got FF and slot 3 got AA.
  const unsigned char Registers[5] = {0x00, 0xC6, 0x0E, 0x26, 0x22};
  for (int T = 0; T < 5; ++T)
    for (int L = 0; L < 8; ++L)
      Col[256 * T + L] = Registers[T];
  EXPECT_EQ(Output(File, ".col"), Col);

  // Indexed by slot. Slots 2 and 3 have their patterns swapped against the plain order checked in
  // the next test.
  const std::array<std::uint8_t, 5> Patterns{0x00, 0x55, 0xFF, 0xAA, 0xFF};
  EXPECT_EQ(S.RowPatterns[0], Patterns);
}

// Colours A-E with the Atari colour values (as stored) a-e; cell 1 holds slot 4 without slot 3.
TEST_P(WorkedExample, DataFileExampleMakesCellOneInverse) {
  const TColor A = 0x000000, B = 0x0000FF, C = 0x00FF00, D = 0xFF0000, E = 0xFFFFFF;
  // Lower-case names are the stored register values for the colours with the same upper-case
  // letter.
  const unsigned char a = 0x00, b = 0x22, c = 0xB6, d = 0x70, e = 0x0E;
  const std::string File = Convert(test::CellPicture({{{A, B, C, D}, {A, E, A, A}}}), GetParam());

  std::vector<unsigned char> Mic(388, 0);
  for (int Y = 0; Y < 8; ++Y) {
    // Every line holds the same two bytes because the cells repeat down all eight lines.
    Mic[48 * Y] = 0x1B;
    Mic[48 * Y + 1] = 0x30;
  }
  // The tail holds the registers of A to D. E's register e appears only in the .col data.
  Mic[384] = a;
  Mic[385] = b;
  Mic[386] = c;
  Mic[387] = d;
  EXPECT_EQ(Output(File, ".mic"), Mic);

  std::vector<unsigned char> Inv(1440, 0);
  // Only byte 1 is set, which is the mark for cell 1, the cell holding slot 4 without slot 3.
  Inv[1] = 0x80;
  EXPECT_EQ(Output(File, ".inv"), Inv);

  std::vector<unsigned char> Col(1280, 0);
  const unsigned char Registers[5] = {a, b, c, d, e};
  for (int T = 0; T < 5; ++T)
    for (int L = 0; L < 8; ++L)
      Col[256 * T + L] = Registers[T];
  EXPECT_EQ(Output(File, ".col"), Col);

  // Unlike the report example, the patterns keep their plain slot order.
  const std::array<std::uint8_t, 5> Unchanged{0x00, 0x55, 0xAA, 0xFF, 0xFF};
  EXPECT_EQ(S.RowPatterns[0], Unchanged);
  EXPECT_EQ(S.ColorTable[0].Count, 32u);
}

// All four combinations of the two choices. The result must be identical under each one.
INSTANTIATE_TEST_SUITE_P(EveryChoice, WorkedExample,
                         ::testing::Values(TConvertOptions{TInverseRows::MoreThanFourColors, false},
                                           TConvertOptions{TInverseRows::MoreThanFourColors, true},
                                           TConvertOptions{TInverseRows::ExactlyFiveColors, false},
                                           TConvertOptions{TInverseRows::ExactlyFiveColors, true}),
                         [](const ::testing::TestParamInfo<TConvertOptions>& Info) {
                           // The test name joins the two choices. For example {ExactlyFiveColors,
                           // true} is named "Exactly5Colors0to15".
                           return std::string(Info.param.InverseRows ==
                                                      TInverseRows::MoreThanFourColors
                                                  ? "Above4"
                                                  : "Exactly5") +
                                  (Info.param.DrawsUnslottedPixels ? "Colors0to15" : "Colors0to4");
                         });

} // namespace
} // namespace quorvel
