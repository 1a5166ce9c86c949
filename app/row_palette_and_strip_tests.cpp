// The count strip and the row palettes driven with real pointer moves and clicks on their
// peers, after "Analyze BMP" through the real button.

#include "window_tests.h"

#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>

#include <filesystem>
#include <set>
#include <tuple>

namespace quorvel {
namespace {

using test::AllPixels;
using test::DigitPixel;
using test::FillCell;
using test::PixelsAre;
using test::ShowsItsModel;
using test::StripShows;

// Distinct colours, none of them black or button face.
constexpr TColor P[] = {0x1020C0, 0x20C040, 0xC04020, 0x30B0B0, 0xB030B0, 0xB0B030,
                        0x6080E0, 0xE06080, 0x80E060, 0x4040A0, 0xA04040, 0x40A040,
                        0x2060FF, 0xFF6020, 0x60FF20, 0x9090F0, 0xF09090, 0x90F090,
                        0x505050, 0xA0A0A0, 0x0000FF, 0xFF00FF};

QPoint Swatch(int Column, int Row) {
  return {8 * Column + 2, 8 * Row + 2};
}

// ---------------------------------------------------------------------------------------------
// The count strip

class CountStrip : public test::TWindowTest {};

TEST_F(CountStrip, ShowsEachRowsColourCount) {
  // Row 0 has 7 colours, row 1 has 16, row 2 one; rows 3-29 lie beyond the picture.
  TBitmap Picture(384, 24);
  for (int C = 0; C < 48; ++C) {
    FillCell(Picture, C, 0, C < 7 ? P[C] : P[0]);
    FillCell(Picture, C, 1, C < 16 ? P[5 + C] : P[5]);
    FillCell(Picture, C, 2, P[0]);
  }
  AnalyzeOk(WritePicture("counts.bmp", Picture));

  EXPECT_TRUE(StripShows(S().Image2.Picture(), {7, 16, 1}));
  EXPECT_TRUE(ShowsItsModel(Peer(2)));
}

// Rows of 2, 3, 2 and 1 colours; the last pixel column of every row is not black.
TBitmap Bands() {
  TBitmap Picture(384, 32);
  for (int C = 0; C < 48; ++C) {
    FillCell(Picture, C, 0, P[C % 2]);
    FillCell(Picture, C, 1, P[C % 3]);
    FillCell(Picture, C, 2, C % 2 ? P[2] : P[0]);
    FillCell(Picture, C, 3, P[3]);
  }
  return Picture;
}

TEST_F(CountStrip, ClickBlacksOutTheRowsOfEqualCount) {
  const TBitmap Picture = Bands();
  AnalyzeOk(WritePicture("bands.bmp", Picture));
  const auto BlackRows = [&Picture](std::set<int> Rows) {
    return [&Picture, Rows](int X, int Y) {
      if (Rows.count(Y / 8) && X < 383)
        return clBlack;
      return Y < Picture.Height() ? Picture.Pixel(X, Y) : clBlack;
    };
  };

  struct TStep {
    int Hover;             // the row the pointer moves to
    int Press;             // the row where the button goes down and up again
    std::set<int> Blacked; // the rows that turn black
  };
  // Each click starts again from the analysed picture; where the button goes down plays no
  // part, only where the pointer last moved. No analysed row has as few colours as row 29.
  const TStep Steps[] = {{2, 2, {0, 2}}, {1, 3, {1}}, {2, 1, {0, 2}},
                         {2, 2, {0, 2}}, {3, 3, {3}}, {29, 1, {}}};
  for (const TStep& Step : Steps) {
    SCOPED_TRACE("row " + std::to_string(Step.Hover));
    MoveTo(2, {4, 8 * Step.Hover + 4});
    ClickAt(2, Qt::LeftButton, {12, 8 * Step.Press + 5});
    EXPECT_TRUE(PixelsAre(S().Image1.Picture(), 384, 240, BlackRows(Step.Blacked)));
    EXPECT_TRUE(ShowsItsModel(Peer(1)));
  }
  EXPECT_TRUE(Ui.Errors.empty());
}

// ---------------------------------------------------------------------------------------------
// The row palettes and the colour map

// Colour index k is P[k]. Row 0 brings in P0-P15, one per cell. Row 1 brings in P16-P20 and
// holds a cell of P3 and P7, a cell of P3 and P20 and a cell of P3 alone. P5 occurs in rows
// 0, 2 and 3. P21 occurs once, at an even x, so it gets a swatch but no colour register.
TBitmap Palettes() {
  TBitmap Picture(384, 32);
  for (int C = 0; C < 48; ++C) {
    FillCell(Picture, C, 0, C < 16 ? P[C] : P[0]);
    FillCell(Picture, C, 1, C < 5 ? P[16 + C] : P[1]);
    FillCell(Picture, C, 2, C < 4 ? P[5] : P[2]);
    FillCell(Picture, C, 3, C < 2 ? P[5] : P[2]);
  }
  for (int Y = 8; Y < 16; ++Y)
    for (int X = 0; X < 8; ++X) {
      Picture.SetPixel(80 + X, Y, X < 4 ? P[3] : P[7]);
      Picture.SetPixel(88 + X, Y, X < 4 ? P[3] : P[20]);
      Picture.SetPixel(96 + X, Y, P[3]);
    }
  Picture.SetPixel(160, 24, P[21]);
  return Picture;
}

using TCells = std::set<std::pair<int, int>>;

class RowPalettes : public test::TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    File = WritePicture("palettes.bmp", Picture);
    AnalyzeOk(File);
    ASSERT_TRUE(StripShows(S().Image2.Picture(), {16, 8, 2, 3}));
  }

