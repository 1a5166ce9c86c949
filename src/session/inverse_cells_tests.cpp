// Which cells become inverse characters, and the fill patterns a row gets when a cell holds its
// fourth and fifth colour together.

#include "image/picture_file.h"
#include "report/report.h"
#include "support/conversion_fixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::CellPicture;
using test::SingleColourCells;

class InverseCellsTest : public test::TConversionTest {};

using TPatterns = std::array<std::uint8_t, 5>;
constexpr TPatterns Unchanged{0x00, 0x55, 0xAA, 0xFF, 0xFF};

// Slots 0-4 by count; the stored Atari colours are 44, 22, B6, 70 and 0E.
constexpr TColor A = 0xFF00FF, B = 0x0000FF, C = 0x00FF00, D = 0xFF0000, E = 0xFFFFFF;
const std::string Heading = "Color 5 (index=4) takes a stand in these lines:";

// A row of the given cell at column 0 followed by single-colour cells that rank A to E.
TBitmap RowWithCell(const std::vector<TColor>& Cell) {
  std::vector<std::vector<TColor>> Row = {Cell};
  const auto Fillers = SingleColourCells({{A, 5}, {B, 4}, {C, 3}, {D, 2}, {E, 1}});
  Row.insert(Row.end(), Fillers.begin(), Fillers.end());
  return CellPicture({Row});
}

struct TPatternCase {
  const char* Name;
  std::vector<TColor> Cell;
  std::string SlotList;
  std::string PatternLine; // empty: the row keeps its patterns and the line is missing
  TPatterns Patterns;
  unsigned char CellInverse;
  unsigned char CellByte; // line 0 of the cell
};

TEST_F(InverseCellsTest, SlotsBesideSlotFourTakeThePatternsFirst) {
  const TPatternCase Cases[] = {
      {"{3, 4}", {D, E}, "3,4,", "3=00,0=55,1=AA,2=FF,", {0x55, 0xAA, 0xFF, 0x00, 0xFF}, 0, 0x33},
      {"{0, 3, 4}",
       {A, D, E},
       "0,3,4,",
       "0=00,3=55,1=AA,2=FF,",
       {0x00, 0xAA, 0xFF, 0x55, 0xFF},
       0,
       0x1C},
      {"all of 0-3", {A, B, C, D, E}, "0,1,2,3,4,", "0=00,1=55,2=AA,3=FF,", Unchanged, 0, 0x1B},
      {"{1, 2, 4}", {B, C, E}, "1,2,4,", "", Unchanged, 0x80, 0x6D},
  };
  for (const TPatternCase& Case : Cases)
    for (const TInverseRowsWords& Invers : InverseRowsWords) {
      SCOPED_TRACE(std::string(Case.Name) + " " + Invers.Label);
      Ui.Messages.clear();
      const std::string File = Convert(RowWithCell(Case.Cell), {Invers.Choice});
      ASSERT_EQ(S.RowColorCount[0], 5);
      EXPECT_EQ(LineAfter(File, "00> ", 10), Case.SlotList);
      EXPECT_EQ(LineAfter(File, "00> ", 11), "");
      const std::vector<std::string> Lines = ReportLines(File);
      if (Case.PatternLine.empty()) {
        EXPECT_EQ(Lines.back(), "");
        EXPECT_EQ(LineAfter(File, "00> ", 11 + 1), "<past the end>");
      } else {
        EXPECT_EQ(Lines.back(), Case.PatternLine);
        EXPECT_EQ(LineAfter(File, "00> ", 12), Case.PatternLine);
      }
      EXPECT_EQ(S.RowPatterns[0], Case.Patterns);

      // The single E cell (column 15) is always inverse; the mixed cell only without slot 3.
      std::vector<unsigned char> Inv(1440, 0);
      Inv[0] = Case.CellInverse;
      Inv[15] = 0x80;
      EXPECT_EQ(Output(File, ".inv"), Inv);
      EXPECT_EQ(Output(File, ".mic").at(0), Case.CellByte);
    }
}

// With slot 3 given $00, the registers follow the patterns rather than the slot numbers.
TEST_F(InverseCellsTest, RegistersFollowTheNewPatterns) {
  const std::string File = Convert(RowWithCell({D, E}));
  const std::vector<unsigned char> Col = Output(File, ".col");
  const unsigned char Want[5] = {0x70, 0x44, 0x22, 0xB6, 0x0E}; // slots 3, 0, 1, 2, 4
  for (int T = 0; T < 5; ++T)
    EXPECT_EQ(RegisterRow(Col, 0, T), std::vector<unsigned char>(8, Want[T])) << "table " << T;
}

