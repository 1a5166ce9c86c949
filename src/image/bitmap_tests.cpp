#include "image/bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr TColor Paper = 0x123456, Pen = 0x0000FF, Brush = 0x00FF00;

// A picture drawn as text, one character per pixel: '.' Paper, 'P' Pen, 'B' Brush, 'K' black.
TBitmap FromText(const std::vector<std::string>& Lines) {
  TBitmap Bitmap(int(Lines.front().size()), int(Lines.size()));
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X) {
      const char C = Lines[std::size_t(Y)][std::size_t(X)];
      Bitmap.SetPixel(X, Y, C == 'P' ? Pen : C == 'B' ? Brush : C == 'K' ? clBlack : Paper);
    }
  return Bitmap;
}

std::string ToText(const TBitmap& Bitmap) {
  std::string Text;
  for (int Y = 0; Y < Bitmap.Height(); ++Y) {
    for (int X = 0; X < Bitmap.Width(); ++X) {
      const TColor C = Bitmap.Pixel(X, Y);
      Text += C == Pen ? 'P' : C == Brush ? 'B' : C == clBlack ? 'K' : C == Paper ? '.' : '?';
    }
    Text += '\n';
  }
  return Text;
}

TBitmap Blank(int Width = 6, int Height = 5) {
  TBitmap Bitmap(Width, Height);
  Bitmap.Canvas().PenColor = Paper;
  Bitmap.Canvas().BrushColor = Paper;
  Bitmap.Canvas().Rectangle(0, 0, Width, Height);
  return Bitmap;
}

struct TRectangleCase {
  const char* Name;
  TColor PenColor;
  int X1, Y1, X2, Y2;
  std::vector<std::string> Expected;
};

class CanvasRectangle : public ::testing::TestWithParam<TRectangleCase> {};