  // The swatch column of Color in Row, found on the palettes as the user sees them.
  int SwatchOf(TColor Color, int Row) {
    for (int N = 0; N < 16; ++N)
      if (S().Image4.Picture().Pixel(8 * N + 2, 8 * Row + 2) == Color)
        return N;
    ADD_FAILURE() << "no swatch of " << test::Hex(Color) << " in row " << Row;
    return 15;
  }

  void LeftClickSwatch(TColor Color, int Row) {
    Click(4, Qt::LeftButton, Swatch(SwatchOf(Color, Row), Row));
  }

  void ChooseChange(int Item) {
    const auto Items = Window->RadioGroupPeer(3)->findChildren<QRadioButton*>();
    QTest::mouseClick(Items.at(Item), Qt::LeftButton, Qt::NoModifier, QPoint(6, 7));
    ASSERT_EQ(S().RadioGroup3.ItemIndex, Item);
  }

  // Every mark set, as (column, row, colour index).
  std::set<std::tuple<int, int, int>> Marks() {
    std::set<std::tuple<int, int, int>> Set;
    for (int C = 0; C < 48; ++C)
      for (int R = 0; R < 31; ++R)
        for (int K = 0; K < 64; ++K)
          if (Session().PmgMarks[C][R][K])
            Set.insert({C, R, K});
    return Set;
  }

  static std::set<std::tuple<int, int, int>> MarksOf(int K, const TCells& Cells) {
    std::set<std::tuple<int, int, int>> Set;
    for (const auto& [C, R] : Cells)
      Set.insert({C, R, K});
    return Set;
  }

  // The map holds Color in Cells and black elsewhere; the picture, as in the file, has Color
  // replaced by Replacement in those cells.
  void ExpectOneColourMarked(TColor Color, const TCells& Cells, TColor Replacement) {
    const auto Marked = [&Cells](int X, int Y) { return Cells.count({X / 8, Y / 8}) > 0; };
    EXPECT_TRUE(PixelsAre(S().Image5.Picture(), 384, 240,
                          [&](int X, int Y) { return Marked(X, Y) ? Color : clBlack; }));
    EXPECT_TRUE(PixelsAre(S().Image1.Picture(), 384, 240, [&](int X, int Y) {
      const TColor Was = Y < 32 ? Picture.Pixel(X, Y) : clBlack;
      return Marked(X, Y) && Was == Color ? Replacement : Was;
    }));
    EXPECT_TRUE(ShowsItsModel(Peer(1)));
    EXPECT_TRUE(ShowsItsModel(Peer(5)));
  }

  const TBitmap Picture = Palettes();
  std::string File;
};

TEST_F(RowPalettes, RightClickTakesTheSwatchUnderTheLastMove) {
  // The pointer rests on the gap right of row 1's second swatch, the button goes down on an
  // empty spot: the colour is the second swatch's.
  MoveTo(4, {8 * 1 + 7, 8 * 1 + 7});
  ClickAt(4, Qt::RightButton, Swatch(10, 2));
  EXPECT_TRUE(AllPixels(S().Image6.Picture(), 72, 33, P[3]));
  EXPECT_TRUE(ShowsItsModel(Peer(6)));

  Click(4, Qt::RightButton, Swatch(10, 2));
  EXPECT_TRUE(AllPixels(S().Image6.Picture(), 72, 33, clBtnFace));
  EXPECT_TRUE(ShowsItsModel(Peer(6)));

  // A right click is no click: nothing is marked and nothing reloaded.
  EXPECT_TRUE(Marks().empty());
  EXPECT_TRUE(AllPixels(S().Image5.Picture(), 384, 240, clBlack));
  EXPECT_TRUE(S().Image1.Picture() == S().Analyzed);
}

