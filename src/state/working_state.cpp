/*
 * Sets the initial state of the window's controls and prepares or loads the working bitmaps. The
 * constructor gives the buttons and radio groups tab orders 0 to 9 and starts Image2, Image4,
 * Button2, Button3, ButtonPreview and ButtonExport disabled. ResetWorkspace clears all three
 * bitmaps and the palette area. LoadWorkBitmap replaces only WorkBitmap and Image1's copied area.
 */
#include "state/working_state.h"

#include "platform/bitmap_file.h"

namespace quorvel {

TState::TState() {
  Image2.Hint = "How many colors";
  Image2.Cursor = TCursor::crHandPoint;
  Image2.Enabled = false;
  Image4.Cursor = TCursor::crCross;
  Image4.Enabled = false;
  Button1.TabOrder = 0;
  Button2.WordWrap = true;
  Button2.Enabled = false;
  Button2.TabOrder = 1;
  RadioGroup1.TabOrder = 2;
  RadioGroup2.TabOrder = 3;
  Button3.WordWrap = true;
  Button3.Enabled = false;
  Button3.TabOrder = 4;
  Button4.TabOrder = 5;
  ButtonPreview.Enabled = false;
  ButtonPreview.TabOrder = 6;
  Button5.TabOrder = 7;
  RadioGroup3.TabOrder = 8;
  ButtonExport.Enabled = false;
  ButtonExport.TabOrder = 9;
  OpenDialog1.Filter = "Windows Bitmap (*.bmp)|*.bmp";
}

void ResetWorkspace(TState& S) {
  for (TBitmap* Bitmap : {&S.WorkBitmap, &S.ReferenceBitmap, &S.AnalyzedBitmap}) {
    // Size and format are set for all three bitmaps before any of them is painted.
    Bitmap->SetSize(PictureWidth, PictureHeight);
    Bitmap->PixelFormat = TPixelFormat::pf24bit;
  }
  for (TBitmap* Bitmap : {&S.WorkBitmap, &S.ReferenceBitmap, &S.AnalyzedBitmap}) {
    TCanvas& Canvas = Bitmap->Canvas();
    Canvas.BrushColor = clBlack;
    Canvas.PenColor = clBlack;
    // With brush and pen the same colour, the rectangle fills the whole 384 x 240 bitmap, border
    // included.
    Canvas.Rectangle(0, 0, PictureWidth, PictureHeight);
  }
  TCanvas& Palettes = S.Image4.Canvas();
  Palettes.BrushColor = clBtnFace;
  Palettes.PenColor = clBtnFace;
  // 128 x 240 is the full size of Image4 as its bounds give it.
  Palettes.Rectangle(0, 0, 128, 240);
  // All three images take WorkBitmap as their picture.
  S.Image1.SetPicture(S.WorkBitmap);
  S.Image3.SetPicture(S.WorkBitmap);
  S.Image5.SetPicture(S.WorkBitmap);
}

void LoadWorkBitmap(TState& S, const std::string& FileName) {
  S.WorkBitmap = LoadBitmapFile(FileName);
  // The format is forced after loading, so files of any depth end up at 24 bits.
  S.WorkBitmap.PixelFormat = TPixelFormat::pf24bit;
  const TRect Area{0, 0, S.WorkBitmap.Width(), S.WorkBitmap.Height()};
  S.Image1.Canvas().CopyRect(Area, S.WorkBitmap.Canvas(), Area);
}

} // namespace quorvel