// The right and bottom edges are left out; a pen of another colour outlines what is filled.
TEST_P(CanvasRectangle, FillsUpToButNotIncludingX2Y2) {
  const TRectangleCase& Case = GetParam();
  TBitmap Bitmap = Blank();
  Bitmap.Canvas().PenColor = Case.PenColor;
  Bitmap.Canvas().BrushColor = Brush;
  Bitmap.Canvas().Rectangle(Case.X1, Case.Y1, Case.X2, Case.Y2);
  EXPECT_EQ(ToText(Bitmap), ToText(FromText(Case.Expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasRectangle,
    ::testing::Values(
        TRectangleCase{
            "PenIsBrush", Brush, 1, 1, 4, 3, {"......", ".BBB..", ".BBB..", "......", "......"}},
        TRectangleCase{
            "Whole", Brush, 0, 0, 6, 5, {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
        TRectangleCase{
            "OnePixel", Brush, 2, 2, 3, 3, {"......", "......", "..B...", "......", "......"}},
        TRectangleCase{
            "Empty", Brush, 2, 2, 2, 4, {"......", "......", "......", "......", "......"}},
        TRectangleCase{
            "Outlined", Pen, 0, 0, 5, 4, {"PPPPP.", "PBBBP.", "PBBBP.", "PPPPP.", "......"}},
        // The outline of a rectangle that reaches beyond the bitmap lies partly outside it.
        TRectangleCase{"OutlineClipped",
                       Pen,
                       -2,
                       -2,
                       3,
                       3,
                       {"BBP...", "BBP...", "PPP...", "......", "......"}},
        TRectangleCase{"BeyondEveryEdge",
                       Brush,
                       -5,
                       -5,
                       50,
                       50,
                       {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
        TRectangleCase{
            "Outside", Pen, 7, 0, 9, 5, {"......", "......", "......", "......", "......"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TLineCase {
  const char* Name;
  std::vector<std::pair<int, int>> Points; // MoveTo the first, LineTo each following one
  std::vector<std::string> Expected;
};

class CanvasLine : public ::testing::TestWithParam<TLineCase> {};

// A black 1-pixel pen from the pen position to the end point, which is left out; the next
// line starts where the last one ended.
TEST_P(CanvasLine, LeavesOutTheEndPoint) {
  const TLineCase& Case = GetParam();
  TBitmap Bitmap = Blank();
  TCanvas& Canvas = Bitmap.Canvas();
  Canvas.PenColor = clBlack;
  Canvas.MoveTo(Case.Points.front().first, Case.Points.front().second);
  for (std::size_t I = 1; I < Case.Points.size(); ++I)
    Canvas.LineTo(Case.Points[I].first, Case.Points[I].second);
  EXPECT_EQ(ToText(Bitmap), ToText(FromText(Case.Expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasLine,
    ::testing::Values(
        TLineCase{"Across", {{1, 1}, {4, 1}}, {"......", ".KKK..", "......", "......", "......"}},
        TLineCase{
            "Backwards", {{4, 1}, {1, 1}}, {"......", "..KKK.", "......", "......", "......"}},
        TLineCase{"Down", {{2, 0}, {2, 5}}, {"..K...", "..K...", "..K...", "..K...", "..K..."}},
        TLineCase{"Diagonal", {{0, 0}, {3, 3}}, {"K.....", ".K....", "..K...", "......", "......"}},
        TLineCase{
            "ZeroLength", {{2, 2}, {2, 2}}, {"......", "......", "......", "......", "......"}},
        TLineCase{
            "Corner", {{0, 4}, {0, 0}, {5, 0}}, {"KKKKK.", "K.....", "K.....", "K.....", "K....."}},
        TLineCase{
            "FromOutside", {{-3, 2}, {3, 2}}, {"......", "......", "KKK...", "......", "......"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Canvas, LineUsesThePenColor) {
  TBitmap Bitmap = Blank();
  Bitmap.Canvas().PenColor = Pen;
  Bitmap.Canvas().MoveTo(0, 0);
  Bitmap.Canvas().LineTo(2, 0);
  EXPECT_EQ(Bitmap.Pixel(0, 0), Pen);
  EXPECT_EQ(Bitmap.Pixel(1, 0), Pen);
  EXPECT_EQ(Bitmap.Pixel(2, 0), Paper);
}

// Copies only what lies inside both bitmaps; the pixels of the target the source does not
// cover keep their colour. This is how a smaller or a larger picture lands in Image1.
TEST(Canvas, CopyRectClipsToBothBitmaps) {
  const TBitmap Source = FromText({"PB", "BP", "PP"});
  struct TCase {
    const char* Name;
    TRect Dest, Src;
    std::vector<std::string> Expected;
  };
  const std::vector<TCase> Cases{
      {"SmallerSource",
       {0, 0, 2, 3},
       {0, 0, 2, 3},
       {"PB....", "BP....", "PP....", "......", "......"}},
      {"AreaLargerThanSource",
       {0, 0, 6, 5},
       {0, 0, 6, 5},
       {"PB....", "BP....", "PP....", "......", "......"}},
      {"Moved", {4, 3, 6, 5}, {0, 0, 2, 2}, {"......", "......", "......", "....PB", "....BP"}},
      {"PastTheTargetEdge",
       {5, 4, 7, 7},
       {0, 0, 2, 3},
       {"......", "......", "......", "......", ".....P"}},
      {"PartOfTheSource",
       {0, 0, 1, 2},
       {1, 1, 2, 3},
       {"P.....", "P.....", "......", "......", "......"}},
      {"SourceStartsOutside",
       {0, 0, 3, 3},
       {-1, -1, 2, 2},
       {"......", ".PB...", ".BP...", "......", "......"}},
  };
  for (const TCase& Case : Cases) {
    TBitmap Target = Blank();
    Target.Canvas().CopyRect(Case.Dest, Source.Canvas(), Case.Src);
    EXPECT_EQ(ToText(Target), ToText(FromText(Case.Expected))) << Case.Name;
  }
}

// The analysis tells colours apart by all 24 bits; nothing may round them.
TEST(Bitmap, ReadsBackEvery24BitColorExactly) {
  TBitmap Bitmap(256, 256);
  for (int Y = 0; Y < 256; ++Y)
    for (int X = 0; X < 256; ++X)
      Bitmap.Canvas().SetPixel(X, Y, TColor(X) | TColor(Y) << 8 | TColor((X * 7 + Y) & 0xFF) << 16);
  for (int Y = 0; Y < 256; ++Y)
    for (int X = 0; X < 256; ++X)
      ASSERT_EQ(Bitmap.Canvas().Pixel(X, Y),
                TColor(X) | TColor(Y) << 8 | TColor((X * 7 + Y) & 0xFF) << 16)
          << X << "," << Y;
}

// A pixel holds 24 bits, so no pixel can ever read as the answer for "outside".
TEST(Bitmap, PixelsHoldNoTopByte) {
  TBitmap Bitmap(1, 1);
  Bitmap.Canvas().SetPixel(0, 0, clInvalid);
  EXPECT_EQ(Bitmap.Canvas().Pixel(0, 0), 0xFFFFFFu);
  Bitmap.Canvas().SetPixel(0, 0, 0x7F010203);
  EXPECT_EQ(Bitmap.Canvas().Pixel(0, 0), 0x010203u);
}

TEST(Bitmap, OutsideReadsInvalidAndIgnoresWrites) {
  TBitmap Bitmap = Blank(3, 2);
  const TBitmap Before = Bitmap;
  for (auto [X, Y] :
       std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-1, -1}}) {
    EXPECT_EQ(Bitmap.Canvas().Pixel(X, Y), clInvalid) << X << "," << Y;
    Bitmap.Canvas().SetPixel(X, Y, Pen);
  }
  EXPECT_TRUE(Bitmap == Before);
  EXPECT_EQ(Bitmap.Canvas().Pixel(2, 1), Paper);
}

TEST(Bitmap, EmptyBitmapTakesEveryOperation) {
  TBitmap Empty;
  EXPECT_EQ(Empty.Width(), 0);
  EXPECT_EQ(Empty.Height(), 0);
  EXPECT_TRUE(Empty.Empty());
  TCanvas& Canvas = Empty.Canvas();
  EXPECT_EQ(Canvas.Pixel(0, 0), clInvalid);
  Canvas.SetPixel(0, 0, Pen);
  Canvas.Rectangle(0, 0, 10, 10);
  Canvas.MoveTo(0, 0);
  Canvas.LineTo(5, 5);
  const TBitmap Source = Blank(3, 3);
  Canvas.CopyRect({0, 0, 3, 3}, Source.Canvas(), {0, 0, 3, 3});
  TBitmap Target = Blank(3, 3);
  Target.Canvas().CopyRect({0, 0, 3, 3}, Canvas, {0, 0, 3, 3});
  EXPECT_TRUE(Empty == TBitmap());
  EXPECT_TRUE(Target == Blank(3, 3));
  EXPECT_TRUE(TBitmap(0, 7).Empty());
}

// Growing keeps what was there and adds black, as the working bitmaps are resized in place.
TEST(Bitmap, ResizingKeepsTheOverlap) {
  TBitmap Bitmap = FromText({"PB", "BP"});
  Bitmap.SetWidth(3);
  Bitmap.SetHeight(3);
  EXPECT_EQ(ToText(Bitmap), "PBK\nBPK\nKKK\n");
  Bitmap.SetSize(1, 2);
  EXPECT_EQ(ToText(Bitmap), "P\nB\n");
}

// A copy has pixels of its own and a canvas of its own that paints on the copy, with the pen
// and brush a new canvas has.
TEST(Bitmap, CopiesOwnTheirPixelsAndCanvas) {
  TBitmap Original = Blank(2, 2);
  Original.Canvas().PenColor = Pen;
  Original.Canvas().BrushColor = Brush;
  Original.Canvas().MoveTo(1, 1);

  TBitmap Constructed(Original);
  TBitmap Assigned(5, 5);
  Assigned = Original;
  for (TBitmap* Copy : {&Constructed, &Assigned}) {
    EXPECT_TRUE(*Copy == Original);
    EXPECT_EQ(Copy->Canvas().PenColor, clBlack);
    EXPECT_EQ(Copy->Canvas().BrushColor, clWhite);
    // A fresh pen position too: the line starts at (0, 0).
    Copy->Canvas().LineTo(1, 0);
    EXPECT_EQ(Copy->Pixel(0, 0), clBlack);
    EXPECT_EQ(Original.Pixel(0, 0), Paper);
  }
  Original.Canvas().SetPixel(1, 1, Pen);
  EXPECT_EQ(Constructed.Pixel(1, 1), Paper);
  EXPECT_EQ(Assigned.Pixel(1, 1), Paper);

  TBitmap& Self = Assigned;
  Assigned = Self;
  EXPECT_EQ(Assigned.Pixel(0, 0), clBlack);
}

// Bitmaps that move, as in a growing list, keep a canvas that paints on themselves.
TEST(Bitmap, MovedBitmapsPaintOnThemselves) {
  std::vector<TBitmap> List;
  for (int I = 0; I < 20; ++I)
    List.push_back(Blank(2, 2));
  List.front().Canvas().SetPixel(0, 0, Pen);
  EXPECT_EQ(List.front().Pixel(0, 0), Pen);

  TBitmap Moved(std::move(List.back()));
  Moved.Canvas().SetPixel(1, 1, Brush);
  EXPECT_EQ(Moved.Pixel(1, 1), Brush);
  TBitmap Target;
  Target = std::move(Moved);
  Target.Canvas().SetPixel(1, 0, Brush);
  EXPECT_EQ(Target.Pixel(1, 0), Brush);
  EXPECT_EQ(Target.Width(), 2);
}

} // namespace
} // namespace quorvel