TEST_F(RowPalettes, LeftClickWithoutASwatchChangesNothing) {
  LeftClickSwatch(P[3], 1);
  // Row 3 blacked out in the picture, and a stray pixel in the map: a reload or a redraw would
  // paint over them.
  Click(2, Qt::LeftButton, {4, 8 * 3 + 4});
  S().Image5.Canvas().SetPixel(200, 200, P[9]);
  const TBitmap Shown = S().Image1.Picture();
  const TBitmap Map = S().Image5.Picture();
  const TBitmap Replacement = S().Image6.Picture();
  const auto Before = Marks();

  // Right of the last swatch of rows 2 and 3, and two rows without swatches.
  for (const QPoint At : {Swatch(2, 2), Swatch(15, 3), Swatch(0, 5), QPoint(127, 239)}) {
    SCOPED_TRACE(std::to_string(At.x()) + ", " + std::to_string(At.y()));
    Click(4, Qt::LeftButton, At);
    EXPECT_EQ(Marks(), Before);
    EXPECT_TRUE(S().Image1.Picture() == Shown);
    EXPECT_TRUE(S().Image5.Picture() == Map);
    EXPECT_TRUE(S().Image6.Picture() == Replacement);
  }
  EXPECT_TRUE(Ui.Errors.empty());
}

TEST_F(RowPalettes, RowThenRowsOnTheSameColour) {
  Click(4, Qt::RightButton, Swatch(SwatchOf(P[16], 1), 1));
  const TCells Row2 = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
  const TCells OtherRows = {{5, 0}, {0, 3}, {1, 3}};

  LeftClickSwatch(P[5], 2);
  EXPECT_EQ(Marks(), MarksOf(5, Row2));
  ExpectOneColourMarked(P[5], Row2, P[16]);

  // The cells of row 2 lose their marks; the other rows where P5 occurs gain them.
  ChooseChange(1);
  LeftClickSwatch(P[5], 2);
  EXPECT_EQ(Marks(), MarksOf(5, OtherRows));
  ExpectOneColourMarked(P[5], OtherRows, P[16]);

  LeftClickSwatch(P[5], 2);
  EXPECT_EQ(Marks(), MarksOf(5, Row2));
  ExpectOneColourMarked(P[5], Row2, P[16]);

  ChooseChange(0);
  LeftClickSwatch(P[5], 2);
  EXPECT_TRUE(Marks().empty());
  ExpectOneColourMarked(P[5], {}, P[16]);
  EXPECT_TRUE(Ui.Errors.empty());
}

