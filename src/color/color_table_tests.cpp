/*
 * Tests AtariColorOf and TColorTable. Covered are register values derived from RgbToAtari,
 * numbering in first-seen order with the spare entry behind, and the answer 0 for absent colours.
 * Also covered are repeated and top-byte colours, what Reset keeps and clears, and a census large
 * enough to switch AddColor to its per-colour bits. Every test calls Reset before adding, except
 * the one checking that AddColor makes the spare entry itself.
 */
#include "color/color_table.h"

#include "color/atari_palette.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AtariColorOf, ComesOutEvenAndBelowTheConvertedValue) {
  struct TCase {
    std::uint8_t v;
    std::uint8_t Expected;
  };
  // Most values drop by one and lose their low bit: 0x24 gives 0x23 & 0xFE = 0x22, and 0x25 gives
  // 0x24. Values 0 and 1 give 0.
  const TCase Cases[] = {
      {0x00, 0x00}, {0x01, 0x00}, {0x02, 0x00}, {0x0F, 0x0E}, {0x11, 0x10},
      {0x21, 0x20}, {0x24, 0x22}, {0x25, 0x24}, {0x0E, 0x0C}, {0xFF, 0xFE},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(AtariColorOf(Case.v), Case.Expected) << "v " << int(Case.v);
}

// Luminance 0 of a hue stays in that hue instead of becoming the palest value of the hue
// before: navy is dark blue, not pale violet.
TEST(AtariColorOf, KeepsTheDarkestValueOfEachHue) {
  for (int Hue = 1; Hue < 16; ++Hue) {
    const auto v = std::uint8_t(Hue * 16);
    EXPECT_EQ(AtariColorOf(v), v) << "v " << int(v);
  }
  EXPECT_EQ(AtariColorOf(0x00), 0x00);
  // Navy #000080 and #000040 (blue in the high byte) are blue at luminance 0.
  EXPECT_EQ(AtariColorOf(RgbToAtari(0x800000)), 0x70);
  EXPECT_EQ(AtariColorOf(RgbToAtari(0x400000)), 0x70);
}

TEST(ColorTable, MakesEachNewEntryFromTheColour) {
  struct TCase {
    TColor Color;
    std::uint8_t AtariColor;
  };
  // Each expected value is AtariColorOf of RgbToAtari. 0x00FF00 converts to 0xB8 and is stored as
  // 0xB6; 0x3B3B3B matches palette entry 1 and is stored as 0.
  const TCase Cases[] = {
      {0xFFFFFF, 0x0E}, {0x00235C, 0x10}, {0x000000, 0x00}, {0x3B3B3B, 0x00},
      {0x0000FF, 0x22}, {0x00FF00, 0xB6}, {0xFF0000, 0x70},
  };
  TColorTable Table;
  Table.Reset();
  for (const TCase& Case : Cases)
    Table.AddColor(Case.Color);
  ASSERT_EQ(Table.Count(), static_cast<int>(std::size(Cases)));
  for (int Index = 0; Index < Table.Count(); ++Index) {
    const TColorEntry& Entry = Table[Index];
    EXPECT_EQ(Entry.Color, Cases[Index].Color);
    EXPECT_EQ(Entry.AtariColor, Cases[Index].AtariColor) << std::hex << Entry.Color;
    EXPECT_EQ(Entry.Count, 0u);
    EXPECT_EQ(Entry.Rank, 0);
  }
}

TEST(ColorTable, NumbersColoursInOrderOfFirstAppearance) {
  TColorTable Table;
  Table.Reset();
  for (TColor Color : {0x30u, 0x10u, 0x30u, 0x20u, 0x10u, 0x40u})
    Table.AddColor(Color);
  EXPECT_EQ(Table.Count(), 4);
  EXPECT_EQ(Table.Length(), 5);
  const TColor InOrder[] = {0x30, 0x10, 0x20, 0x40};
  for (int Index = 0; Index < 4; ++Index) {
    EXPECT_EQ(Table[Index].Color, InOrder[Index]);
    EXPECT_EQ(Table.FindColor(InOrder[Index]), Index);
  }
  // This is still the zeroed entry Reset made. Each AddColor writes into the spare and appends a
  // fresh default entry behind it.
  const TColorEntry& Spare = Table[4];
  EXPECT_EQ(Spare.Color, 0u);
  EXPECT_EQ(Spare.AtariColor, 0);
  EXPECT_EQ(Spare.Count, 0u);
  EXPECT_EQ(Spare.Rank, 0);
  EXPECT_THROW(Table[5], std::out_of_range);
}

TEST(ColorTable, FindColorAnswersZeroForAnAbsentColour) {
  TColorTable Table;
  EXPECT_EQ(Table.Length(), 0);
  EXPECT_EQ(Table.Count(), 0);
  EXPECT_EQ(Table.FindColor(0x123456), 0);

  Table.Reset();
  EXPECT_EQ(Table.Length(), 1);
  EXPECT_EQ(Table.Count(), 0);
  EXPECT_EQ(Table.FindColor(0x000000), 0);

  Table.AddColor(0xAAAAAA);
  Table.AddColor(0xBBBBBB);
  // Index 0 and absence both answer 0, so 0xAAAAAA and 0xCCCCCC look alike here.
  EXPECT_EQ(Table.FindColor(0xAAAAAA), 0);
  EXPECT_EQ(Table.FindColor(0xCCCCCC), 0);
  EXPECT_EQ(Table.FindColor(0xBBBBBB), 1);
}