TEST_F(InverseCellsTest, SlotGridListsEveryPixelsSlot) {
  // A, B, C, D fill cells 0-3, but pixel 0 of cell 0 is E, seen only once: five colours, so the
  // row is examined, but no slot 4.
  TBitmap Picture = CellPicture({{{A}, {B}, {C}, {D}}});
  test::PaintPair(Picture, 0, 0, E);
  const std::string File = Convert(Picture);
  EXPECT_EQ(S.RowColorCount[0], 5);
  EXPECT_EQ(LineAfter(File, "00> ", 1), "-1333,0000,1111,2222,");
  for (int L = 2; L <= 8; ++L)
    EXPECT_EQ(LineAfter(File, "00> ", L), "3333,0000,1111,2222,");
  EXPECT_EQ(LineAfter(File, "00> ", 10), "");
  EXPECT_EQ(Output(File, ".inv"), std::vector<unsigned char>(1440, 0));
  EXPECT_EQ(S.RowPatterns[0], Unchanged);
}

// ">4" examines rows of five colours and more, "=5" rows of exactly five; a row that is not
// examined keeps its patterns and gets no inverse cell, and its slot 4 still draws as 11.
TEST_F(InverseCellsTest, RowsAreExaminedByTheirColourCount) {
  const TColor F = 0x00FFFF;
  const std::pair<TColor, int> Ranked[] = {{A, 6}, {B, 5}, {C, 4}, {D, 3}, {E, 2}, {F, 1}};
  for (int Colours : {4, 5, 6})
    for (const TInverseRowsWords& Invers : InverseRowsWords) {
      SCOPED_TRACE(std::to_string(Colours) + " colours, " + Invers.Label);
      std::vector<std::vector<TColor>> Row;
      for (int K = 0; K < Colours; ++K)
        for (int I = 0; I < Ranked[K].second; ++I)
          Row.push_back({Ranked[K].first});
      const std::string File = Convert(CellPicture({Row}), {Invers.Choice});
      ASSERT_EQ(S.RowColorCount[0], Colours);

      const bool Examined =
          Invers.Choice == TInverseRows::MoreThanFourColors ? Colours > 4 : Colours == 5;
      std::vector<unsigned char> Inv(1440, 0);
      if (Examined) {
        Inv[18] = Inv[19] = 0x80; // the two E cells
        EXPECT_EQ(LineAfter(File, "00> ", 10), "4,");
      } else {
        EXPECT_EQ(ReportLines(File).back(), Heading);
      }
      EXPECT_EQ(Output(File, ".inv"), Inv);
      EXPECT_EQ(S.RowPatterns[0], Unchanged);
      if (Colours > 4) {
        EXPECT_EQ(Output(File, ".mic").at(18), 0xFF);
      }
    }
}

// Rows from Rows to 29 have no slots; a count given to one of them still has it examined and
// listed, but it gets no inverse cell.
TEST_F(InverseCellsTest, RowBelowThePictureWithAColourCountIsListedButNeverInverse) {
  const std::string File = Save(RowWithCell({D, E}));
  TConversion C = quorvel::Convert(LoadPictureFile(File), {});
  ASSERT_TRUE(C.Complete());
  C.RowColorCount[3] = 7;
  FindInverseCells(C, TInverseRows::MoreThanFourColors);
  WriteConversionFiles(C, File);
  std::string NoSlots;
  for (int Col = 0; Col < 16; ++Col)
    NoSlots += "-1-1-1-1,";
  for (int L = 1; L <= 8; ++L)
    EXPECT_EQ(LineAfter(File, "03> ", L), NoSlots);
  EXPECT_EQ(LineAfter(File, "03> ", 10), "");
  EXPECT_EQ(ReportLines(File).back(), "");
  const std::vector<unsigned char> Inv = Output(File, ".inv");
  for (int Col = 0; Col < 48; ++Col)
    EXPECT_EQ(Inv.at(48 * 3 + Col), 0);
  EXPECT_EQ(C.RowPatterns[3], Unchanged);
}

} // namespace
} // namespace quorvel