TEST_F(RowPalettes, DoubleClickMarksOnce) {
  // The second press of a double click is no click of its own: a quick double click on a
  // swatch marks the colour once instead of marking and unmarking it.
  const QPoint At = Swatch(SwatchOf(P[5], 2), 2);
  MoveTo(4, At);
  // What a real double click delivers: press, release, the second press as a double click,
  // release.
  QTest::mousePress(Peer(4), Qt::LeftButton, Qt::NoModifier, At);
  QTest::mouseRelease(Peer(4), Qt::LeftButton, Qt::NoModifier, At);
  QMouseEvent Double(QEvent::MouseButtonDblClick, At, Peer(4)->mapToGlobal(At), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Peer(4), &Double);
  QTest::mouseRelease(Peer(4), Qt::LeftButton, Qt::NoModifier, At);
  EXPECT_EQ(Marks(), MarksOf(5, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST_F(RowPalettes, ColourWithoutARegisterMarksNothingButReloads) {
  // Row 2 blacked out in the picture and a stray pixel in the map, to see both built anew.
  Click(2, Qt::LeftButton, {4, 8 * 2 + 4});
  ASSERT_EQ(S().Image1.Picture().Pixel(0, 16), clBlack);
  S().Image5.Canvas().SetPixel(200, 200, P[9]);

  LeftClickSwatch(P[21], 3);

  EXPECT_TRUE(Marks().empty());
  ExpectOneColourMarked(P[21], {}, P[0]);
  EXPECT_TRUE(Ui.Errors.empty());
}

TEST_F(RowPalettes, MapShowsHowManyOfTheFirstSixteenColoursACellHolds) {
  const TColor Replacement = P[16];
  Click(4, Qt::RightButton, Swatch(SwatchOf(Replacement, 1), 1));
  for (const int K : {3, 7, 20})
    LeftClickSwatch(P[K], 1);

  EXPECT_EQ(Marks(), (std::set<std::tuple<int, int, int>>{
                         {4, 1, 20}, {10, 1, 3}, {10, 1, 7}, {11, 1, 3}, {11, 1, 20}, {12, 1, 3}}));
  // Indices 3 and 7: the colour of 7 under the digit 2. Indices 3 and 20: one of the first
  // sixteen, so no digit, and the colour of 20.
  const auto Map = [](int X, int Y) -> TColor {
    if (Y / 8 != 1)
      return clBlack;
    switch (X / 8) {
    case 4:
    case 11:
      return P[20];
    case 10:
      return DigitPixel(2, X, Y) ? clBlack : P[7];
    case 12:
      return P[3];
    default:
      return clBlack;
    }
  };
  EXPECT_TRUE(PixelsAre(S().Image5.Picture(), 384, 240, Map));
  EXPECT_TRUE(PixelsAre(S().Image1.Picture(), 384, 240, [&](int X, int Y) {
    const TColor Was = Y < 32 ? Picture.Pixel(X, Y) : clBlack;
    // Cells 10-12 hold nothing but marked colours.
    const bool Replaced =
        Y / 8 == 1 && ((X / 8 == 4 && Was == P[20]) || (X / 8 >= 10 && X / 8 <= 12));
    return Replaced ? Replacement : Was;
  }));
  EXPECT_TRUE(ShowsItsModel(Peer(1)));
  EXPECT_TRUE(ShowsItsModel(Peer(5)));

  // The save buttons write the map and the edited picture; the dialog left the current folder
  // at the picture's.
  QTest::mouseClick(Window->ButtonPeer(5), Qt::LeftButton);
  QTest::mouseClick(Window->ButtonPeer(4), Qt::LeftButton);
  ASSERT_TRUE(Ui.Errors.empty()) << Ui.Errors.front();
  EXPECT_TRUE(PixelsAre(LoadBitmapFile(Pictures.File("palettes_pmg.bmp")), 384, 240, Map));
  const TBitmap Edited = S().Image1.Picture();
  EXPECT_TRUE(PixelsAre(LoadBitmapFile(Pictures.File("test.bmp")), 384, 32,
                        [&Edited](int X, int Y) { return Edited.Pixel(X, Y); }));
}

TEST_F(RowPalettes, FailedReloadKeepsTheViewsButNotTheMarks) {
  LeftClickSwatch(P[5], 2);
  const TBitmap Shown = S().Image1.Picture();
  const TBitmap Map = S().Image5.Picture();
  std::filesystem::remove(File);

  LeftClickSwatch(P[5], 2);

  EXPECT_EQ(Ui.Errors.size(), 1u);
  EXPECT_TRUE(Marks().empty());
  EXPECT_TRUE(S().Image1.Picture() == Shown);
  EXPECT_TRUE(S().Image5.Picture() == Map);
  EXPECT_TRUE(ShowsItsModel(Peer(1)));
  EXPECT_TRUE(ShowsItsModel(Peer(5)));
}

TEST_F(RowPalettes, DragOffThePalettesPicksNothing) {
  const TBitmap Replacement = S().Image6.Picture();
  MoveTo(4, Swatch(1, 1));
  QTest::mousePress(Peer(4), Qt::LeftButton, Qt::NoModifier, Swatch(1, 1));
  // With the button held the palettes keep the pointer, far below and right of them.
  QTest::mouseMove(Peer(4), {400, 700});
  ASSERT_EQ(S().PickColumn, 50);
  ASSERT_EQ(S().PickRow, 87);
  QTest::mousePress(Peer(4), Qt::RightButton, Qt::NoModifier, {400, 700});
  QTest::mouseRelease(Peer(4), Qt::RightButton, Qt::NoModifier, {400, 700});
  // Released over a swatch with no move reported on the way back: the click still has only
  // the far position to go by.
  QTest::mouseRelease(Peer(4), Qt::LeftButton, Qt::NoModifier, Swatch(1, 1));

  EXPECT_TRUE(Marks().empty());
  EXPECT_TRUE(S().Image6.Picture() == Replacement);
  EXPECT_TRUE(Ui.Errors.empty());
}

} // namespace
} // namespace quorvel