TEST(ColorTable, AddingAColourAgainChangesNothing) {
  TColorTable Table;
  Table.Reset();
  Table.AddColor(0x0000FF);
  Table.AddColor(0x00FF00);
  Table[0].Count = 7;
  Table[0].Rank = 2;
  Table.AddColor(0x0000FF);
  EXPECT_EQ(Table.Length(), 3);
  EXPECT_EQ(Table[0].Color, 0x0000FFu);
  EXPECT_EQ(Table[0].AtariColor, 0x22);
  EXPECT_EQ(Table[0].Count, 7u);
  EXPECT_EQ(Table[0].Rank, 2);
  EXPECT_EQ(Table[1].Color, 0x00FF00u);
}

TEST(ColorTable, TellsColoursApartByTheirTopByte) {
  TColorTable Table;
  Table.Reset();
  Table.AddColor(0x0000FF);
  Table.AddColor(0xFF0000FF);
  ASSERT_EQ(Table.Count(), 2);
  EXPECT_EQ(Table.FindColor(0xFF0000FF), 1);
  // After missing the palette, RgbToAtari ignores the top byte, so both entries get the same
  // register value.
  EXPECT_EQ(Table[1].AtariColor, Table[0].AtariColor);
}

TEST(ColorTable, ResetLeavesTheFirstEntryInTheSpare) {
  TColorTable Table;
  Table.Reset();
  Table.AddColor(0x0000FF);
  Table.AddColor(0x00FF00);
  Table[0].Count = 9;
  Table[0].Rank = 1;

  Table.Reset();
  EXPECT_EQ(Table.Length(), 1);
  EXPECT_EQ(Table.Count(), 0);
  // Reset only shrinks the vector. Entry 0 keeps its old fields until the next AddColor overwrites
  // it with Count and Rank set to 0.
  EXPECT_EQ(Table[0].Color, 0x0000FFu);
  EXPECT_EQ(Table[0].AtariColor, 0x22);
  EXPECT_EQ(Table[0].Count, 9u);
  EXPECT_EQ(Table[0].Rank, 1);
  // Reset rebuilt the slots with no colours, so the old second colour is gone from the index.
  EXPECT_EQ(Table.FindColor(0x00FF00), 0);

  // The old colours are gone from the index too: adding one makes a fresh entry.
  Table.AddColor(0x00FF00);
  Table.AddColor(0x0000FF);
  EXPECT_EQ(Table.Count(), 2);
  EXPECT_EQ(Table[0].Color, 0x00FF00u);
  EXPECT_EQ(Table[0].Count, 0u);
  EXPECT_EQ(Table[0].Rank, 0);
  EXPECT_EQ(Table.FindColor(0x0000FF), 1);
}

TEST(ColorTable, AddingBeforeAnyResetMakesTheSpareEntryFirst) {
  TColorTable Table;
  Table.AddColor(0x808080);
  EXPECT_EQ(Table.Length(), 2);
  EXPECT_EQ(Table[0].Color, 0x808080u);
  // 0x808080 is not a palette entry, so it converts as grey 8 and is stored as (8 - 1) & 0xFE = 6.
  EXPECT_EQ(Table[0].AtariColor, 0x06);
}

TEST(ColorTable, KeepsEveryColourOfAPictureFullOfThem) {
  // One colour per pixel of a full picture, spaced so that many share their low bits, followed
  // by a second census of a few colours in the same table.
  std::vector<TColor> Colors;
  // 92160 colours pass the 4096 at which AddColor switches to the bits. Every low byte is 0 or 1.
  // Pixels from 65536 up shift past bit 23, so those colours exceed 0xFFFFFF and still go through
  // the slots.
  for (TColor Pixel = 0; Pixel < 384 * 240; ++Pixel)
    Colors.push_back(Pixel << 8 ^ Pixel >> 16);
  TColorTable Table;
  Table.Reset();
  for (TColor Color : Colors)
    Table.AddColor(Color);
  // A second pass over the same colours must add nothing, on both the bit path and the slot path.
  for (TColor Color : Colors)
    Table.AddColor(Color);
  ASSERT_EQ(Table.Count(), static_cast<int>(Colors.size()));
  for (int Index = 0; Index < Table.Count(); ++Index) {
    ASSERT_EQ(Table[Index].Color, Colors[Index]);
    // The bit path never indexes entries, so the first FindColor indexes all of them at once.
    ASSERT_EQ(Table.FindColor(Colors[Index]), Index);
  }

  // Reset clears the old colours' bits but keeps the bit array. The second census therefore uses
  // the bits from its first colour, and Colors[5] becomes a fresh entry.
  Table.Reset();
  Table.AddColor(Colors[5]);
  Table.AddColor(Colors[3]);
  EXPECT_EQ(Table.Count(), 2);
  EXPECT_EQ(Table.FindColor(Colors[3]), 1);
  EXPECT_EQ(Table.FindColor(Colors[4]), 0);
}

} // namespace
} // namespace quorvel
