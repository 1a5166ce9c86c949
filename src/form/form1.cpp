#include "form/form1.h"

#include "atari/atari_files.h"
#include "convert/conversion.h"
#include "inspect/inspect.h"
#include "output/screen_files.h"
#include "platform/bitmap_file.h"
#include "platform/file_services.h"
#include "platform/user_interface.h"
#include "preview/atari_preview.h"
#include "rows/row_conversion.h"

namespace quorvel {

TForm1::TForm1(TUserInterface& Ui, std::string ProgramFolder)
    : FUi(Ui), FProgramFolder(std::move(ProgramFolder)) {
  State.Ui = &Ui;
  State.Button1.OnClick = [this] { Run([this] { Button1Click(); }); };
  State.Button2.OnClick = [this] { Run([this] { Button2Click(); }); };
  State.Button3.OnClick = [this] { Run([this] { Button3Click(); }); };
  State.Button4.OnClick = [this] { Run([this] { Button4Click(); }); };
  State.Button5.OnClick = [this] { Run([this] { Button5Click(); }); };
  State.ButtonPreview.OnClick = [this] { Run([this] { ButtonPreviewClick(); }); };
  State.ButtonExport.OnClick = [this] { Run([this] { ButtonExportClick(); }); };
  State.Image2.OnClick = [this] { Run([this] { Image2Click(); }); };
  State.Image2.OnMouseMove = [this](int X, int Y) { Run([=, this] { Image2MouseMove(X, Y); }); };
  State.Image4.OnClick = [this] { Run([this] { Image4Click(); }); };
  State.Image4.OnMouseDown = [this](TMouseButton B) { Run([=, this] { Image4MouseDown(B); }); };
  State.Image4.OnMouseMove = [this](int X, int Y) { Run([=, this] { Image4MouseMove(X, Y); }); };
  FormCreate();
}

bool TForm1::Run(const std::function<void()>& Handler) {
  return Dispatch(FUi, Handler);
}

void TForm1::FormCreate() {
  State.DoubleBuffered = true;
  State.WorkBitmap = TBitmap();
  State.AnalyzedBitmap = TBitmap();
  State.ReferenceBitmap = TBitmap();
  State.Caption = ProgramTitle;
  std::string Folder = FProgramFolder;
  if (!Folder.empty() && !IsPathDelimiter(Folder.back()))
    Folder += '/';
  State.OpenDialog1.InitialDir = Folder;
}

void TForm1::Button1Click() {
  TState& S = State;
  for (auto& Column : S.PmgMarks)
    for (auto& Row : Column)
      Row.fill(0);
  ResetWorkspace(S);
  S.Analyzed = false;
  S.Button2.Enabled = false;
  S.ButtonPreview.Enabled = false;
  S.ButtonExport.Enabled = false;
  S.ExportNote.clear();
  S.RowColorCount.fill(0);
  if (S.OpenDialog1.Execute(FUi))
    AnalyzePicture(S, S.OpenDialog1.FileName);
  if (S.Analyzed) {
    S.Caption = std::string(ProgramTitle) + " (" + S.OpenDialog1.FileName + ")";
    S.Button3.Enabled = true;
    S.Image2.Enabled = true;
    S.Image4.Enabled = true;
    const TRect Area{0, 0, S.Image1.Bounds.Width, S.Image1.Bounds.Height};
    S.AnalyzedBitmap.Canvas().CopyRect(Area, S.Image1.Canvas(), Area);
    S.Button2.Enabled = true;
    ShowReplacementColor(S, S.Image4.Canvas().Pixel(2, 2));
    S.PreviewFile = ChangeFileExt(S.OpenDialog1.FileName, screen::BitmapExtension);
    S.PreviewPicture = S.WorkBitmap;
    S.ButtonPreview.Enabled = true;
    S.ButtonExport.Enabled = true;
  }
  DrawRowCounts(S);
}

void TForm1::Button2Click() {
  SaveBitmapFile(State.Image3.Picture(),
                 ExtractFileName(State.OpenDialog1.FileName) + "_unused.bmp");
}

void TForm1::Button3Click() {
  TState& S = State;
  TBitmap Cut = S.Image1.Picture();
  const bool WasEnabled = S.Button3.Enabled;
  ConvertRows(S);
  // The command disables itself only once its merged files are written, in the current folder.
  if (WasEnabled && !S.Button3.Enabled) {
    S.PreviewFile = ExpandFileName(
        ChangeFileExt(ExtractFileName(S.OpenDialog1.FileName), screen::BitmapExtension));
    S.PreviewPicture = std::move(Cut);
    S.ButtonPreview.Enabled = true;
    S.ButtonExport.Enabled = true;
    S.ExportNote.clear();
  }
}

void TForm1::Button4Click() {
  TState& S = State;
  // Only the part Image1 shows is copied; a larger picture keeps its own pixels beyond it.
  const TBitmap& Shown = S.Image1.Picture();
  for (int Y = 0; Y < S.WorkBitmap.Height(); ++Y)
    for (int X = 0; X < S.WorkBitmap.Width(); ++X)
      if (Shown.Contains(X, Y))
        S.WorkBitmap.SetPixel(X, Y, Shown.Pixel(X, Y));
  SaveBitmapFile(S.WorkBitmap, "test.bmp");
}

void TForm1::Button5Click() {
  SaveBitmapFile(State.Image5.Picture(), ChangeFileExt(State.OpenDialog1.FileName, "_pmg.bmp"));
}

void TForm1::ButtonPreviewClick() {
  TState& S = State;
  FUi.ShowAtariPreview(MakePreviewViews(ReadScreenFiles(S.PreviewFile), S.PreviewPicture,
                                        PreviewFileName(S.OpenDialog1.FileName)));
}

// The viewer and the data for programmers go beside the picture, made from the files the last
// conversion wrote, as the preview shows them.
void TForm1::ButtonExportClick() {
  TState& S = State;
  // A failed export leaves no note of an earlier one behind.
  S.ExportNote.clear();
  S.ExportNote = DescribeExport(ExportForAtari(S.PreviewFile, S.OpenDialog1.FileName));
}

void TForm1::Image2Click() {
  quorvel::Image2Click(State);
}
void TForm1::Image2MouseMove(int X, int Y) {
  quorvel::Image2MouseMove(State, X, Y);
}
void TForm1::Image4Click() {
  quorvel::Image4Click(State);
}
void TForm1::Image4MouseDown(TMouseButton Button) {
  quorvel::Image4MouseDown(State, Button);
}
void TForm1::Image4MouseMove(int X, int Y) {
  quorvel::Image4MouseMove(State, X, Y);
}

} // namespace quorvel
